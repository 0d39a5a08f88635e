#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "host/cli/command_line.h"
#include "host/common/usage_error.h"
#include "installer/sequence.h"
#include "pc/pc.h"
#include "tests/support/param_name.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

struct result {
    int code;
    std::string out;
    std::string err;
};

// An entry that takes keys until there are none.
void read_keys_forever()
{
    for (;;)
        bios_read_keystroke();
}

result run(const std::vector<std::string>& args,
           const std::function<void()>& entry = read_keys_forever)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::run(args, out, err, entry);
    return {code, out.str(), err.str()};
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        found.push_back(line);
    return found;
}

std::string with_nul(const std::string& before, const std::string& after)
{
    return before + '\0' + after;
}

struct usage_case {
    std::vector<std::string> args;
    std::string message;   // part of the one line on standard error
};

void PrintTo(const usage_case& c, std::ostream* out)
{
    for (const std::string& arg : c.args)
        *out << arg << ' ';
}

class command_line_rejects : public testing::TestWithParam<usage_case> {};

TEST_P(command_line_rejects, with_code_2_and_one_line)
{
    test::temp_dir dir;
    dir.write("bad.toml", "model_byte = 999\n");
    dir.write("keys.txt", "Y<Nope>");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        std::string expanded = arg;
        if (const auto at = expanded.find("$DIR"); at != std::string::npos)
            expanded.replace(at, 4, dir.path().string());
        args.push_back(expanded);
    }
    bool ran = false;
    const result r = run(args, [&] { ran = true; });
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("diskmill-setup: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    table, command_line_rejects,
    testing::Values(
        usage_case{{"--frobnicate"}, "--frobnicate"},
        usage_case{{"--keys", "Y", "stray"}, "stray"},
        usage_case{{"--machine"}, "--machine"},
        usage_case{{"--machine", "pdp-11", "--keys", "Y"}, "--machine pdp-11: neither a built-in machine"},
        usage_case{{"--machine", "$DIR/bad.toml", "--keys", "Y"}, "bad.toml: model_byte: must be an integer"},
        usage_case{{"--drive", "A", "--keys", "Y"}, "--drive A: must be L=PATH"},
        usage_case{{"--drive", "1=$DIR", "--keys", "Y"}, "with a drive letter A to Z"},
        usage_case{{"--drive", "A:$DIR", "--keys", "Y"}, "must be L=PATH (or L:=PATH)"},
        usage_case{{"--drive", "A:=", "--keys", "Y"}, "must be L=PATH (or L:=PATH)"},
        usage_case{{"--drive", "AB=$DIR", "--keys", "Y"}, "must be L=PATH"},
        usage_case{{"--drive", "A=$DIR/none", "--keys", "Y"}, "none does not exist"},
        usage_case{{"--drive", "A=/dev/null", "--keys", "Y"}, "neither a folder, a regular file nor a block device"},
        usage_case{{"--drive", "a=$DIR", "--drive", "A=$DIR", "--keys", "Y"}, "drive A: is given twice"},
        usage_case{{"--drive", "a:=$DIR", "--drive", "A=$DIR", "--keys", "Y"}, "drive A: is given twice"},
        usage_case{{"--drive", "A=$DIR/keys.txt,rw", "--keys", "Y"}, "unknown drive option \"rw\" (known: ro, part=N)"},
        usage_case{{"--drive", "A=$DIR/keys.txt,part=x", "--keys", "Y"}, "the partition number in \"part=x\" is not a number from 1"},
        usage_case{{"--drive", "A=$DIR/keys.txt,ro,part=0", "--keys", "Y"}, "\"part=0\" is not a number from 1"},
        usage_case{{"--drive", "A=$DIR,part=1", "--keys", "Y"}, "is a folder, which has no partitions"},
        usage_case{{"--drive", "A=,ro", "--keys", "Y"}, "--drive A=,ro: the path is missing"},
        usage_case{{"--drive", "A=$DIR/keys.txt,part=1", "--keys", "Y"}, "keys.txt: no partition table, so no partition 1"},
        usage_case{{"--keys", "Y<Enterr>"}, "--keys: line 1, column 2: unknown key <Enterr>"},
        usage_case{{"--keys-file", "$DIR/keys.txt"}, "keys.txt: line 1, column 2: unknown key <Nope>"},
        usage_case{{"--keys-file", "$DIR/missing.txt"}, "missing.txt: cannot be read"},
        usage_case{{"--keys", "Y", "--keys-file", "$DIR/keys.txt"}, "excludes"},
        usage_case{{"--keys", "Y", "--screen-log", "$DIR/no/such/folder/log"}, "cannot be written"},
        usage_case{{"--screen-log", "-"}, "--screen-log -"},
        // The system would read each of these paths only up to the NUL, as another file.
        usage_case{{"--machine", with_nul("$DIR/bad.toml", "x"), "--keys", "Y"}, "--machine: the path holds a NUL byte"},
        usage_case{{"--drive", with_nul("A=$DIR", "/x"), "--keys", "Y"}, "--drive: the path holds a NUL byte"},
        usage_case{{"--keys-file", with_nul("$DIR/keys.txt", ".old")}, "--keys-file: the path holds a NUL byte"},
        usage_case{{"--keys", "Y", "--screen-log", with_nul("$DIR/log", "x")}, "--screen-log: the path holds a NUL byte"}),
    [](const testing::TestParamInfo<usage_case>& info) {
        std::string args;
        for (const std::string& arg : info.param.args)
            args += arg + " ";
        return test::param_name(args, info.index);
    });

TEST(command_line, help_lists_the_options_and_the_builtin_machines)
{
    const result r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* word : {"--machine", "--drive", "--keys", "--keys-file", "--screen-log",
                             "--version", "xt", "at", "ps2-30", "ps2-80"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(command_line, help_says_what_drives_a_run_gets_and_lists_the_key_names)
{
    const result r = run({"--help"});
    for (const char* text : {"--quiet", "A: and C: are both the\ncurrent folder and C: is the current drive",
                             "<Enter>", "<F12>", "<Break>", "<Alt-A> to <Alt-Z>", "<Ahead>",
                             "<Expect \"TEXT\">", "\"Key scripts\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

// As DOS users write them: a drive letter with its colon, names in any case.
TEST(command_line, takes_dos_habits)
{
    test::temp_dir dir;
    const fs::path folder = dir.make_dir("folder");
    const auto call = cli::parse_command_line(
        {"--machine", "PS2-30", "--drive", "b:=" + folder.string(), "--drive", "C:=" + folder.string(),
         "--keys", "Y"},
        std::cout);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->machine.name, "ps2-30");
    EXPECT_EQ(call->machine.model_byte, 0xFA);
    for (int index : {1, 2}) {
        ASSERT_TRUE(call->machine.drives[index]) << index;
        EXPECT_EQ(call->machine.drives[index]->folder, std::optional<fs::path>(folder)) << index;
    }
    EXPECT_FALSE(call->machine.drives[0]);
    for (const char* name : {"AT", "Xt", "ps2-80"})
        EXPECT_TRUE(cli::parse_command_line({"--machine", name, "--keys", "Y"}, std::cout)) << name;
}

TEST(command_line, version_prints_the_name_and_the_version)
{
    const result r = run({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "diskmill-setup 1.70\n");
}

TEST(command_line, without_drives_maps_a_and_c_to_the_current_folder)
{
    const auto call = cli::parse_command_line({"--keys", "Y"}, std::cout);
    ASSERT_TRUE(call);
    const vpc::machine_config& m = call->machine;
    EXPECT_EQ(m.name, "at");
    EXPECT_EQ(m.current_drive, 'C');
    for (int index = 0; index < 26; ++index) {
        if (index == 0 || index == 2) {
            ASSERT_TRUE(m.drives[index]);
            EXPECT_EQ(m.drives[index]->folder, std::optional<fs::path>(fs::current_path()));
            EXPECT_FALSE(m.drives[index]->image);
        } else {
            EXPECT_FALSE(m.drives[index]) << index;
        }
    }
}

TEST(command_line, drive_options_follow_the_path)
{
    test::temp_dir dir;
    const fs::path image = dir.write("disk.img", std::string(512, 'x'));
    const fs::path folder = dir.make_dir("old,new");
    const auto call = cli::parse_command_line(
        {"--drive", "C=" + image.string() + ",ro,part=2", "--drive", "D=" + image.string() + ",part=3",
         "--drive", "E=" + folder.string(), "--drive", "F=" + folder.string() + ",ro", "--keys", "Y"},
        std::cout);
    ASSERT_TRUE(call);
    const auto& drives = call->machine.drives;
    ASSERT_TRUE(drives[2] && drives[3] && drives[4] && drives[5]);
    EXPECT_EQ(drives[2]->image, std::optional<fs::path>(image));
    EXPECT_TRUE(drives[2]->read_only);
    EXPECT_EQ(drives[2]->partition, std::optional<unsigned>(2));
    EXPECT_FALSE(drives[3]->read_only);
    EXPECT_EQ(drives[3]->partition, std::optional<unsigned>(3));
    // A folder whose name holds a comma is taken whole; with options after it, up to them.
    EXPECT_EQ(drives[4]->folder, std::optional<fs::path>(folder));
    EXPECT_FALSE(drives[4]->read_only);
    EXPECT_EQ(drives[5]->folder, std::optional<fs::path>(folder));
    EXPECT_TRUE(drives[5]->read_only);
}

TEST(command_line, drive_option_replaces_the_machine_files_drive)
{
    test::temp_dir dir;
    const fs::path folder = dir.make_dir("folder");
    const fs::path image = dir.write("disk.img", std::string(512, 'x'));
    const fs::path file = dir.write("pc.toml", R"(
current_drive = "A"
[drives.A]
path = "."
image = "disk.img"
read_only = true
free_bytes = 10
[drives.B]
path = "folder"
)");
    const auto call = cli::parse_command_line(
        {"--machine", file.string(), "--drive", "a=" + folder.string(), "--drive",
         "H=" + image.string(), "--keys", "Y"},
        std::cout);
    ASSERT_TRUE(call);
    const vpc::machine_config& m = call->machine;
    ASSERT_TRUE(m.drives[0]);
    EXPECT_EQ(m.drives[0]->folder, std::optional<fs::path>(folder));
    EXPECT_FALSE(m.drives[0]->image);
    EXPECT_FALSE(m.drives[0]->read_only);
    EXPECT_FALSE(m.drives[0]->free_bytes);
    ASSERT_TRUE(m.drives[1]);
    EXPECT_EQ(m.drives[1]->folder, std::optional<fs::path>(folder));
    ASSERT_TRUE(m.drives[7]);
    EXPECT_FALSE(m.drives[7]->folder);
    EXPECT_EQ(m.drives[7]->image, std::optional<fs::path>(image));
    // No default drives once any drive is given; DOS reaches up to the highest drive.
    EXPECT_FALSE(m.drives[2]);
    EXPECT_EQ(m.current_drive, 'A');
    EXPECT_EQ(m.lastdrive, 'H');
}

TEST(command_line, machine_files_current_drive_must_be_mapped)
{
    test::temp_dir dir;
    const fs::path file = dir.write("pc.toml", "current_drive = \"D\"\n");
    const result r = run({"--machine", file.string(), "--keys", "Y"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("pc.toml: current_drive: drive D: is not mapped"), std::string::npos)
        << r.err;
}

TEST(command_line, keys_running_out_ends_with_code_3_and_says_so)
{
    test::temp_dir dir;
    const fs::path log = dir.path() / "screen.jsonl";
    const result r = run({"--keys", "ab", "--screen-log", log.string()});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "diskmill-setup: key script ended (line 1, column 3) while waiting for a key\n"
                     "diskmill-setup: no copy written, exit code 3: the key script stopped the run\n");
    const auto written = lines(test::read_file(log));
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(written[0])["key"], "a");
    EXPECT_EQ(nlohmann::json::parse(written[1])["key"], "b");
    EXPECT_EQ(nlohmann::json::parse(written[2])["event"], "exit");
    EXPECT_EQ(nlohmann::json::parse(written[2])["code"], 3);
}

TEST(command_line, gives_the_programs_exit_code_and_logs_to_standard_output)
{
    const result r = run({"--keys", "<Esc>", "--screen-log", "-", "--quiet"}, [] {
        bios_read_keystroke();
        dos_exit(1);
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    const auto written = lines(r.out);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(written[0])["key"], "<Esc>");
    EXPECT_EQ(nlohmann::json::parse(written[1])["code"], 1);
}

// The whole program, every proposal taken, from a key file with one answer a line.
TEST(command_line, runs_the_installer_from_a_key_file)
{
    test::temp_dir dir;
    const fs::path source = dir.make_dir("floppy");
    const fs::path target = dir.make_dir("disk");
    dir.write("floppy/DISKMILL.COM", test::sample_image());
    const fs::path keys = dir.write("keys.txt", " \n<Enter>\n<Enter>\nY\nN\nN\n<Enter>\n \n \n");
    const auto source_before = test::snapshot(source);
    const result r = run({"--drive", "A=" + source.string(), "--drive", "C=" + target.string(),
                          "--keys-file", keys.string()},
                         run_installer);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    ASSERT_TRUE(fs::exists(target / "DISKMILL.COM"));
    EXPECT_EQ(fs::file_size(target / "DISKMILL.COM"), test::sample_image().size());
    EXPECT_EQ(test::snapshot(source), source_before);
}

}  // namespace
