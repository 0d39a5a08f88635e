// Every diskette format, made by mkfs.fat and by mformat, and the old diskettes without a
// parameter block: each mounts by its content, takes files and folders, and reads back with
// mtools, clean for fsck.fat.
#include <gtest/gtest.h>

#include <fstream>

#include "host/fat/host_image.h"
#include "tests/fat/fat_fixture.h"

namespace {

namespace fs = std::filesystem;
using fat_test::get;
using fat_test::names;
using fat_test::put;

struct format_case {
    const char* what;
    const char* command;   // makes the image at {}
    uint32_t sectors;
    uint8_t media;
    bool wipe_boot_sector;   // as on a DOS 1 diskette: no parameter block at all
};

void PrintTo(const format_case& c, std::ostream* out) { *out << c.what; }

// mkfs.fat's own choices are wrong for the single-sided and 8-sector formats, so those are
// given in full.
#define MKFS_160 "mkfs.fat -C -F 12 -M 0xFE -s 1 -r 64 -f 2 -R 1 -g 1/8 -h 0 {} 160"
#define MKFS_180 "mkfs.fat -C -F 12 -M 0xFC -s 1 -r 64 -f 2 -R 1 -g 1/9 -h 0 {} 180"
#define MKFS_320 "mkfs.fat -C -F 12 -M 0xFF -s 2 -r 112 -f 2 -R 1 -g 2/8 -h 0 {} 320"
#define MKFS_360 "mkfs.fat -C -F 12 -M 0xFD -s 2 -r 112 -f 2 -R 1 -g 2/9 -h 0 {} 360"

const format_case format_cases[] = {
    {"mkfs_160k", MKFS_160, 320, 0xFE, false},
    {"mkfs_180k", MKFS_180, 360, 0xFC, false},
    {"mkfs_320k", MKFS_320, 640, 0xFF, false},
    {"mkfs_360k", MKFS_360, 720, 0xFD, false},
    {"mkfs_720k", "mkfs.fat -C {} 720", 1440, 0xF9, false},
    {"mkfs_1200k", "mkfs.fat -C {} 1200", 2400, 0xF9, false},
    {"mkfs_1440k", "mkfs.fat -C {} 1440", 2880, 0xF0, false},
    {"mkfs_2880k", "mkfs.fat -C {} 2880", 5760, 0xF0, false},
    {"mformat_160k", "mformat -C -i {} -f 160 ::", 320, 0xFE, false},
    {"mformat_180k", "mformat -C -i {} -f 180 ::", 360, 0xFC, false},
    {"mformat_320k", "mformat -C -i {} -f 320 ::", 640, 0xFF, false},
    {"mformat_360k", "mformat -C -i {} -f 360 ::", 720, 0xFD, false},
    {"mformat_720k", "mformat -C -i {} -f 720 ::", 1440, 0xF9, false},
    {"mformat_1200k", "mformat -C -i {} -f 1200 ::", 2400, 0xF9, false},
    {"mformat_1440k", "mformat -C -i {} -f 1440 ::", 2880, 0xF0, false},
    {"mformat_2880k", "mformat -C -i {} -f 2880 ::", 5760, 0xF0, false},
    {"no_bpb_160k", MKFS_160, 320, 0xFE, true},
    {"no_bpb_180k", MKFS_180, 360, 0xFC, true},
    {"no_bpb_320k", MKFS_320, 640, 0xFF, true},
    {"no_bpb_360k", MKFS_360, 720, 0xFD, true},
    {"no_bpb_1440k", "mkfs.fat -C {} 1440", 2880, 0xF0, true},
};

class diskette_formats : public ::testing::TestWithParam<format_case> {};

std::string boot_sector_of(const fs::path& image)
{
    return test::read_file(image).substr(0, 512);
}

void put_boot_sector(const fs::path& image, const std::string& sector)
{
    std::fstream out(image, std::ios::in | std::ios::out | std::ios::binary);
    out.write(sector.data(), static_cast<std::streamsize>(sector.size()));
}

TEST_P(diskette_formats, mount_by_content_and_take_files)
{
    if (const std::string tool = fat_test::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    const format_case& c = GetParam();
    test::temp_dir folder;
    const fs::path image = fat_test::make_image(folder, "disk.img", std::string(c.command) + " >/dev/null");
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(fs::file_size(image), uint64_t{c.sectors} * 512);
    const std::string boot = boot_sector_of(image);
    if (c.wipe_boot_sector)
        put_boot_sector(image, std::string(512, '\xF6'));   // as a formatter leaves it

    const std::string big(3 * 1024 + 17, 'b');
    {
        fat::image_set images(fat_test::fixed_time);
        const fat::mounted_drive drive = fat_test::mount_file(images, image);
        ASSERT_TRUE(drive.files);
        const fat::volume_layout& layout = drive.files->layout();
        EXPECT_EQ(layout.kind, fat::fat_kind::fat12);
        EXPECT_EQ(layout.total_sectors, c.sectors);
        EXPECT_EQ(layout.media, c.media);
        fat::volume& files = *drive.files;
        ASSERT_EQ(put(files, "SMALL.TXT", "small"), 0);
        ASSERT_EQ(files.make_directory(names("DIR")), 0);
        ASSERT_EQ(put(files, "DIR\\BIG.DAT", big), 0);
        std::string back;
        EXPECT_EQ(get(files, "DIR\\BIG.DAT", &back), 0);
        EXPECT_EQ(back, big);
        // Sector 0 of the drive is the image's first sector.
        uint8_t sector[512];
        ASSERT_EQ(drive.sectors->read(0, 1, sector), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(sector), 512), boot_sector_of(image));
        EXPECT_EQ(drive.sectors->read(c.sectors - 1, 1, sector), 0);
        EXPECT_NE(drive.sectors->read(c.sectors, 1, sector), 0);
    }
    // The tools need the parameter block back to read a DOS 1 diskette.
    if (c.wipe_boot_sector)
        put_boot_sector(image, boot);
    EXPECT_EQ(fat_test::fsck_problems(image), "");
    EXPECT_EQ(fat_test::mtools_read(image, "/SMALL.TXT"), "small");
    EXPECT_EQ(fat_test::mtools_read(image, "/DIR/BIG.DAT"), big);
}

INSTANTIATE_TEST_SUITE_P(table, diskette_formats, ::testing::ValuesIn(format_cases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
