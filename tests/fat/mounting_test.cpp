// What mounts and how: partitions numbered as DOS numbers them, several drives on one
// hard-disk image, images without a partition table, raw images for sector reads only,
// container formats refused by name.
#include <gtest/gtest.h>

#include <fstream>

#include "host/fat/host_image.h"
#include "host/fat/raw_file.h"
#include "pc/pc.h"
#include "tests/fat/fat_fixture.h"

namespace {

namespace fs = std::filesystem;
using fat_test::get;
using fat_test::names;
using fat_test::put;

// Primary 1 FAT16 (unmarked), an extended partition with three logical drives (the first
// typed FAT but never formatted), a Linux primary, and primary 4 FAT16, marked active. DOS
// numbers the active primary first, then the logical drives, then the other primaries.
constexpr const char* disk_layout =
    "label: dos\\nunit: sectors\\n"
    "start=2048, size=16384, type=6\\n"
    "start=18432, size=40960, type=5\\n"
    "start=59392, size=8192, type=83\\n"
    "start=67584, size=8192, type=e, bootable\\n"
    "start=20480, size=8192, type=4\\n"
    "start=30720, size=16384, type=6\\n"
    "start=49152, size=4096, type=1\\n";

struct dos_partition {
    unsigned number;
    uint64_t first;
    uint64_t sectors;
    fat::fat_kind kind;
};

constexpr dos_partition dos_partitions[] = {
    {1, 67584, 8192, fat::fat_kind::fat16},
    {3, 30720, 16384, fat::fat_kind::fat16},
    {4, 49152, 4096, fat::fat_kind::fat12},
    {5, 2048, 16384, fat::fat_kind::fat16},
};

class mounting : public ::testing::Test {
protected:
    test::temp_dir folder;

    void SetUp() override
    {
        if (const std::string tool = fat_test::missing_tool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
    }
    fs::path hard_disk()
    {
        return fat_test::make_image(
            folder, "disk.img",
            std::string("truncate -s 40M {} && printf '") + disk_layout + "' | sfdisk -q {} && "
            "mkfs.fat -F 16 -s 1 --offset=67584 {} 4096 >/dev/null && "
            "mkfs.fat -F 16 -s 1 --offset=30720 {} 8192 >/dev/null && "
            "mkfs.fat -F 12 --offset=49152 {} 2048 >/dev/null && "
            "mkfs.fat -F 16 -s 1 --offset=2048 {} 8192 >/dev/null");
    }
    static fat::mount_options part(unsigned n)
    {
        fat::mount_options options;
        options.partition = n;
        return options;
    }
};

TEST_F(mounting, partitions_are_numbered_as_dos_numbers_them)
{
    const fs::path image = hard_disk();
    ASSERT_FALSE(image.empty());
    const std::string disk = test::read_file(image);
    fat::image_set images(fat_test::fixed_time);
    for (const dos_partition& p : dos_partitions) {
        const fat::mounted_drive drive = fat_test::mount_file(images, image, part(p.number));
        ASSERT_TRUE(drive.files) << p.number;
        EXPECT_EQ(drive.files->layout().kind, p.kind) << p.number;
        // Sector 0 of the drive is the partition's boot sector, never the MBR.
        uint8_t sector[512];
        ASSERT_EQ(drive.sectors->read(0, 1, sector), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(sector), 512), disk.substr(p.first * 512, 512)) << p.number;
        EXPECT_EQ(drive.sectors->read(static_cast<uint32_t>(p.sectors - 1), 1, sector), 0);
        EXPECT_EQ(drive.sectors->read(static_cast<uint32_t>(p.sectors), 1, sector), 0x0408);
    }
    const fat::mount_result unformatted = images.mount(image, part(2));
    ASSERT_FALSE(unformatted.drive);
    EXPECT_NE(unformatted.error.find("partition 2 is not a FAT volume"), std::string::npos) << unformatted.error;
    const fat::mount_result missing = images.mount(image, part(6));
    ASSERT_FALSE(missing.drive);
    EXPECT_NE(missing.error.find(image.string() + ": no partition 6 (the image has 5 DOS partitions)"),
              std::string::npos)
        << missing.error;
}

TEST_F(mounting, the_first_fat_partition_is_the_default)
{
    const fs::path image = hard_disk();
    ASSERT_FALSE(image.empty());
    fat::image_set images(fat_test::fixed_time);
    const fat::mounted_drive drive = fat_test::mount_file(images, image);
    ASSERT_TRUE(drive.files);
    ASSERT_EQ(put(*drive.files, "DEFAULT.TXT", "in partition 1"), 0);
    EXPECT_EQ(fat_test::mtools_read(image, "/DEFAULT.TXT", 67584 * 512), "in partition 1");
}

TEST_F(mounting, two_partitions_of_one_image_are_two_drives_at_once)
{
    const fs::path image = hard_disk();
    ASSERT_FALSE(image.empty());
    {
        fat::image_set images(fat_test::fixed_time);
        const fat::mounted_drive c = fat_test::mount_file(images, image, part(1));
        const fat::mounted_drive d = fat_test::mount_file(images, image, part(4));
        ASSERT_TRUE(c.files && d.files);
        const std::string big(20000, 'c');
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(put(*c.files, "C" + std::to_string(i) + ".DAT", big), 0);
            ASSERT_EQ(d.files->make_directory(names("D" + std::to_string(i))), 0);
            ASSERT_EQ(put(*d.files, "D" + std::to_string(i) + "\\FILE.TXT", "on d"), 0);
        }
        std::string back;
        EXPECT_EQ(get(*c.files, "D0", &back), dos_error_file_not_found);
        // A second drive on C:'s partition is C: under another letter.
        const fat::mount_result again = images.mount(image, part(1));
        ASSERT_TRUE(again.drive) << again.error;
        EXPECT_EQ(again.drive->files, c.files);
    }
    EXPECT_EQ(fat_test::mtools_read(image, "/C2.DAT", 67584 * 512), std::string(20000, 'c'));
    EXPECT_EQ(fat_test::mtools_read(image, "/D2/FILE.TXT", 49152 * 512), "on d");
    EXPECT_EQ(fat_test::fsck_problems(image, 67584 * 512, 8192 * 512), "");
    EXPECT_EQ(fat_test::fsck_problems(image, 49152 * 512, 4096 * 512), "");
}

TEST_F(mounting, a_hard_disk_image_without_a_partition_table)
{
    const fs::path image = fat_test::make_image(folder, "whole.img", "mkfs.fat -C -F 16 {} 32768 >/dev/null");
    ASSERT_FALSE(image.empty());
    fat::image_set images(fat_test::fixed_time);
    const fat::mount_result numbered = images.mount(image, part(1));
    ASSERT_FALSE(numbered.drive);
    EXPECT_NE(numbered.error.find("no partition table"), std::string::npos) << numbered.error;
    {
        const fat::mounted_drive drive = fat_test::mount_file(images, image);
        ASSERT_TRUE(drive.files);
        EXPECT_EQ(drive.files->layout().kind, fat::fat_kind::fat16);
        ASSERT_EQ(put(*drive.files, "WHOLE.TXT", "whole"), 0);
    }
    images = fat::image_set();
    EXPECT_EQ(fat_test::mtools_read(image, "/WHOLE.TXT"), "whole");
    EXPECT_EQ(fat_test::fsck_problems(image), "");
}

TEST_F(mounting, an_image_without_a_fat_file_system_answers_sector_reads_only)
{
    std::string raw(64 * 512, '\0');
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i * 7 / 512);
    const fs::path image = folder.write("raw.img", raw);
    fat::image_set images(fat_test::fixed_time);
    const fat::mounted_drive drive = fat_test::mount_file(images, image);
    EXPECT_FALSE(drive.files);
    ASSERT_TRUE(drive.sectors);
    uint8_t sectors[1024];
    ASSERT_EQ(drive.sectors->read(62, 2, sectors), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sectors), 1024), raw.substr(62 * 512));
    EXPECT_EQ(drive.sectors->read(63, 2, sectors), 0x0408);
    EXPECT_EQ(test::read_file(image), raw);
}

struct container_case {
    const char* what;
    std::size_t offset;
    std::string magic;
    bool at_end;   // a footer in the last sector
    const char* named;
};

void PrintTo(const container_case& c, std::ostream* out) { *out << c.what; }

class containers : public ::testing::TestWithParam<container_case> {};

TEST_P(containers, are_refused_with_the_format_named)
{
    const container_case& c = GetParam();
    // A FAT diskette made by this test, wrapped the way the format wraps it, so that only
    // the magic bytes tell it.
    auto bytes = std::make_shared<fat::memory_file>(std::vector<uint8_t>(1440 * 1024 + 512, 0));
    std::vector<uint8_t> image(bytes->bytes());
    const std::size_t at = c.at_end ? image.size() - 512 + c.offset : c.offset;
    std::copy(c.magic.begin(), c.magic.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
    auto disk = fat::memory_image("wrapped.img", std::make_shared<fat::memory_file>(image));
    const fat::mount_result result = fat::mount(*disk, {});
    ASSERT_FALSE(result.drive);
    EXPECT_NE(result.error.find("wrapped.img: a "), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.named), std::string::npos) << result.error;
}

const container_case container_cases[] = {
    {"dynamic_vhd", 0, "conectix", false, "VHD"},
    {"fixed_vhd", 0, "conectix", true, "VHD"},
    {"vhdx", 0, "vhdxfile", false, "VHDX"},
    {"qcow2", 0, "QFI\xFB", false, "qcow2"},
    {"vmdk", 0, "KDMV", false, "VMDK"},
    {"vdi", 0x40, "\x7F\x10\xDA\xBE", false, "VDI"},
    {"imagedisk", 0, "IMD 1.18: 01/02/2003", false, "IMD"},
    {"teledisk", 0, std::string("TD\0\x3B\x15", 5), false, "TD0"},
    {"teledisk_compressed", 0, std::string("td\0\x3B\x15", 5), false, "TD0"},
    {"gzip", 0, "\x1F\x8B\x08", false, "gzip"},
};

INSTANTIATE_TEST_SUITE_P(table, containers, ::testing::ValuesIn(container_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(mount_options, only_ro_and_a_partition_number_are_words_of_a_drive)
{
    fat::mount_options options;
    EXPECT_FALSE(fat::parse_mount_option("ro", &options));
    EXPECT_FALSE(fat::parse_mount_option("part=12", &options));
    EXPECT_TRUE(options.read_only);
    EXPECT_EQ(options.partition, 12u);
    for (const char* bad : {"part=0", "part=", "part=1x", "part=-1", "rw", "RO", "part=99999999999"})
        EXPECT_TRUE(fat::parse_mount_option(bad, &options)) << bad;
}

}  // namespace

// The free space counted at mount, in runs of free entries and single ones, is what fsck.fat
// counts, on volumes with files spread over them by mtools.
TEST_F(mounting, free_space_is_what_fsck_counts)
{
    for (const char* format : {"mkfs.fat -C {} 1440", "mkfs.fat -C -F 16 -s 1 {} 20000"}) {
        const fs::path image = fat_test::make_image(
            folder, "free.img",
            std::string(format) + " >/dev/null && head -c 70000 /dev/urandom >" +
                fat_test::shell_quoted(folder.path() / "big") + " && head -c 1500 /dev/urandom >" +
                fat_test::shell_quoted(folder.path() / "small") + " && for n in 1 2 3 4 5 6 7; do "
                "mcopy -i {} " + fat_test::shell_quoted(folder.path() / "big") + " ::B$n && mcopy -i {} " +
                fat_test::shell_quoted(folder.path() / "small") + " ::S$n; done && mdel -i {} ::B2 ::S5 ::B6");
        ASSERT_FALSE(image.empty());
        const std::string report = fat_test::shell("PATH=$PATH:/sbin:/usr/sbin fsck.fat -n " + fat_test::shell_quoted(image));
        const std::size_t slash = report.rfind('/');
        const std::size_t space = report.rfind(' ', slash);
        ASSERT_NE(slash, std::string::npos) << report;
        const uint64_t used = std::stoull(report.substr(space + 1, slash - space - 1));
        const uint64_t total = std::stoull(report.substr(slash + 1));
        fat::image_set images(fat_test::fixed_time);
        const fat::mounted_drive drive = fat_test::mount_file(images, image);
        ASSERT_TRUE(drive.files);
        EXPECT_EQ(drive.files->free_bytes(), (total - used) * drive.files->layout().cluster_bytes()) << format;
        fs::remove(image);
    }
}
