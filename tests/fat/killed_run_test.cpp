// The host storage under real kills: the helper runs the call sequence on an image file and
// strace kills it at the n-th pwrite64, fdatasync or ftruncate, for every n until the run
// ends by itself. The next mount finishes or drops the journal; the image is then clean for
// fsck.fat and in one of the states between the calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/fat/host_image.h"
#include "tests/fat/call_sequence.h"
#include "tests/fat/fat_fixture.h"

#ifndef FAT_CUT_HELPER
#error "FAT_CUT_HELPER names the helper binary"
#endif

namespace {

namespace fs = std::filesystem;

class killed_runs : public ::testing::TestWithParam<const char*> {};

TEST_P(killed_runs, leave_the_image_clean_in_a_state_between_calls)
{
    if (const std::string tool = fat_test::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    int status = 0;
    fat_test::shell("strace -o /dev/null true", &status);
    if (status != 0)
        GTEST_SKIP() << "strace cannot trace here";

    test::temp_dir folder;
    const fs::path clean = fat_test::make_image(folder, "clean.img", "mkfs.fat -C {} 1440 >/dev/null");
    ASSERT_FALSE(clean.empty());
    std::vector<fat_test::tree_state> states;
    {
        fat::image_set images(fat_test::fixed_time);
        const fat::mounted_drive drive = fat_test::mount_file(images, clean);
        ASSERT_TRUE(drive.files);
        ASSERT_EQ(fat_test::prepare_volume(*drive.files), 0);
    }
    // The states between the calls, from a copy run whole in memory.
    {
        const std::string bytes = test::read_file(clean);
        auto disk = fat::memory_image("copy.img",
                                      std::make_shared<fat::memory_file>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
        const fat::mount_result mounted = fat::mount(*disk, {});
        ASSERT_TRUE(mounted.drive);
        fat_test::call_sequence calls;
        states.push_back(fat_test::read_state(*mounted.drive->files));
        for (std::size_t step = 0; step < calls.size(); ++step) {
            ASSERT_EQ(calls.run(step, *mounted.drive->files), 0);
            states.push_back(fat_test::read_state(*mounted.drive->files));
        }
    }

    const std::string syscall = GetParam();
    const fs::path image = folder.path() / "work.img";
    const fs::path journal = folder.path() / "work.img.journal";
    int kills = 0;
    for (int n = 1; n < 1000; ++n) {
        fs::copy_file(clean, image, fs::copy_options::overwrite_existing);
        fs::remove(journal);
        fat_test::shell("strace -f -o /dev/null -e trace=" + syscall + " -e inject=" + syscall +
                            ":signal=KILL:when=" + std::to_string(n) + " " FAT_CUT_HELPER " " +
                            fat_test::shell_quoted(image),
                        &status);
        const std::string where = syscall + " " + std::to_string(n);
        if (status == 0)
            break;
        ++kills;
        fat_test::tree_state found;
        {
            fat::image_set images;
            const fat::mounted_drive drive = fat_test::mount_file(images, image);
            ASSERT_TRUE(drive.files) << where;
            found = fat_test::read_state(*drive.files);
        }
        EXPECT_NE(std::find(states.begin(), states.end(), found), states.end()) << where;
        EXPECT_FALSE(fs::exists(journal)) << where;
        EXPECT_EQ(fat_test::fsck_problems(image), "") << where;
    }
    // The journal is emptied (ftruncate) once, when the image is unmounted.
    EXPECT_GT(kills, syscall == "ftruncate" ? 0 : 3) << syscall;
    // The run that was not killed did all of it.
    fat::image_set images;
    const fat::mounted_drive drive = fat_test::mount_file(images, image);
    ASSERT_TRUE(drive.files);
    EXPECT_EQ(fat_test::read_state(*drive.files), states.back());
}

INSTANTIATE_TEST_SUITE_P(table, killed_runs, ::testing::Values("pwrite64", "fdatasync", "ftruncate"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
