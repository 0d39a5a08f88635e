#include "web/src/page_machine.h"

#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/machine/builtin_machines.h"
#include "host/machine/machine_file.h"
#include "host/machine/toml_nesting.h"
#include "host/common/usage_error.h"

namespace web {

namespace fs = std::filesystem;

namespace {

char letter_of(int index) { return static_cast<char>('A' + index); }

// A machine file names host folders and images beside it; in the page there are none, so
// each one it names is made, empty, before the file is read. A file that does not parse is
// left for the reader to report, and so is one nested too deep to parse.
void make_named_entries(const std::string& text, const fs::path& file)
{
    // Nesting too deep for the parser's stack is the reader's to refuse, before any parse.
    if (machines::line_nested_deeper_than(text, machines::max_toml_nesting))
        return;
    toml::table root;
    try {
        root = toml::parse(text, file.string());
    } catch (const toml::parse_error&) {
        return;
    }
    const toml::table* drives = root["drives"].as_table();
    if (!drives)
        return;
    for (const auto& [letter, node] : *drives) {
        const toml::table* drive = node.as_table();
        if (!drive)
            continue;
        std::error_code error;
        if (const auto path = (*drive)["path"].value<std::string>()) {
            const fs::path folder = file.parent_path() / *path;
            if (!fs::exists(fs::symlink_status(folder, error)))
                fs::create_directories(folder, error);
        }
        if (const auto image = (*drive)["image"].value<std::string>()) {
            const fs::path empty = file.parent_path() / *image;
            if (!fs::exists(fs::symlink_status(empty, error))) {
                fs::create_directories(empty.parent_path(), error);
                std::ofstream{empty, std::ios::binary};
            }
        }
    }
}

machines::machine_file read_machine_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw host::usage_error(file.filename().string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    make_named_entries(text.str(), file);
    return machines::parse_machine_file(text.str(), file);
}

}  // namespace

vpc::machine_config page_machine(const std::string& builtin, const std::string& machine_file)
{
    machines::machine_file chosen;
    if (!machine_file.empty()) {
        chosen = read_machine_file(machine_file);
    } else if (auto found = machines::builtin_machine(builtin)) {
        chosen.machine = std::move(*found);
    } else {
        throw host::usage_error("no built-in machine is called " + builtin);
    }

    vpc::machine_config& machine = chosen.machine;
    for (int index = 0; index < 26; ++index) {
        const std::string letter(1, letter_of(index));
        std::error_code error;
        vpc::drive_config drive;
        if (fs::is_directory(drives_folder / letter, error))
            drive.folder = drives_folder / letter;
        if (fs::is_regular_file(images_folder / letter, error))
            drive.image = images_folder / letter;
        if (vpc::mapped(drive))
            machine.drives[index] = std::move(drive);
    }

    const int current = machine.current_drive - 'A';
    if (!mapped(machine.drives[current])) {
        if (chosen.current_drive_given)
            throw host::usage_error(machine.name + ": current_drive: drive " +
                                   letter_of(current) + ": is not mapped");
    }
    // DOS reports at least the drives that exist.
    for (int index = 25; index >= 0; --index) {
        if (mapped(machine.drives[index])) {
            machine.lastdrive = std::max(machine.lastdrive, letter_of(index));
            break;
        }
    }
    return machine;
}

}  // namespace web
