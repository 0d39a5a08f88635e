// The files of a FAT volume as DOS sees them, on a 1.44M image made with mkfs.fat: what is
// written reads back through the library and through mtools, and fsck.fat finds nothing
// wrong afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "host/fat/host_image.h"
#include "pc/pc.h"
#include "tests/fat/fat_fixture.h"

namespace {

namespace fs = std::filesystem;
using fat_test::get;
using fat_test::names;
using fat_test::put;

std::string pattern(std::size_t size, unsigned seed = 1)
{
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

class fat_files : public ::testing::Test {
protected:
    test::temp_dir folder;
    fs::path image;
    std::unique_ptr<fat::image_set> images;
    fat::mounted_drive drive;

    void SetUp() override
    {
        if (const std::string tool = fat_test::missing_tool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
        image = fat_test::make_image(folder, "floppy.img", "mkfs.fat -C -n DISKMILL {} 1440 >/dev/null");
        ASSERT_FALSE(image.empty());
        mount();
    }
    void TearDown() override
    {
        unmount();
        if (!image.empty()) {
            EXPECT_EQ(fat_test::fsck_problems(image), "");
            EXPECT_FALSE(fs::exists(image.string() + ".journal"));
        }
    }
    void mount(const fat::mount_options& options = {})
    {
        images = std::make_unique<fat::image_set>(fat_test::fixed_time);
        drive = fat_test::mount_file(*images, image, options);
        ASSERT_TRUE(drive.files);
    }
    void unmount()
    {
        drive = {};
        images.reset();
    }
    fat::volume& files() { return *drive.files; }
    std::string image_bytes() const { return test::read_file(image); }
};

TEST_F(fat_files, what_is_written_reads_back_through_the_library_and_mtools)
{
    // Around sector and cluster edges, a file of many writes, and an empty one.
    const std::size_t sizes[] = {0, 1, 511, 512, 513, 5000, 70000, 200000};
    for (const std::size_t size : sizes)
        ASSERT_EQ(put(files(), "F" + std::to_string(size) + ".BIN", pattern(size, static_cast<unsigned>(size))), 0)
            << size;
    unmount();
    mount();
    for (const std::size_t size : sizes) {
        const std::string name = "F" + std::to_string(size) + ".BIN";
        std::string back;
        ASSERT_EQ(get(files(), name, &back), 0) << name;
        EXPECT_EQ(back, pattern(size, static_cast<unsigned>(size))) << name;
        EXPECT_EQ(fat_test::mtools_read(image, "/" + name), back) << name;
    }
}

TEST_F(fat_files, both_fat_copies_are_written_and_entries_carry_the_time)
{
    ASSERT_EQ(put(files(), "STAMPED.TXT", pattern(3000)), 0);
    unmount();
    const std::string bytes = image_bytes();
    // 1.44M: one reserved sector, two FATs of nine sectors, the root after them.
    EXPECT_EQ(bytes.substr(512, 9 * 512), bytes.substr(10 * 512, 9 * 512));
    EXPECT_NE(bytes.substr(512, 9 * 512), std::string(9 * 512, '\0'));
    const std::size_t root = 19 * 512;
    const std::size_t entry = bytes.find("STAMPED TXT", root);
    ASSERT_NE(entry, std::string::npos);
    const auto word = [&](std::size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    EXPECT_EQ(word(entry + 22), fat_test::fixed_time().time);
    EXPECT_EQ(word(entry + 24), fat_test::fixed_time().date);
    EXPECT_EQ(static_cast<uint8_t>(bytes[entry + 11]), 0x20);   // archive
    mount();
}

}  // namespace
