// Images made hostile on purpose, from a clean one: chains that loop, leave the volume or
// end early, sizes past their chain, a folder inside itself, parameter blocks with zero or
// absurd fields. Each gives a DOS error or a refusal at mount, never a hang, and a call that
// fails changes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "host/fat/mount.h"
#include "host/fat/raw_file.h"
#include "pc/pc.h"
#include "tests/fat/fat_fixture.h"

namespace {

namespace fs = std::filesystem;
using fat_test::get;
using fat_test::names;
using fat_test::put;

// 1.44M as mkfs.fat makes it: FATs at sectors 1 and 10, the root at 19, clusters from 33.
constexpr std::size_t fat_copies[] = {512, 10 * 512};
constexpr std::size_t root = 19 * 512;

class image_bytes {
public:
    explicit image_bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::vector<uint8_t>& raw() { return bytes_; }
    std::size_t entry(const char* eleven) const
    {
        for (std::size_t at = root; at < root + 224 * 32; at += 32)
            if (std::equal(eleven, eleven + 11, bytes_.begin() + static_cast<std::ptrdiff_t>(at)))
                return at;
        ADD_FAILURE() << "no entry " << eleven;
        return root;
    }
    uint16_t word(std::size_t at) const { return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
    void set_word(std::size_t at, uint16_t value)
    {
        bytes_[at] = static_cast<uint8_t>(value);
        bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t first_cluster(const char* eleven) const { return word(entry(eleven) + 26); }
    void set_size(const char* eleven, uint32_t size)
    {
        set_word(entry(eleven) + 28, static_cast<uint16_t>(size));
        set_word(entry(eleven) + 30, static_cast<uint16_t>(size >> 16));
    }
    uint16_t fat12(uint32_t cluster) const
    {
        const uint16_t pair = word(fat_copies[0] + cluster * 3 / 2);
        return cluster % 2 ? pair >> 4 : pair & 0xFFF;
    }
    void set_fat12(uint32_t cluster, uint16_t value)
    {
        for (const std::size_t copy : fat_copies) {
            const std::size_t at = copy + cluster * 3 / 2;
            const uint16_t pair = word(at);
            set_word(at, cluster % 2 ? static_cast<uint16_t>((pair & 0x000F) | value << 4)
                                     : static_cast<uint16_t>((pair & 0xF000) | (value & 0xFFF)));
        }
    }

private:
    std::vector<uint8_t> bytes_;
};

struct hostile_case {
    const char* what;
    std::function<void(image_bytes&)> spoil;
    // Runs on the spoilt image; each step's expected result is checked inside.
    std::function<void(fat::volume&)> use;
};

void PrintTo(const hostile_case& c, std::ostream* out) { *out << c.what; }

class hostile_images : public ::testing::TestWithParam<hostile_case> {
protected:
    static std::vector<uint8_t>& clean()
    {
        // Three files of 3, 1 and 2 clusters and a folder, written by the library on an image
        // made by mkfs.fat, once for all cases.
        static std::vector<uint8_t> bytes = [] {
            test::temp_dir folder;
            const fs::path made = fat_test::make_image(folder, "clean.img", "mkfs.fat -C {} 1440 >/dev/null");
            const std::string file = test::read_file(made);
            auto memory = std::make_shared<fat::memory_file>(std::vector<uint8_t>(file.begin(), file.end()));
            auto disk = fat::memory_image("clean.img", memory);
            const fat::mount_result mounted = fat::mount(*disk, {}, fat_test::fixed_time);
            EXPECT_TRUE(mounted.drive);
            fat::volume& v = *mounted.drive->files;
            EXPECT_EQ(put(v, "THREE.DAT", std::string(1400, '3')), 0);
            EXPECT_EQ(put(v, "ONE.DAT", "1"), 0);
            EXPECT_EQ(put(v, "TWO.DAT", std::string(1000, '2')), 0);
            EXPECT_EQ(v.make_directory(names("DIR")), 0);
            EXPECT_EQ(put(v, "DIR\\IN.TXT", "in"), 0);
            // Two clusters of the folder, full to their last entry.
            for (int i = 0; i < 29; ++i)
                EXPECT_EQ(put(v, "DIR\\F" + std::to_string(i), ""), 0);
            return memory->bytes();
        }();
        return bytes;
    }
};

TEST_P(hostile_images, give_dos_errors_and_change_nothing_when_they_fail)
{
    if (const std::string tool = fat_test::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    const hostile_case& c = GetParam();
    image_bytes spoilt(clean());
    c.spoil(spoilt);
    auto memory = std::make_shared<fat::memory_file>(spoilt.raw());
    auto disk = fat::memory_image("spoilt.img", memory);
    const fat::mount_result mounted = fat::mount(*disk, {}, fat_test::fixed_time);
    ASSERT_TRUE(mounted.drive) << mounted.error;
    c.use(*mounted.drive->files);
}

// Reading a spoilt file fails, at open or at the first read.
void refused(fat::volume& v, const char* path)
{
    std::string back;
    EXPECT_EQ(get(v, path, &back), dos_error_general_failure) << path;
    std::unique_ptr<vpc::drive_file> file;
    ASSERT_EQ(v.open_read(names(path), &file), 0);
    uint8_t buffer[4096];
    EXPECT_LT(file->read(buffer, sizeof buffer), 0);
}

const hostile_case hostile_cases[] = {
    {"chain_loops",
     [](image_bytes& i) {
         // The second cluster leads back to the first, before the size is reached.
         const uint16_t first = i.first_cluster("THREE   DAT");
         i.set_fat12(i.fat12(first), first);
     },
     [](fat::volume& v) {
         refused(v, "THREE.DAT");
         // Removing frees the loop once around and ends.
         EXPECT_EQ(v.remove(names("THREE.DAT")), 0);
         std::string back;
         EXPECT_EQ(get(v, "ONE.DAT", &back), 0);
         EXPECT_EQ(back, "1");
     }},
    {"chain_leaves_the_volume",
     [](image_bytes& i) { i.set_fat12(i.first_cluster("THREE   DAT"), 0xFE0); },
     [](fat::volume& v) { refused(v, "THREE.DAT"); }},
    {"chain_ends_early",
     [](image_bytes& i) { i.set_fat12(i.first_cluster("THREE   DAT"), 0xFFF); },
     [](fat::volume& v) { refused(v, "THREE.DAT"); }},
    {"chain_runs_into_a_free_cluster",
     [](image_bytes& i) { i.set_fat12(i.first_cluster("THREE   DAT"), 2000); },
     [](fat::volume& v) { refused(v, "THREE.DAT"); }},
    {"first_cluster_outside_the_volume",
     [](image_bytes& i) { i.set_word(i.entry("ONE     DAT") + 26, 0xF00); },
     [](fat::volume& v) {
         refused(v, "ONE.DAT");
         std::unique_ptr<vpc::drive_file> file;
         ASSERT_EQ(v.create(names("ONE.DAT"), false, &file), 0);   // cut: frees nothing outside
     }},
    {"size_past_the_chain",
     [](image_bytes& i) { i.set_size("ONE     DAT", 100000); },
     [](fat::volume& v) { refused(v, "ONE.DAT"); }},
    {"folder_holds_itself",
     [](image_bytes& i) {
         // IN.TXT becomes a folder entry named SELF that points at DIR's own cluster.
         const uint16_t dir = i.first_cluster("DIR        ");
         const std::size_t in_dir = (33 + dir - 2) * 512;
         for (std::size_t at = in_dir; at < in_dir + 512; at += 32) {
             if (std::equal(i.raw().begin() + static_cast<std::ptrdiff_t>(at),
                            i.raw().begin() + static_cast<std::ptrdiff_t>(at + 11), "IN      TXT")) {
                 std::copy_n("SELF       ", 11, i.raw().begin() + static_cast<std::ptrdiff_t>(at));
                 i.raw()[at + 11] = 0x10;
                 i.set_word(at + 26, dir);
             }
         }
     },
     [](fat::volume& v) {
         std::string path = "DIR";
         for (int depth = 0; depth < 60; ++depth)
             path += "\\SELF";
         std::string back;
         EXPECT_EQ(get(v, path + "\\NONE.TXT", &back), dos_error_file_not_found);
         uint8_t attributes = 0;
         EXPECT_EQ(v.get_attributes(names(path), &attributes), 0);
         EXPECT_EQ(attributes, 0x10);
     }},
    {"folder_chain_loops",
     [](image_bytes& i) {
         const uint16_t dir = i.first_cluster("DIR        ");
         i.set_fat12(i.fat12(dir), dir);
     },
     [](fat::volume& v) {
         std::string back;
         EXPECT_EQ(get(v, "DIR\\NONE.TXT", &back), dos_error_general_failure);
         EXPECT_EQ(put(v, "DIR\\NEW.TXT", "new"), dos_error_general_failure);
     }},
    {"folder_entry_outside_the_volume",
     [](image_bytes& i) { i.set_word(i.entry("DIR        ") + 26, 0xFFF0); },
     [](fat::volume& v) {
         std::string back;
         EXPECT_EQ(get(v, "DIR\\IN.TXT", &back), dos_error_general_failure);
         EXPECT_EQ(v.remove(names("DIR")), dos_error_access_denied);
     }},
};

INSTANTIATE_TEST_SUITE_P(table, hostile_images, ::testing::ValuesIn(hostile_cases),
                         [](const auto& info) { return std::string(info.param.what); });

struct bpb_case {
    const char* what;
    std::size_t offset;
    std::vector<uint8_t> bytes;
    const char* reason;
};

void PrintTo(const bpb_case& c, std::ostream* out) { *out << c.what; }

class absurd_boot_sectors : public ::testing::TestWithParam<bpb_case> {};

TEST_P(absurd_boot_sectors, are_refused_at_mount_with_the_reason)
{
    if (const std::string tool = fat_test::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    test::temp_dir folder;
    const fs::path made = fat_test::make_image(folder, "clean.img", "mkfs.fat -C -F 16 -s 1 {} 8192 >/dev/null");
    const std::string file = test::read_file(made);
    std::vector<uint8_t> bytes(file.begin(), file.end());
    const bpb_case& c = GetParam();
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    auto disk = fat::memory_image("absurd.img", std::make_shared<fat::memory_file>(bytes));
    const fat::mount_result result = fat::mount(*disk, {});
    ASSERT_FALSE(result.drive);
    EXPECT_NE(result.error.find("absurd.img: not a FAT volume"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
}

const bpb_case bpb_cases[] = {
    {"sector_size_zero", 11, {0, 0}, "sector size is 0"},
    {"sector_size_4096", 11, {0, 16}, "sector size is 4096"},
    {"cluster_size_zero", 13, {0}, "power of two"},
    {"cluster_size_three", 13, {3}, "power of two"},
    {"no_reserved_sector", 14, {0, 0}, "no reserved sector"},
    {"no_fat", 16, {0}, "count of FATs"},
    {"nine_fats", 16, {9}, "count of FATs"},
    {"no_root_entries", 17, {0, 0}, "no root directory entries"},
    {"no_sectors", 19, {0, 0}, "no sectors"},
    {"more_sectors_than_the_image", 19, {0xFF, 0xFF}, "larger than the disk"},
    {"fat_size_zero", 22, {0, 0}, "FAT32"},
    {"fat_fills_the_volume", 22, {0xFF, 0x7F}, "no room for data"},
    {"fat_too_small", 22, {1, 0}, "too small"},
    {"media_byte", 21, {0x12}, "media byte"},
};

INSTANTIATE_TEST_SUITE_P(table, absurd_boot_sectors, ::testing::ValuesIn(bpb_cases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
