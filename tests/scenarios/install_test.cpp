// Writing the configured image into a directory of the destination drive.
#include <sys/stat.h>

#include "tests/scenarios/installer_fixture.h"

namespace test {
namespace {

const std::string before_directory = std::string(past_welcome) + default_source_and_destination +
                                     class_and_drives + keep_boot_sector;

using installation = installer_run;

struct directory_case {
    const char* answer;
    char drive;              // where the file lands
    const char* relative;    // below that drive's folder
    const char* reported;
};

TEST_F(installation, the_answer_names_the_directory)
{
    temp_dir other;
    map_folder(machine_, 'D', other.path());
    dest_.make_dir("DOS");
    dest_.make_dir("BIN");
    other.make_dir("UTIL");
    const directory_case cases[] = {
        {"", 'C', "DISKMILL.COM", "Copied to C:\\DISKMILL.COM"},
        {"\\dos\\", 'C', "DOS/DISKMILL.COM", "Copied to C:\\dos\\DISKMILL.COM"},
        {"BIN", 'C', "BIN/DISKMILL.COM", "Copied to C:BIN\\DISKMILL.COM"},
        {"D:\\UTIL", 'D', "UTIL/DISKMILL.COM", "Copied to D:\\UTIL\\DISKMILL.COM"},
    };
    for (const auto& c : cases) {
        const std::string keys = before_directory + c.answer + "<Enter>";
        const auto at_report = run(keys);
        EXPECT_TRUE(at_report.screen.shows(c.reported)) << c.answer;
        EXPECT_TRUE(at_report.screen.shows("Press any key to continue...")) << c.answer;

        const auto outcome = run(keys + after_copy_and_completion);
        EXPECT_EQ(outcome.exit_code, 0) << c.answer;
        const auto& folder = c.drive == 'C' ? dest_ : other;
        EXPECT_EQ(read_file(folder.path() / c.relative), configured(formatter_image(), 1)) << c.answer;
        std::filesystem::remove(folder.path() / c.relative);
        EXPECT_TRUE(snapshot(dest_.path()).empty()) << "left behind for " << c.answer;
        EXPECT_TRUE(snapshot(other.path()).empty()) << "left behind for " << c.answer;
    }
}

TEST_F(installation, previous_copy_is_replaced)
{
    dest_.write("DISKMILL.COM", std::string(5000, 'o'));
    const auto outcome = run(before_directory + root_directory + after_copy_and_completion);

    EXPECT_EQ(outcome.exit_code, 0);
    const decltype(snapshot(dest_.path())) expected = {
        {"DISKMILL.COM", configured(formatter_image(), 1)}};
    EXPECT_EQ(snapshot(dest_.path()), expected);
}

TEST_F(installation, replacement_keeps_the_permissions_of_the_previous_copy)
{
    const auto old_copy = dest_.write("diskmill.com", "previous copy");
    chmod(old_copy.c_str(), 0751);
    const auto outcome = run(before_directory + root_directory + after_copy_and_completion);

    EXPECT_EQ(outcome.exit_code, 0);
    struct stat info {};
    ASSERT_EQ(stat((dest_.path() / "DISKMILL.COM").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    EXPECT_FALSE(std::filesystem::exists(old_copy));
}

TEST_F(installation, refused_directory_asks_again_below_the_report)
{
    dest_.make_dir("DOS");
    const std::string too_long(60, 'X');
    const auto asked_again = run(before_directory + too_long + "<Enter>Y");

    EXPECT_EQ(asked_again.exit_code, exit_keys_ran_out);
    EXPECT_TRUE(asked_again.screen.shows("rather return to DOS -"));
    int questions_shown = 0;
    for (int row = 0; row < 25; ++row)
        questions_shown += asked_again.screen.text(row) == "or type the name of a subdirectory (e.g., \\DOS).";
    EXPECT_EQ(questions_shown, 2) << "the screen is not cleared before asking again";

    const auto outcome =
        run(before_directory + too_long + "<Enter>Y\\NOSUCH<Enter>Y\\DOS<Enter>" + after_copy_and_completion);
    EXPECT_EQ(outcome.exit_code, 0);
    const decltype(snapshot(dest_.path())) expected = {
        {"DOS/DISKMILL.COM", configured(formatter_image(), 1)}};
    EXPECT_EQ(snapshot(dest_.path()), expected);
}

TEST_F(installation, read_only_previous_copy_is_not_replaced)
{
    const auto old_copy = dest_.write("DISKMILL.COM", "read-only copy");
    chmod(old_copy.c_str(), 0444);
    const auto before = snapshot(dest_.path());

    const auto outcome = run(before_directory + root_directory + "N");

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.screen.shows("rather return to DOS -"));
    EXPECT_EQ(snapshot(dest_.path()), before);
}

}  // namespace
}  // namespace test
