// Whole runs against faults of the source, the destination, the disks and the keys: each
// checks the screen, the exit code and every file on every drive (and beside them) afterwards.
#include <sys/stat.h>

#include "tests/scenarios/installer_fixture.h"

namespace test {
namespace {

namespace fs = std::filesystem;

using picture = decltype(snapshot(fs::path()));

const std::string before_class = std::string(past_welcome) + default_source_and_destination;
const std::string before_directory = before_class + class_and_drives + keep_boot_sector;
const char* const no_image_text = "does not contain the file Diskmill.COM or there";
const char* const not_created_text = "rather return to DOS -";
const char* const not_written_text = "There is a problem with accessing files on C:.";
const char* const unreadable_disk_text = "The configuration program could not read the disk that you specified for";
const char* const done_text = "Done - Replace the diskette if necessary and press any key...";

// Bait for a path that leaves its drive: a usable image, outside every drive.
const std::string bait = formatter_image();

// The drives are folders of one root: A/ the source, C/ the destination, D/ another
// writable drive. Beside them in the root lie files that no path of the program may reach.
class faults : public installer_run {
protected:
    faults()
    {
        map_folder(machine_, 'A', root_.make_dir("A"));
        map_folder(machine_, 'C', root_.make_dir("C"));
        map_folder(machine_, 'D', root_.make_dir("D"));
        put_source(formatter_image());
        root_.write("DISKMILL.COM", bait);
        root_.write("KEEP.TXT", "outside every drive");
    }

    void put_source(const std::string& image) const { root_.write("A/DISKMILL.COM", image); }
    // Every file below the root, the drives' and the others.
    picture files() const { return snapshot(root_.path()); }
    // The files as they are, with the one at relative (below the root) holding bytes.
    picture files_with(const std::string& relative, const std::string& bytes) const
    {
        auto expected = files();
        std::erase_if(expected, [&](const auto& file) { return file.first == relative; });
        expected.emplace_back(relative, bytes);
        std::sort(expected.begin(), expected.end());
        return expected;
    }

    temp_dir root_;
};

// What a table row may change before its run.
struct machine_at_hand {
    const temp_dir& root;
    vpc::machine_config& machine;
};
using set_up_step = void (*)(const machine_at_hand&);

// ---- the source -----------------------------------------------------------------------------

struct source_case {
    const char* what;
    set_up_step set_up;
    std::string source_answer;   // typed at the source question
};

void PrintTo(const source_case& c, std::ostream* out) { *out << c.what; }

class source_faults : public faults, public ::testing::WithParamInterface<source_case> {};

TEST_P(source_faults, screen_ten_ends_the_run_and_nothing_changes)
{
    GetParam().set_up({root_, machine_});
    const auto before = files();

    const auto outcome = run(std::string(past_welcome) + GetParam().source_answer + "<Enter><Enter> ");

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.screen.blank());
    EXPECT_TRUE(logged(outcome, no_image_text));
    EXPECT_FALSE(logged(outcome, "Is this correct?")) << "the run went on past loading";
    EXPECT_EQ(files(), before);
}

const source_case source_faults_cases[] = {
    source_case{"Unreadable",
                [](const machine_at_hand& m) {
                    chmod((m.root.path() / "A" / "DISKMILL.COM").c_str(), 0);
                },
                ""},
    source_case{"FolderInPlaceOfTheFile",
                [](const machine_at_hand& m) {
                    fs::remove(m.root.path() / "A" / "DISKMILL.COM");
                    m.root.write("A/DISKMILL.COM/DISKMILL.COM", formatter_image());
                },
                ""},
    source_case{"LinkLeadingOutsideTheDrive",
                [](const machine_at_hand& m) {
                    fs::remove(m.root.path() / "A" / "DISKMILL.COM");
                    fs::create_symlink("../DISKMILL.COM", m.root.path() / "A" / "DISKMILL.COM");
                },
                ""},
    source_case{"DotDotAboveTheRoot", [](const machine_at_hand&) {}, "A:\\.."},
};

INSTANTIATE_TEST_SUITE_P(table, source_faults, ::testing::ValuesIn(source_faults_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- where the markers lie ------------------------------------------------------------------

std::string code(size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(0x90 ^ (i & 0x3F));
    return bytes;
}
const std::string config_block = config_marker_text + std::string(65, '\x5A');
std::string boot_slot()
{
    std::string slot = boot_marker_text;
    for (int i = 0; i < 512; ++i)
        slot += static_cast<char>(i * 3);
    return slot;
}

struct marker_case {
    const char* what;
    std::string image;
    bool installed;   // else refused with screen 17
};

void PrintTo(const marker_case& c, std::ostream* out) { *out << c.what; }

class marker_positions : public faults, public ::testing::WithParamInterface<marker_case> {};

// The boot sector is taken from B:, so that a slot at the very end is filled up to its last
// byte; only the two marked areas may differ from the source.
TEST_P(marker_positions, are_found_wherever_they_lie_whole)
{
    const marker_case& c = GetParam();
    put_source(c.image);
    machine_.drives[1] = vpc::drive_config{};
    machine_.drives[1]->image = root_.write("disk.img", foreign_boot_sector());
    const size_t boot = c.image.find(boot_marker_text);
    const bool has_slot = boot != std::string::npos && boot + 12 + 512 <= c.image.size();
    const auto before = files();

    const auto outcome = run(before_class + class_and_drives + (has_slot ? "Yb " : "") +
                             root_directory + after_copy_and_completion);

    if (!c.installed) {
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_TRUE(outcome.screen.shows("Press any key to exit to DOS."));
        EXPECT_EQ(files(), before);
        return;
    }
    EXPECT_EQ(outcome.exit_code, 0);
    const std::string image = has_slot ? with_boot_sector(c.image, foreign_boot_sector()) : c.image;
    EXPECT_EQ(files(), files_with("C/DISKMILL.COM", configured(image, 0x01)));
}

constexpr size_t buffer_size = 32760;
constexpr size_t block_size = 13 + 65;
constexpr size_t slot_size = 12 + 512;

const marker_case marker_positions_cases[] = {
    marker_case{"BlockAtTheVeryStart", config_block + code(40), true},
    marker_case{"BlockEndingAtTheVeryEnd", code(40) + config_block, true},
    marker_case{"BlockAloneIsTheImage", config_block, true},
    marker_case{"SlotAtTheVeryStart", boot_slot() + code(10) + config_block, true},
    marker_case{"SlotEndingAtTheVeryEnd", code(10) + config_block + boot_slot(), true},
    marker_case{"BlockEndingAtTheBufferEnd", code(buffer_size - block_size) + config_block, true},
    marker_case{"SlotEndingAtTheBufferEnd",
                config_block + code(buffer_size - block_size - slot_size) + boot_slot(), true},
    marker_case{"BlockMarkerCutByTheEnd", code(40) + config_marker_text.substr(0, 9), false},
    marker_case{"BlockMarkerWithoutItsNul", code(40) + config_marker_text.substr(0, 12), false},
    marker_case{"BlockCutByTheBufferEnd",
                code(buffer_size - block_size + 1) + config_block.substr(0, block_size - 1), false},
    marker_case{"BlockOnlyInLowerCase",
                code(4) + std::string("disk$install", 13) + std::string(65, 'z'), false},
};

INSTANTIATE_TEST_SUITE_P(table, marker_positions, ::testing::ValuesIn(marker_positions_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- the destination ------------------------------------------------------------------------

struct destination_case {
    const char* what;
    set_up_step set_up;
    std::string keys;        // from the directory question on
    int exit_code;
    const char* shown;       // on the last screen, or in the log when the screen was cleared
    std::string installed;   // below the root, where the copy lands; empty: nowhere
};

const std::string previous_copy = "the user's previous copy";
const uint64_t image_size = formatter_image().size();

// How much C: may still take, against the image's size.
enum class room { none, half, one_byte_short, exact };

template <room left, bool with_previous_copy>
void bounded(const machine_at_hand& m)
{
    if (with_previous_copy)
        m.root.write("C/DISKMILL.COM", previous_copy);
    const uint64_t bytes[] = {0, image_size / 2, image_size - 1, image_size};
    m.machine.drives[2]->free_bytes = bytes[static_cast<int>(left)];
}

const char* const configured_text = "Diskmill IS NOW CONFIGURED.";

void PrintTo(const destination_case& c, std::ostream* out) { *out << c.what; }

class destination_faults : public faults,
                           public ::testing::WithParamInterface<destination_case> {};

TEST_P(destination_faults, never_lose_a_file_nor_write_outside_the_drive)
{
    const destination_case& c = GetParam();
    c.set_up({root_, machine_});
    const auto expected = c.installed.empty()
                              ? files()
                              : files_with(c.installed, configured(formatter_image(), 0x01));

    const auto outcome = run(before_directory + c.keys);

    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_TRUE(outcome.screen.shows(c.shown) || (outcome.screen.blank() && logged(outcome, c.shown))) << c.shown;
    EXPECT_EQ(files(), expected);
}

// C:\, the folder name, \DISKMILL.COM: a 49-character name fills the 65 characters of the
// path field.
const std::string longest_name(49, 'P');
const std::string too_long_name(50, 'P');

const destination_case destination_faults_cases[] = {
    destination_case{"DriveFolderMissing",
                     [](const machine_at_hand& m) { fs::remove_all(m.root.path() / "C"); },
                     "<Enter>N", 1, not_created_text, ""},
    destination_case{"ReadOnlyFolder",
                     [](const machine_at_hand& m) { chmod((m.root.path() / "C").c_str(), 0555); },
                     "<Enter>N", 1, not_created_text, ""},
    destination_case{"ReadOnlyDriveThenAnother",
                     [](const machine_at_hand& m) { m.machine.drives[2]->read_only = true; },
                     "<Enter>YD:<Enter>  ", 0, configured_text, "D/DISKMILL.COM"},
    destination_case{"ReadOnlyCopyThenASubdirectory",
                     [](const machine_at_hand& m) {
                         chmod(m.root.write("C/DISKMILL.COM", previous_copy).c_str(), 0444);
                         m.root.make_dir("C/DOS");
                     },
                     "<Enter>Y\\DOS<Enter>  ", 0, configured_text, "C/DOS/DISKMILL.COM"},
    destination_case{"FullHalfwayKeepsThePreviousCopy",
                     bounded<room::half, true>, "<Enter> ", 1, not_written_text, ""},
    destination_case{"FullHalfwayWithoutAPreviousCopy", bounded<room::half, false>, "<Enter> ", 1,
                     not_written_text, ""},
    destination_case{"FullOneByteShort", bounded<room::one_byte_short, true>, "<Enter> ",
                     1, not_written_text, ""},
    destination_case{"NoRoomAtAll", bounded<room::none, true>, "<Enter> ", 1,
                     not_written_text, ""},
    destination_case{"JustRoomEnough", bounded<room::exact, true>, "<Enter>  ", 0,
                     configured_text, "C/DISKMILL.COM"},
    destination_case{"PathFillingItsField",
                     [](const machine_at_hand& m) { m.root.make_dir("C/" + longest_name); },
                     "\\" + longest_name + "<Enter>  ", 0, configured_text,
                     "C/" + longest_name + "/DISKMILL.COM"},
    destination_case{"PathOneLongerThanItsField",
                     [](const machine_at_hand& m) { m.root.make_dir("C/" + too_long_name); },
                     "\\" + too_long_name + "<Enter>N", 1, not_created_text, ""},
    destination_case{"DotDotAboveTheRoot", [](const machine_at_hand&) {},
                     "\\..<Enter>Y..<Enter>YD:\\..\\C<Enter>N", 1, not_created_text, ""},
    destination_case{"FolderLinkLeadingOutside",
                     [](const machine_at_hand& m) {
                         fs::create_directory_symlink("..", m.root.path() / "C" / "OUT");
                     },
                     "\\OUT<Enter>N", 1, not_created_text, ""},
    destination_case{"FileLinkLeadingOutside",
                     [](const machine_at_hand& m) {
                         fs::create_symlink("../DISKMILL.COM", m.root.path() / "C" / "DISKMILL.COM");
                     },
                     "<Enter>N", 1, not_created_text, ""},
    // The names the new and the previous copy pass through are never taken from the user.
    destination_case{"TwoNamesForThePreviousCopy",
                     [](const machine_at_hand& m) {
                         m.root.write("C/DISKMILL.COM", previous_copy);
                         m.root.write("C/diskmill.com", "another file of another case");
                     },
                     "<Enter>  ", 0, configured_text, "C/DISKMILL.COM"},
    destination_case{"UsersOwnTemporaryAndBackupNames",
                     [](const machine_at_hand& m) {
                         m.root.write("C/DISKMILL.COM", previous_copy);
                         m.root.write("C/DISKMILL.$$$", "the user's own");
                         m.root.write("C/diskmill.$$1", "the user's own too");
                         m.root.write("C/DISKMILL.OLD", "an old copy the user kept");
                     },
                     "<Enter>  ", 0, configured_text, "C/DISKMILL.COM"},
    destination_case{"TemporaryNameIsALink",
                     [](const machine_at_hand& m) {
                         m.root.write("C/NOTES.TXT", "notes");
                         fs::create_symlink("NOTES.TXT", m.root.path() / "C" / "DISKMILL.$$$");
                     },
                     "<Enter>  ", 0, configured_text, "C/DISKMILL.COM"},
    destination_case{"TemporaryNameIsAHardLink",
                     [](const machine_at_hand& m) {
                         fs::create_hard_link(m.root.write("C/DOCS/THESIS.DOC", "a thesis"),
                                              m.root.path() / "C" / "DISKMILL.$$$");
                     },
                     "<Enter>  ", 0, configured_text, "C/DISKMILL.COM"},
    destination_case{"EveryTemporaryNameTaken",
                     [](const machine_at_hand& m) {
                         m.root.write("C/DISKMILL.$$$", "taken");
                         for (char k = '1'; k <= '9'; ++k)
                             m.root.write(std::string("C/DISKMILL.$$") + k, "taken");
                     },
                     "<Enter>N", 1, not_created_text, ""},
    destination_case{"PreviousCopyIsAHardLink",
                     [](const machine_at_hand& m) {
                         fs::create_hard_link(m.root.write("C/DOCS/THESIS.DOC", "a thesis"),
                                              m.root.path() / "C" / "DISKMILL.COM");
                     },
                     "<Enter>N", 1, not_created_text, ""},
    destination_case{"PreviousCopyIsALinkInside",
                     [](const machine_at_hand& m) {
                         m.root.write("C/NOTES.TXT", "notes");
                         fs::create_symlink("NOTES.TXT", m.root.path() / "C" / "DISKMILL.COM");
                     },
                     "<Enter>N", 1, not_created_text, ""},
    destination_case{"PreviousCopyIsAFolder",
                     [](const machine_at_hand& m) { m.root.write("C/DISKMILL.COM/KEEP", "k"); },
                     "<Enter>N", 1, not_created_text, ""},
};

INSTANTIATE_TEST_SUITE_P(table, destination_faults, ::testing::ValuesIn(destination_faults_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- the disk of the boot sector ------------------------------------------------------------

TEST_F(faults, failed_sector_reads_leave_the_image_sector_in_place)
{
    // B: a disk shorter than one sector; C: a folder without a disk image; Q: no drive.
    machine_.drives[1] = vpc::drive_config{};
    machine_.drives[1]->image = root_.write("short.img", std::string(511, '\x33'));
    const auto before = files();
    for (const char* letter : {"b", "C", "q"}) {
        const auto outcome = run(before_class + class_and_drives + "Y" + letter);
        EXPECT_EQ(outcome.exit_code, exit_keys_ran_out) << letter;
        EXPECT_EQ(outcome.screen.text(0), unreadable_disk_text) << letter;

        const auto installed = run(before_class + class_and_drives + "Y" + letter + "N " +
                                   root_directory + after_copy_and_completion);
        EXPECT_EQ(installed.exit_code, 0) << letter;
        EXPECT_TRUE(logged(installed, done_text)) << letter;
        EXPECT_EQ(files(), files_with("C/DISKMILL.COM", configured(formatter_image(), 0x01)))
            << letter;
        fs::remove(root_.path() / "C" / "DISKMILL.COM");
        EXPECT_EQ(files(), before);
    }
}

// ---- Ctrl-Break while an answer is half typed -----------------------------------------------

struct break_case {
    const char* what;
    std::string keys;
    const char* shown;   // on the last screen, or in the log when the screen was cleared
};

void PrintTo(const break_case& c, std::ostream* out) { *out << c.what; }

class break_faults : public faults, public ::testing::WithParamInterface<break_case> {};

// Up to the port line of entry 1: explicit configuration, change entry 1 keeping its type,
// letter and unit, and name the secondary adapter.
const std::string up_to_port_line = before_class + "YY Y1<Enter><Enter><Enter>s";
const std::string up_to_step_rate = before_class + "YY Y1<Enter><Enter><Enter><Enter>";

TEST_P(break_faults, ends_the_run_with_code_one_and_writes_nothing)
{
    const break_case& c = GetParam();
    const auto before = files();

    const auto outcome = run(c.keys);

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.screen.shows(c.shown) || (outcome.screen.blank() && logged(outcome, c.shown))) << c.shown;
    EXPECT_EQ(files(), before);
}

const break_case break_faults_cases[] = {
    break_case{"Source", " A:\\FM<Break>", "Please enter the source drive and path name"},
    break_case{"Destination", " <Enter>D<Break>", "destination is drive C:."},
    break_case{"PortLine", up_to_port_line + "3<Break>",
               "Secondary adapter port? (Hex # or ENTER for 370) 3^C"},
    break_case{"Directory", before_directory + "\\DO<Break>",
               "or type the name of a subdirectory (e.g., \\DOS)."},
};

INSTANTIATE_TEST_SUITE_P(table, break_faults, ::testing::ValuesIn(break_faults_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// The step rate is the one typed answer that Break does not end: it takes the default.
TEST_F(faults, break_at_the_step_rate_takes_the_default)
{
    const std::string rest = "N" + std::string(keep_boot_sector) + root_directory + after_copy_and_completion;
    const auto installed_after = [&](const std::string& answer) {
        fs::remove(root_.path() / "C" / "DISKMILL.COM");
        EXPECT_EQ(run(up_to_step_rate + answer + rest).exit_code, 0) << answer;
        return read_file(root_.path() / "C" / "DISKMILL.COM");
    };
    const std::string with_default = installed_after("<Enter>");
    EXPECT_EQ(installed_after("1<Break>"), with_default);
    EXPECT_EQ(installed_after("<Break>"), with_default);
    EXPECT_NE(installed_after("2<Enter>"), with_default);
}

// ---- keys a question refuses ----------------------------------------------------------------

struct refusal_case {
    const char* question;
    std::string keys;                   // up to the question
    std::vector<std::string> refused;   // each a key script item
    std::string accepted;
    const char* next;                   // on the screen once the accepted key is taken
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.question; }

class refused_keys : public faults, public ::testing::WithParamInterface<refusal_case> {};

// Each refused key sounds the bell once and leaves the question on the screen, waiting; any
// number of them leave the accepted key still working.
TEST_P(refused_keys, beep_and_ask_again)
{
    const refusal_case& c = GetParam();
    const auto before = files();
    const auto asking = run(c.keys);
    ASSERT_EQ(asking.exit_code, exit_keys_ran_out);

    std::string all;
    for (const std::string& key : c.refused) {
        const auto refused = run(c.keys + key);
        EXPECT_EQ(refused.exit_code, exit_keys_ran_out) << c.question << " " << key;
        EXPECT_EQ(refused.beeps, asking.beeps + 1) << c.question << " " << key;
        EXPECT_EQ(refused.screen.rows(), asking.screen.rows()) << c.question << " " << key;
        all += key;
    }
    const auto many = run(c.keys + all + c.accepted);
    EXPECT_EQ(many.beeps, asking.beeps + c.refused.size()) << c.question;
    EXPECT_NE(many.screen.rows(), asking.screen.rows()) << c.question;
    EXPECT_TRUE(many.screen.shows(c.next)) << c.question;
    EXPECT_EQ(files(), before) << c.question;
}

const std::vector<std::string> not_yes_or_no = {
    "<Enter>", "<Esc>", "<Break>", "<Space>", "<Tab>", "<BS>", "<F1>", "<F12>", "<Up>",
    "<Alt-Y>", "<Alt-N>", "x", "1", "\xC2\xA0" /* the character 0xFF */, "\xC3\x91" /* Ñ */};

const refusal_case refused_keys_cases[] = {
    refusal_case{"MachineClass", before_class, not_yes_or_no, "Y",
                 "Do you want to specify the diskette configuration explicitly?"},
    refusal_case{"ExplicitConfiguration", before_class + "Y", not_yes_or_no, "N",
                 "Press Y if you want to replace the default boot sector with one of your"},
    refusal_case{"BootSectorOffer", before_class + class_and_drives, not_yes_or_no, "N",
                 "or type the name of a subdirectory (e.g., \\DOS)."},
    refusal_case{"BootSectorDrive", before_class + class_and_drives + "Y",
                 {"<Enter>", "<Break>", "<Space>", "<F1>", "<Alt-A>", "1", "@", "[", "`", "{",
                  "\xC3\x84" /* Ä */, "\xC2\xA0"},
                 "q", unreadable_disk_text},
    refusal_case{"BootSectorRetry", before_class + class_and_drives + "Yq", not_yes_or_no, "N",
                 done_text},
    refusal_case{"DirectoryRetry", before_directory + "\\NOSUCH<Enter>", not_yes_or_no, "Y",
                 "Where do you keep your command files"},
};

INSTANTIATE_TEST_SUITE_P(table, refused_keys, ::testing::ValuesIn(refused_keys_cases),
                         [](const auto& info) { return std::string(info.param.question); });

}  // namespace
}  // namespace test
