// A boot sector taken from a real FAT diskette image, as a user would give one with
// --drive B=floppy.img.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "host/cli/command_line.h"
#include "installer/sequence.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

std::string find_mkfs_fat()
{
    for (const char* path : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"})
        if (fs::exists(path))
            return path;
    return {};
}

std::size_t find_marker(const std::string& image, std::string_view marker)
{
    return image.find(std::string(marker) + '\0');
}

TEST(fat_image, boot_sector_of_a_formatted_diskette_replaces_only_the_slot)
{
    const std::string mkfs = find_mkfs_fat();
    if (mkfs.empty())
        GTEST_SKIP() << "mkfs.fat (dosfstools) is not installed";

    test::temp_dir work;
    const fs::path source = work.make_dir("a");
    const fs::path dest = work.make_dir("c");
    const std::string sample = test::sample_image();
    work.write("a/DISKMILL.COM", sample);
    const fs::path floppy = work.path() / "floppy.img";
    const std::string command = mkfs + " -C -n DISKMILLTST " + floppy.string() + " 1440 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string disk = test::read_file(floppy);
    ASSERT_EQ(disk.size(), 1474560u);

    // Welcome, source A:, destination C:, AT class, no explicit table, replace the boot
    // sector with drive B:'s, the closing key, the root directory, two keys to the end.
    std::ostringstream out, err;
    const int code = cli::run({"--machine", "at", "--drive", "A=" + source.string(),
                               "--drive", "B=" + floppy.string(), "--drive", "C=" + dest.string(),
                               "--keys", " <Enter><Enter>YNYb <Enter>  "},
                              out, err, run_installer);
    ASSERT_EQ(code, 0) << err.str();

    const std::string installed = test::read_file(dest / "DISKMILL.COM");
    ASSERT_EQ(installed.size(), sample.size());
    const std::size_t slot = find_marker(sample, "BOOT$SECTOR") + 12;
    const std::size_t block = find_marker(sample, "DISK$INSTALL") + 13;
    EXPECT_EQ(installed.substr(slot, 512), disk.substr(0, 512));
    EXPECT_EQ(installed.substr(slot + 3, 8), "mkfs.fat");
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const bool in_slot = i >= slot && i < slot + 512;
        const bool in_block = i >= block && i < block + 65;
        if (!in_slot && !in_block) {
            ASSERT_EQ(installed[i], sample[i]) << "byte " << i << " changed";
        }
    }
    EXPECT_EQ(static_cast<uint8_t>(installed[block]), 0x01);
}

}  // namespace
