#include "tests/support/scenario.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/machine/builtin_machines.h"
#include "host/script/key_script.h"
#include "host/scripted/scripted_front_end.h"
#include "host/vpc/run.h"
#include "installer/sequence.h"
#include "tests/support/source_dir.h"

namespace test {

namespace fs = std::filesystem;

std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& root)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_symlink())
            files.emplace_back(name, "symbolic link to " + fs::read_symlink(entry.path()).string());
        else if (entry.is_regular_file())
            files.emplace_back(name, read_file(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string sample_image()
{
    return read_file(source_dir() / "samples" / "DISKMILL.COM");
}

vpc::machine_config builtin_machine(std::string_view name)
{
    auto machine = machines::builtin_machine(name);
    if (!machine) {
        ADD_FAILURE() << "no built-in machine " << name;
        return {};
    }
    return *machine;
}

void map_folder(vpc::machine_config& machine, char letter, const fs::path& folder)
{
    const int index = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    vpc::drive_config drive;
    drive.folder = folder;
    machine.drives.at(index) = drive;
}

run_outcome run_scripted(const vpc::machine_config& machine, std::string_view keys)
{
    run_outcome outcome;
    script::key_script items;
    try {
        items = script::parse_key_script(std::string(keys));
    } catch (const script::key_script_error& error) {
        ADD_FAILURE() << "key script \"" << keys << "\": " << error.what();
        return outcome;
    }
    std::ostringstream log_text;
    script::screen_log log(log_text);
    script::scripted_front_end front(std::move(items), &log);
    vpc::virtual_pc pc(machine, front);
    front.start(pc);
    outcome.exit_code = vpc::run_program(pc, run_installer);
    log.exit(pc, outcome.exit_code);

    outcome.screen = test::screen(pc);
    outcome.beeps = pc.beeps();
    outcome.screen_log = log_text.str();
    return outcome;
}

}  // namespace test
