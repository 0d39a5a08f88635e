// Every way a run ends, with its exit code, its last screen and what it leaves on the drives.
#include "tests/scenarios/installer_fixture.h"

namespace test {
namespace {

using run_ends = installer_run;

TEST_F(run_ends, every_proposal_taken_installs_the_configured_image_in_the_root_of_c)
{
    const auto outcome = run(default_keys());

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_TRUE(outcome.screen.blank());
    EXPECT_TRUE(logged(outcome, "Diskmill IS NOW CONFIGURED."));
    // The at machine's model byte 0xFC makes it AT class; no drives were configured.
    const decltype(snapshot(dest_.path())) expected = {
        {"DISKMILL.COM", configured(formatter_image(), 0x01)}};
    EXPECT_EQ(snapshot(dest_.path()), expected);
    EXPECT_EQ(snapshot(source_.path()),
              (decltype(expected){{"DISKMILL.COM", formatter_image()}}));
}

TEST_F(run_ends, the_shipped_sample_image_is_configured)
{
    put_source(sample_image());
    const auto outcome = run(default_keys());

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(read_file(dest_.path() / "DISKMILL.COM"), configured(sample_image(), 0x01));
}

TEST_F(run_ends, short_memory_prints_its_message_where_the_cursor_stands)
{
    machine_.free_memory = 32759;
    const auto outcome = run("");

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.screen.text(1), "You need at least 48K of memory to install Diskmill");
    EXPECT_EQ(outcome.screen.cursor_row(), 2);
    EXPECT_EQ(outcome.screen.cursor_column(), 0);
}

TEST_F(run_ends, only_esc_ends_the_run_at_the_welcome_screen)
{
    for (const char* key : {"<Break>", "<F1>", "<Enter>"}) {
        const auto outcome = run(std::string(key) + default_source_and_destination);
        EXPECT_EQ(outcome.exit_code, exit_keys_ran_out) << key;
        EXPECT_TRUE(outcome.screen.shows("Is this correct? (Y or N)")) << key;
    }
}

struct end_case {
    const char* what;
    std::string image;          // the source file; empty: none
    std::string keys;
    int exit_code;
    bool cleared;
    std::string last_screen;    // text of the last screen shown, before any final clearing
};

void PrintTo(const end_case& c, std::ostream* out) { *out << c.what; }

class run_end_table : public installer_run, public ::testing::WithParamInterface<end_case> {};

TEST_P(run_end_table, ends_with_its_code_and_screen_and_writes_nothing)
{
    const end_case& c = GetParam();
    if (c.image.empty())
        std::filesystem::remove(source_.path() / "DISKMILL.COM");
    else
        put_source(c.image);
    const auto source_before = snapshot(source_.path());

    const auto outcome = run(c.keys);

    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.screen.blank(), c.cleared);
    if (c.cleared)
        EXPECT_TRUE(logged(outcome, c.last_screen)) << c.last_screen;
    else
        EXPECT_TRUE(outcome.screen.shows(c.last_screen)) << c.last_screen;
    EXPECT_TRUE(snapshot(dest_.path()).empty());
    EXPECT_EQ(snapshot(source_.path()), source_before);
}

const std::string before_class = std::string(past_welcome) + default_source_and_destination;
const std::string before_directory = before_class + class_and_drives + keep_boot_sector;

INSTANTIATE_TEST_SUITE_P(
    table, run_end_table,
    ::testing::Values(
        end_case{"EscAtWelcome", formatter_image(), "<Esc>", 0, true,
                 "Diskmill CONFIGURATION PROGRAM Ver. 1.70"},
        end_case{"BreakOnSourceLine", formatter_image(), " <Break>", 1, true,
                 "Please enter the source drive and path name"},
        end_case{"BreakOnDestinationLine", formatter_image(), " <Enter><Break>", 1, true,
                 "destination is drive C:."},
        end_case{"NoImageFile", "", before_class + " ", 1, true,
                 "The diskette in drive A: does not contain the file Diskmill.COM or there"},
        end_case{"EscAtSameDrivePrompt", formatter_image(), " <Enter>A:<Enter><Esc>", 0, true,
                 "Diskmill diskette from drive A: and insert a newly formatted diskette."},
        end_case{"NoConfigurationBlock", formatter_image(false), before_directory + " ", 1,
                 false, "Press any key to exit to DOS."},
        end_case{"NoConfigurationBlockNorBootSlot", formatter_image(false, false),
                 before_class + class_and_drives + " ", 1, false,
                 "Press any key to exit to DOS."},
        end_case{"BreakOnDirectoryLine", formatter_image(), before_directory + "<Break>", 1,
                 false, "or type the name of a subdirectory (e.g., \\DOS)."},
        end_case{"NoDirectoryAndNoRetry", formatter_image(), before_directory + "\\NOSUCH<Enter>N",
                 1, false, "rather return to DOS -"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(run_ends, short_write_keeps_the_previous_copy)
{
    dest_.write("DISKMILL.COM", "previous copy");
    machine_.drives[2]->free_bytes = 100;
    const auto before = snapshot(dest_.path());

    const auto outcome = run(before_directory + root_directory + " ");

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.screen.blank());
    EXPECT_TRUE(logged(outcome, "There is a problem with accessing files on C:.  If the problem"));
    EXPECT_EQ(snapshot(dest_.path()), before);
}

TEST_F(run_ends, short_write_names_the_destination_drive_also_for_another_drive)
{
    temp_dir other;
    map_folder(machine_, 'D', other.path());
    machine_.drives[3]->free_bytes = 100;

    const auto outcome = run(before_directory + "D:\\<Enter> ");

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(logged(outcome, "There is a problem with accessing files on C:."));
    EXPECT_TRUE(snapshot(other.path()).empty());
}

}  // namespace
}  // namespace test
