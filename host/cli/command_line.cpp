#include "host/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <iostream>

#include "host/common/bounded_file.h"
#include "host/common/command_name.h"
#include "host/common/usage_error.h"
#include "host/fat/mount.h"
#include "host/machine/builtin_machines.h"
#include "host/machine/machine_file.h"
#include "host/script/log_file.h"
#include "host/script/us_keyboard.h"
#include "host/scripted/scripted_run.h"
#include "host/terminal/interactive.h"
#include "installer/sequence.h"
#include "pc/exit_codes.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

using host::command_name;
using host::usage_error;
using machines::builtin_machine;
using machines::builtin_machine_info;
using machines::builtin_machines;
using machines::machine_file;

struct options {
    std::optional<std::string> machine;
    std::vector<std::string> drives;
    std::optional<std::string> keys;
    std::optional<std::string> keys_file;
    std::optional<std::string> screen_log;
    bool quiet = false;
    bool version = false;
};

std::string machine_list()
{
    std::string text = "Built-in machines:\n";
    for (const builtin_machine_info& info : builtin_machines()) {
        std::string name(info.name);
        name.resize(8, ' ');
        text += "  " + name + std::string(info.description) + "\n";
    }
    return text;
}

// What --help says after the options: the machines, the drives a run gets when none is
// given, and the key notation with every key name.
std::string help_footer()
{
    std::string text = machine_list();
    text += "\nDrives: with none given by --drive or the machine file, A: and C: are both the\n"
            "current folder and C: is the current drive.\n";
    text += "\nKey scripts: each character is a key; line ends are ignored. Named keys (any case):\n";
    std::string line = " ";
    for (const script::named_key& key : script::named_keys()) {
        const std::string name = "<" + std::string(key.name) + ">";
        if (line.size() + 1 + name.size() > 78) {
            text += line + "\n";
            line = " ";
        }
        line += " " + name;
    }
    text += line + " <Alt-A> to <Alt-Z>\n";
    text += "  <Ahead> types the next key ahead; with <Expect \"TEXT\"> the run goes on only if the\n"
            "  screen shows TEXT there. The README's \"Key scripts\" section has the whole notation.\n";
    return text;
}

std::string builtin_names()
{
    std::string names;
    for (const builtin_machine_info& info : builtin_machines())
        names += (names.empty() ? "" : ", ") + std::string(info.name);
    return names;
}

char letter_of(int index) { return static_cast<char>('A' + index); }

// The system would take a path only up to its first NUL byte, which would name another file.
void check_no_nul(const std::string& option, const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        throw usage_error(option + ": the path holds a NUL byte");
}

machine_file choose_machine(const std::optional<std::string>& name)
{
    if (!name)
        return {*builtin_machine("at"), false};
    if (auto builtin = builtin_machine(*name))
        return {std::move(*builtin), false};
    std::error_code error;
    if (!fs::exists(fs::status(*name, error)))
        throw usage_error("--machine " + *name + ": neither a built-in machine (" +
                          builtin_names() + ") nor a machine file");
    return machines::load_machine_file(*name);
}

// Where the path of --drive L=PATH[,OPTION...] ends. A path may hold commas: the longest
// part before a comma that exists is the path; when none exists, the part before the first.
std::size_t drive_path_end(const std::string& value)
{
    for (std::size_t end = value.size(); end > 0;) {
        std::error_code error;
        if (fs::exists(fs::symlink_status(value.substr(0, end), error)))
            return end;
        end = value.rfind(',', end - 1);
        if (end == std::string::npos)
            break;
    }
    return std::min(value.find(','), value.size());
}

std::pair<fs::path, std::vector<std::string>> split_drive_value(const std::string& value)
{
    const std::size_t end = drive_path_end(value);
    std::vector<std::string> words;
    for (std::size_t start = end; start < value.size();) {
        const std::size_t next = std::min(value.find(',', start + 1), value.size());
        words.push_back(value.substr(start + 1, next - start - 1));
        start = next;
    }
    return {value.substr(0, end), words};
}

// --drive L=PATH[,OPTION...] (or L:=PATH, as DOS names drives): the whole drive L becomes the
// folder or the image at PATH.
void map_drive(const std::string& mapping, vpc::machine_config& machine, std::array<bool, 26>& given)
{
    const std::string option = "--drive " + mapping;
    const std::size_t equals = mapping.size() > 1 && mapping[1] == ':' ? 2 : 1;
    if (mapping.size() < equals + 2 || mapping[equals] != '=' ||
        !std::isalpha(static_cast<unsigned char>(mapping[0])))
        throw usage_error(option + ": must be L=PATH (or L:=PATH) with a drive letter A to Z, "
                                   "options after the path (,ro ,part=N)");
    const int index = std::toupper(static_cast<unsigned char>(mapping[0])) - 'A';
    if (given[index])
        throw usage_error(option + ": drive " + letter_of(index) + ": is given twice");
    given[index] = true;

    const auto [path, words] = split_drive_value(mapping.substr(equals + 1));
    if (path.empty())
        throw usage_error(option + ": the path is missing");
    fat::mount_options mount;
    for (const std::string& word : words) {
        if (const auto problem = fat::parse_mount_option(word, &mount))
            throw usage_error(option + ": " + *problem);
    }
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    vpc::drive_config drive;
    if (fs::is_directory(status))
        drive.folder = fs::absolute(path);
    else if (fs::is_regular_file(status) || fs::is_block_file(status))
        drive.image = fs::absolute(path);
    else if (!fs::exists(status))
        throw usage_error(option + ": " + path.string() + " does not exist");
    else
        throw usage_error(option + ": " + path.string() +
                          " is neither a folder, a regular file nor a block device");
    if (drive.folder && mount.partition)
        throw usage_error(option + ": " + path.string() + " is a folder, which has no partitions");
    drive.read_only = mount.read_only;
    drive.partition = mount.partition;
    machine.drives[index] = std::move(drive);
}

void finish_drives(machine_file& chosen)
{
    vpc::machine_config& machine = chosen.machine;
    bool any = false;
    for (const auto& drive : machine.drives)
        any = any || mapped(drive);
    if (!any) {
        // The default answers then configure ./DISKMILL.COM in place.
        vpc::drive_config here;
        here.folder = fs::current_path();
        machine.drives['A' - 'A'] = here;
        machine.drives['C' - 'A'] = here;
        if (!chosen.current_drive_given)
            machine.current_drive = 'C';
    }
    const int current = machine.current_drive - 'A';
    if (chosen.current_drive_given && !mapped(machine.drives[current]))
        throw usage_error(machine.name + ": current_drive: drive " + letter_of(current) +
                          ": is not mapped");
    // DOS reports at least the drives that exist.
    for (int index = 25; index >= 0; --index) {
        if (mapped(machine.drives[index])) {
            machine.lastdrive = std::max(machine.lastdrive, letter_of(index));
            break;
        }
    }
}

script::key_script parse_keys(std::string text, const std::string& source)
{
    try {
        return script::parse_key_script(std::move(text));
    } catch (const script::key_script_error& error) {
        throw usage_error(source + ": " + error.what());
    }
}

std::string read_keys_file(const std::string& file)
{
    try {
        return host::read_bounded_file(file);
    } catch (const host::input_file_error& error) {
        throw usage_error("--keys-file " + file + ": " + error.what());
    }
}

// The log, if one is asked for, and the file behind it.
struct screen_log_output {
    std::optional<script::log_file> file;
    std::optional<script::screen_log> log;
};

void open_screen_log(const std::optional<std::string>& given, std::ostream& out,
                     screen_log_output& output)
{
    if (!given)
        return;
    const std::string name = "--screen-log " + *given;
    if (*given == "-") {
        output.log.emplace(out, name);
        return;
    }
    try {
        output.file.emplace(*given, name);
    } catch (const script::screen_log_error& error) {
        // Before the run, a log that cannot be made is a wrong command line.
        throw usage_error(error.what());
    }
    script::log_file& file = *output.file;
    output.log.emplace([&file](std::string_view line) { file.write(line); });
}

}  // namespace

std::optional<invocation> parse_command_line(const std::vector<std::string>& args,
                                             std::ostream& out)
{
    CLI::App app("Configures and installs the Diskmill diskette formatter, on a virtual PC.",
                 std::string(command_name));
    options given;
    app.add_option("--machine", given.machine,
                   "A built-in machine (default: at) or a machine file (TOML)")
        ->type_name("NAME|FILE");
    app.add_option("--drive", given.drives,
                   "DOS drive L: is the host folder PATH, or the disk image or block device "
                   "PATH (its FAT volume's files, or its sectors only); options: ro "
                   "(write-protected), part=N (partition N of a hard-disk image); repeatable")
        ->type_name("L=PATH[,ro][,part=N]")
        ->allow_extra_args(false)
        ->take_all();
    CLI::Option* keys =
        app.add_option("--keys", given.keys, "Run with these keys instead of the terminal")
            ->type_name("KEYS");
    CLI::Option* keys_file =
        app.add_option("--keys-file", given.keys_file, "Run with the keys of this file")
            ->type_name("FILE");
    keys->excludes(keys_file);
    app.add_option("--screen-log", given.screen_log,
                   "Write the screen log (JSON Lines) to FILE, - for standard output")
        ->type_name("FILE");
    app.add_flag("--quiet", given.quiet,
                 "Do not end with the line that says what the run wrote (or why it did not)");
    app.add_flag("--version", given.version, "Print the version and end");
    app.footer(help_footer());

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw usage_error(error.what());
    }
    if (given.version) {
        out << command_name << " " << DISKMILL_VERSION << "\n";
        return std::nullopt;
    }

    if (given.machine)
        check_no_nul("--machine", *given.machine);
    for (const std::string& mapping : given.drives)
        check_no_nul("--drive", mapping);
    if (given.keys_file)
        check_no_nul("--keys-file", *given.keys_file);
    if (given.screen_log)
        check_no_nul("--screen-log", *given.screen_log);

    machine_file chosen = choose_machine(given.machine);
    std::array<bool, 26> drive_given{};
    for (const std::string& mapping : given.drives)
        map_drive(mapping, chosen.machine, drive_given);
    finish_drives(chosen);

    invocation result;
    result.machine = std::move(chosen.machine);
    if (given.keys)
        result.keys = parse_keys(*given.keys, "--keys");
    else if (given.keys_file)
        result.keys = parse_keys(read_keys_file(*given.keys_file), *given.keys_file);
    if (given.screen_log == "-" && !result.keys)
        throw usage_error("--screen-log -: an interactive run draws on standard output; "
                          "give a file");
    result.screen_log = given.screen_log;
    result.quiet = given.quiet;
    return result;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::function<void()>& entry)
{
    try {
        std::optional<invocation> call = parse_command_line(args, out);
        if (!call)
            return 0;
        screen_log_output output;
        open_screen_log(call->screen_log, out, output);
        script::screen_log* log = output.log ? &*output.log : nullptr;

        std::optional<script::run_outcome> outcome;   // none for a run that could not start
        std::optional<script::run_outcome>* told = call->quiet ? nullptr : &outcome;
        const int code = call->keys
            ? script::run_with_keys(call->machine, std::move(*call->keys), log, err, entry, told)
            : terminal::run_interactive(call->machine, log, err, entry, told);
        if (output.file)
            output.file->close();
        // The last word, once the log is complete (a log that is not ends with its own).
        if (outcome)
            host::complain(err) << script::outcome_line(*outcome) << "\n";
        return code;
    } catch (const script::screen_log_error& error) {
        host::complain(err) << error.what() << " (the log is incomplete)\n";
        return exit_screen_log;
    } catch (const std::exception& error) {
        // usage_error, or a host failure (such as a disk image that cannot be opened) that
        // stops the run before it starts.
        host::complain(err) << error.what() << "\n";
        return exit_usage;
    }
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    return run(args, out, err, run_installer);
}

int run(int argc, char** argv)
{
    return run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), std::cout,
               std::cerr);
}

}  // namespace cli
