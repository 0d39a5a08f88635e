// DMSETUP.COM in DOSBox against the same key script on the virtual PC, on a machine file that
// describes DOSBox's machine as DMPROBE.COM found it: the exit code, every file on the drives
// and every screen, cell by cell, must be the same. Where DOSBox is not faithful to MS-DOS, the
// case says so and compares only up to there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/machine/machine_file.h"
#include "host/scripted/scripted_run.h"
#include "host/script/key_script.h"
#include "host/script/screen_log.h"
#include "installer/sequence.h"
#include "tests/support/temp_dir.h"
#include "tools/screen_log_reader.h"

namespace {

namespace fs = std::filesystem;

const fs::path dmsetup = DMSETUP_COM;
const fs::path dmprobe = DMPROBE_COM;
const fs::path sample = SAMPLE_IMAGE;
constexpr int dosbox_seconds = 60;

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a case puts on the drives before the run, the same for DOSBox and the virtual PC.
using layout = std::function<void(const fs::path& drives)>;

void sample_on_a(const fs::path& drives)
{
    fs::create_directories(drives / "A");
    fs::create_directories(drives / "C");
    fs::copy_file(sample, drives / "A" / "DISKMILL.COM");
}

void sample_on_a_and_folders_on_c(const fs::path& drives)
{
    sample_on_a(drives);
    fs::create_directories(drives / "C" / "TOOLS");
    write_bytes(drives / "C" / "TOOLS" / "DISKMILL.COM", "an older copy");
}

// A: as a 1.44M FAT diskette image, A.img, holding the sample: made once with mkfs.fat and
// mtools (with a fixed serial number), so that DOSBox and the virtual PC get the same bytes.
void sample_on_a_diskette_image(const fs::path& drives)
{
    static const std::string image = [] {
        test::temp_dir made;
        const fs::path path = made.path() / "a.img";
        const std::string command = "PATH=$PATH:/sbin:/usr/sbin MTOOLSRC=/dev/null mkfs.fat -C -i 1234ABCD '" +
                                    path.string() + "' 1440 >/dev/null && MTOOLSRC=/dev/null mcopy -i '" +
                                    path.string() + "' '" + sample.string() + "' ::DISKMILL.COM";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return read_bytes(path);
    }();
    fs::create_directories(drives / "C");
    write_bytes(drives / "A.img", image);
}

struct dos_case {
    std::string name;
    std::string keys;
    layout lay_out = sample_on_a;
    bool phantom_b = false;   // DOSBox mounts A:'s folder as B: too; the virtual PC has no B:
    // Where DOSBox stops being faithful to MS-DOS: the number of key waits still compared, and
    // why the rest is not.
    int faithful_waits = -1;
    std::string dosbox_differs = "";
    bool a_on_image = false;  // A: is A.img, mounted by DOSBox's imgmount and the virtual PC
};

void PrintTo(const dos_case& c, std::ostream* out) { *out << c.name << ": " << c.keys; }

// The whole tree of each drive folder but D: (the tools), as path -> bytes.
std::map<std::string, std::string> drive_files(const fs::path& drives)
{
    std::map<std::string, std::string> files;
    if (fs::exists(drives / "A.img"))
        files["A.img"] = read_bytes(drives / "A.img");
    for (const char* letter : {"A", "C"}) {
        if (!fs::exists(drives / letter))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(drives / letter)) {
            const std::string name = fs::relative(entry.path(), drives).generic_string();
            files[name] = entry.is_directory() ? "(folder)" : read_bytes(entry.path());
        }
    }
    return files;
}

struct dosbox_run {
    int exit_code = -1;
    std::string probe;
    std::vector<screen_log::record> screens;
};

dosbox_run run_in_dosbox(const dos_case& c, const fs::path& work)
{
    const fs::path drives = work / "dosbox";
    c.lay_out(drives);
    const fs::path tools = drives / "D";
    fs::create_directories(tools);
    fs::copy_file(dmsetup, tools / "DMSETUP.COM");
    fs::copy_file(dmprobe, tools / "DMPROBE.COM");
    write_bytes(tools / "KEYS.TXT", c.keys);
    std::string batch = "@ECHO OFF\r\nD:\\DMPROBE > D:\\PROBE.TOM\r\n"
                        "D:\\DMSETUP /K:D:\\KEYS.TXT /L:D:\\SCREENS.LOG\r\n";
    for (int code = 3; code >= 1; --code) {
        batch += "IF ERRORLEVEL " + std::to_string(code) + " GOTO code" + std::to_string(code) + "\r\n";
    }
    batch += "ECHO 0 > D:\\RC.TXT\r\nGOTO done\r\n";
    for (int code = 3; code >= 1; --code)
        batch += ":code" + std::to_string(code) + "\r\nECHO " + std::to_string(code) +
                 " > D:\\RC.TXT\r\nGOTO done\r\n";
    batch += ":done\r\n";
    write_bytes(tools / "RUN.BAT", batch);

    const fs::path home = work / "home";
    std::string conf = "[sdl]\n[autoexec]\n";
    if (c.a_on_image)
        conf += "imgmount a \"" + (drives / "A.img").string() + "\" -t floppy\n";
    else
        conf += "mount a \"" + (drives / "A").string() + "\" -t floppy\n";
    if (c.phantom_b)
        conf += "mount b \"" + (drives / "A").string() + "\" -t floppy\n";
    conf += "mount c \"" + (drives / "C").string() + "\"\n";
    conf += "mount d \"" + tools.string() + "\"\n";
    conf += "c:\ncall D:\\RUN.BAT\nexit\n";
    write_bytes(home / "dosbox.conf", conf);
    const std::string command = "cd '" + work.string() + "' && HOME='" + home.string() +
                                "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout " +
                                std::to_string(dosbox_seconds) + " dosbox -conf '" +
                                (home / "dosbox.conf").string() + "' >'" +
                                (work / "dosbox.out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(WEXITSTATUS(status), 124) << "DOSBox did not finish within " << dosbox_seconds << " s";

    dosbox_run run;
    run.probe = read_bytes(tools / "PROBE.TOM");
    const std::string rc = read_bytes(tools / "RC.TXT");
    if (!rc.empty())
        run.exit_code = rc[0] - '0';
    std::ifstream log(tools / "SCREENS.LOG", std::ios::binary);
    run.screens = screen_log::read_log(log);
    return run;
}

struct vpc_run {
    int exit_code = -1;
    std::vector<screen_log::record> screens;
};

// The same keys on a virtual PC with the machine DMPROBE described: each drive a folder of
// the same name, laid out as DOSBox's were.
vpc_run run_on_virtual_pc(const dos_case& c, const fs::path& work, const std::string& probe)
{
    const fs::path drives = work / "vpc";
    c.lay_out(drives);
    for (const char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        if (probe.find(std::string("[drives.") + letter + "]") != std::string::npos)
            fs::create_directories(drives / std::string(1, letter));
    }
    fs::copy_file(dmsetup, drives / "D" / "DMSETUP.COM");
    fs::copy_file(dmprobe, drives / "D" / "DMPROBE.COM");
    write_bytes(drives / "D" / "KEYS.TXT", c.keys);
    write_bytes(drives / "PROBE.TOM", probe);
    vpc::machine_config machine = machines::load_machine_file(drives / "PROBE.TOM").machine;
    if (c.phantom_b) {
        machine.drives[1].reset();
        machine.equipment_diskettes = 1;
    }
    if (c.a_on_image) {
        vpc::drive_config a = machine.drives[0].value_or(vpc::drive_config{});
        a.folder.reset();
        a.image = drives / "A.img";
        machine.drives[0] = a;
    }

    std::ostringstream log;
    script::screen_log screens(log);
    std::ostringstream errors;
    vpc_run run;
    run.exit_code = script::run_with_keys(machine, script::parse_key_script(c.keys), &screens, errors,
                                       run_installer);
    std::istringstream in(log.str());
    run.screens = screen_log::read_log(in);
    return run;
}

std::string describe(const screen_log::record& r)
{
    return r.exit ? "the exit with code " + std::to_string(r.code) : "the wait for " + r.key;
}

// Every difference of two screens, up to a few cells.
std::string screen_differences(const screen_log::record& dos, const screen_log::record& vpc)
{
    std::ostringstream out;
    if (dos.exit != vpc.exit || dos.key != vpc.key || dos.code != vpc.code)
        out << "  DOSBox has " << describe(dos) << ", the virtual PC " << describe(vpc) << "\n";
    if (dos.cursor_row != vpc.cursor_row || dos.cursor_column != vpc.cursor_column)
        out << "  cursor: DOSBox " << dos.cursor_row << "," << dos.cursor_column << ", virtual PC "
            << vpc.cursor_row << "," << vpc.cursor_column << "\n";
    if (dos.beeps != vpc.beeps)
        out << "  bells: DOSBox " << dos.beeps << ", virtual PC " << vpc.beeps << "\n";
    int shown = 0;
    for (int row = 0; row < screen_log::rows; ++row) {
        for (int column = 0; column < screen_log::columns; ++column) {
            const uint8_t dos_glyph = dos.glyphs[row][column] ? dos.glyphs[row][column] : ' ';
            const uint8_t vpc_glyph = vpc.glyphs[row][column];
            if (dos_glyph == vpc_glyph && dos.attrs[row][column] == vpc.attrs[row][column])
                continue;
            if (shown++ < 8) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "  row %d column %d: DOSBox %02X in %02X, virtual PC %02X in %02X\n", row,
                              column, dos_glyph, dos.attrs[row][column], vpc_glyph,
                              vpc.attrs[row][column]);
                out << text;
            }
        }
    }
    if (shown > 8)
        out << "  ... " << shown << " cells in all\n";
    return out.str();
}

std::string screen_text(const screen_log::record& r)
{
    std::string text;
    for (const auto& row : r.glyphs) {
        std::string line(row.begin(), row.end());
        while (!line.empty() && (line.back() == ' ' || line.back() == '\0'))
            line.pop_back();
        text += "  |" + line + "\n";
    }
    return text;
}

class dosbox_and_virtual_pc : public testing::TestWithParam<dos_case> {};

TEST_P(dosbox_and_virtual_pc, show_the_same_screens_and_write_the_same_files)
{
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "dosbox is not installed";
    const dos_case& c = GetParam();
    test::temp_dir work;
    const dosbox_run dos = run_in_dosbox(c, work.path());
    ASSERT_FALSE(dos.probe.empty()) << "DMPROBE wrote nothing";
    const vpc_run vpc = run_on_virtual_pc(c, work.path(), dos.probe);

    int deepest = 0;
    for (const auto& r : dos.screens)
        deepest = std::max(deepest, r.deepest_stack);
    std::cout << "DMSETUP's deepest stack in this run: " << deepest << " bytes\n";

    const bool whole_run = c.faithful_waits < 0;
    const std::size_t compared =
        whole_run ? std::max(dos.screens.size(), vpc.screens.size()) : std::size_t(c.faithful_waits);
    if (whole_run) {
        EXPECT_EQ(dos.screens.size(), vpc.screens.size()) << "screens logged";
    }
    for (std::size_t i = 0; i < compared && i < dos.screens.size() && i < vpc.screens.size(); ++i) {
        const std::string differences = screen_differences(dos.screens[i], vpc.screens[i]);
        EXPECT_TRUE(differences.empty())
            << "screen " << i + 1 << " differs:\n" << differences << "DOSBox:\n"
            << screen_text(dos.screens[i]) << "virtual PC:\n" << screen_text(vpc.screens[i]);
    }
    if (!whole_run) {
        ASSERT_GE(dos.screens.size(), compared);
        ASSERT_GE(vpc.screens.size(), compared);
        std::cout << "Compared up to key wait " << compared << "; not compared after it: "
                  << c.dosbox_differs << "\n";
        return;
    }
    EXPECT_EQ(dos.exit_code, vpc.exit_code);
    EXPECT_EQ(drive_files(work.path() / "dosbox"), drive_files(work.path() / "vpc"));
}

const std::string welcome = " ";
const std::string defaults_to_class = "<Enter><Enter>Y";
const std::string to_the_end = "NN<Enter>  ";
const std::string explicit_table = "Y Y13A0P8<Enter>";   // entry 1 becomes a 720K A: at 8 ms
const std::string to_port = "Y25D1S";                   // entry 2: an 8" D: on unit 1, secondary
const std::string after_port = "Y12<Enter>N";           // CompatiCard, 12 ms; no more changes

// The key waits compared when DOSBox parts from MS-DOS at the key after prefix: every wait
// up to and including the one for that key.
int waits_through(const std::string& prefix)
{
    return static_cast<int>(script::parse_key_script(prefix).size()) + 1;
}

const char* const dosbox_line_input =
    "DOSBox's line input (function 0Ah) stores Esc and Ctrl-C as characters, where MS-DOS starts "
    "the line again or calls INT 23h";

std::vector<dos_case> cases()
{
    const std::string at_port = welcome + defaults_to_class + explicit_table + to_port;
    const std::string at_directory = welcome + defaults_to_class + "N" + "N";
    const std::string too_long(64, 'x');
    return {
        {"default_run", welcome + defaults_to_class + to_the_end},
        {"explicit_table_with_a_typed_port",
         at_port + "3e0<Enter>" + after_port + "N<Enter>  "},
        {"escape_at_the_welcome_screen", "<Esc>"},
        // DMSETUP reads <Expect> and passes it over; met, the runs are the same.
        {"expects_at_the_questions",
         "<Expect \"Press any key to continue\"> <Expect \"source drive\"><Enter>\n"
         "<Expect \"destination drive\"><Enter><Expect \"Is this correct?\">Y" + to_the_end},
        {"refused_keys_ring_the_bell", welcome + "<Enter><Enter>X7Y" + "Nq" + "N<Enter>  "},
        {"ctrl_break_at_the_source", welcome + "A<Break>"},
        {"keys_run_out_at_a_question", welcome + "<Enter>"},
        {"keys_run_out_in_a_dos_line_input", at_port + "3e"},
        {"bad_destinations_then_c",
         welcome + "<Enter>Q<Enter> Q:<Enter> <Enter>Y" + to_the_end},
        {"missing_directory_then_one_that_exists",
         at_directory + "\\NOSUCH<Enter>Y\\TOOLS<Enter>  ", sample_on_a_and_folders_on_c},
        {"missing_directory_and_back_to_dos", at_directory + "\\NOSUCH<Enter>N"},
        {"over_long_directory", at_directory + too_long + "<Enter>N"},
        {"over_long_port_line", at_port + std::string(33, '3') + "<Enter>3e0<Enter>" + after_port +
                                    "N<Enter>  ", sample_on_a, false,
         waits_through(at_port + std::string(31, '3')),
         "DOSBox's line input takes one character more than MS-DOS and then refuses Enter"},
        {"port_line_filled_to_the_last_character",
         at_port + std::string(31, '0') + "<Enter>3e0<Enter>" + after_port + "N<Enter>  "},
        {"directory_question_scrolls_at_row_24",
         at_directory + "\\NO1<Enter>Y\\NO2<Enter>Y\\NO3<Enter>Y\\TOOLS<Enter>  ",
         sample_on_a_and_folders_on_c},
        {"backspace_editing", welcome + "Q<BS><BS>a:<Enter><Enter>Y" + explicit_table + to_port +
                                  "3x<BS>e0<Enter>" + after_port + "N<Enter>  "},
        {"source_on_phantom_b", welcome + "B:<Enter><Enter>Y" + to_the_end, sample_on_a, true},
        {"escape_in_a_dos_line_input", at_port + "37<Esc>3e0<Enter>" + after_port + "N<Enter>  ",
         sample_on_a, false, waits_through(at_port + "37"), dosbox_line_input},
        {"boot_sector_from_a_folder_drive", welcome + defaults_to_class + "NYA" + "N<Enter>  ",
         sample_on_a, false, waits_through(welcome + defaults_to_class + "NY"),
         "DOSBox's INT 25h reports success for a drive on a host folder and reads nothing, where "
         "the virtual PC, like DOS for a drive without a disk, fails"},
        {"ctrl_break_in_a_dos_line_input", at_port + "37<Break>", sample_on_a, false,
         waits_through(at_port + "37"), dosbox_line_input},
        {"source_on_a_fat_diskette_image", welcome + defaults_to_class + to_the_end,
         sample_on_a_diskette_image, false, -1, "", true},
        {"boot_sector_from_a_fat_diskette_image", welcome + defaults_to_class + "NYA" + "N<Enter>  ",
         sample_on_a_diskette_image, false, waits_through(welcome + defaults_to_class + "NYAN<Enter>  "),
         "DOSBox's INT 25h reports success and reads nothing also from a diskette image it mounts "
         "(the copy's boot slot is zeros there); the virtual PC reads the image's boot sector",
         true},
    };
}

INSTANTIATE_TEST_SUITE_P(table, dosbox_and_virtual_pc, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<dos_case>& info) { return info.param.name; });

}  // namespace
