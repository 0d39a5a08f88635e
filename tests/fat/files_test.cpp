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

namespace {

// mtools runs on the image between two mounts.
std::string mtools(const fs::path& image, const std::string& command)
{
    int status = 0;
    const std::string output =
        fat_test::shell("MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 " + command + " -i " + fat_test::shell_quoted(image) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << command << ": " << output;
    return output;
}

TEST_F(fat_files, names_take_dos_8_3_form_in_upper_case)
{
    struct named {
        const char* given;
        const char* entry;    // the entry's name bytes
        const char* again;    // another spelling that finds the same file
    };
    const named cases[] = {
        {"lower.txt", "LOWER   TXT", "LoWeR.TxT"},
        {"LongFileName.text", "LONGFILETEX", "longfile.tex"},
        {"noext", "NOEXT      ", "NOEXT."},
        {"caf\x82.dat", "CAF\x90    DAT", "CAF\x90.DAT"},   // e acute, upper-cased by code page 437
        {"\x84rger", "\x8eRGER     ", "\x8ergeR"},          // a umlaut
    };
    for (const named& n : cases)
        ASSERT_EQ(put(files(), n.given, n.given), 0) << n.given;
    for (const named& n : cases) {
        std::string back;
        EXPECT_EQ(get(files(), n.again, &back), 0) << n.again;
        EXPECT_EQ(back, n.given);
    }
    unmount();
    const std::string root = image_bytes().substr(19 * 512, 14 * 512);
    for (const named& n : cases)
        EXPECT_NE(root.find(n.entry), std::string::npos) << n.entry;
    const std::string listed = fat_test::mtools_list(image, "/");
    EXPECT_NE(listed.find("::/LONGFILE.TEX"), std::string::npos) << listed;
    mount();
}

TEST_F(fat_files, a_name_starting_with_e5_is_stored_as_05)
{
    ASSERT_EQ(put(files(), "\xE5XY.TXT", "sigma"), 0);
    std::string back;
    EXPECT_EQ(get(files(), "\xE5XY.TXT", &back), 0);
    EXPECT_EQ(back, "sigma");
    unmount();
    const std::string bytes = image_bytes();
    EXPECT_NE(bytes.find("\x05XY     TXT", 19 * 512), std::string::npos);
    EXPECT_EQ(bytes.find("\xE5XY     TXT", 19 * 512), std::string::npos);
    mount();
    EXPECT_EQ(get(files(), "\xE5XY.TXT", &back), 0);
}

TEST_F(fat_files, folders_nest_and_grow_past_a_cluster)
{
    ASSERT_EQ(files().make_directory(names("OUTER")), 0);
    ASSERT_EQ(files().make_directory(names("OUTER\\INNER")), 0);
    // Sixteen entries fill a sector, and a 1.44M cluster is one sector: "." and ".." and
    // forty files take three clusters.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(put(files(), "OUTER\\INNER\\F" + std::to_string(i) + ".TXT", "file " + std::to_string(i)), 0) << i;
    std::string back;
    EXPECT_EQ(get(files(), "OUTER\\.\\INNER\\..\\INNER\\F39.TXT", &back), 0);
    EXPECT_EQ(back, "file 39");
    EXPECT_EQ(get(files(), "OUTER\\INNER\\..\\..\\OUTER\\INNER\\F0.TXT", &back), 0);
    EXPECT_EQ(back, "file 0");
    uint8_t attributes = 0;
    EXPECT_EQ(files().get_attributes(names("OUTER\\INNER"), &attributes), 0);
    EXPECT_EQ(attributes, dos_attribute_directory);
    unmount();
    EXPECT_EQ(fat_test::mtools_read(image, "/OUTER/INNER/F17.TXT"), "file 17");
    const std::string listed = fat_test::mtools_list(image, "/OUTER/INNER");
    EXPECT_NE(listed.find("::/OUTER/INNER/F39.TXT"), std::string::npos) << listed;
    mount();
}

struct error_case {
    const char* what;
    enum { open, create, create_new, remove, rename, attributes, make_directory } call;
    const char* path;
    const char* to;   // rename
    uint16_t error;
};

void PrintTo(const error_case& c, std::ostream* out) { *out << c.what; }

class fat_errors : public fat_files, public ::testing::WithParamInterface<error_case> {};

// The tree: FILE.TXT, LOCKED.TXT (read-only), SUB\IN.TXT.
TEST_P(fat_errors, each_failure_gives_the_dos_error)
{
    ASSERT_EQ(put(files(), "FILE.TXT", "file"), 0);
    ASSERT_EQ(put(files(), "LOCKED.TXT", "locked"), 0);
    ASSERT_EQ(files().make_directory(names("SUB")), 0);
    ASSERT_EQ(put(files(), "SUB\\IN.TXT", "in"), 0);
    unmount();
    mtools(image, "mattrib +r ::/LOCKED.TXT");
    mount();

    const error_case& c = GetParam();
    std::unique_ptr<vpc::drive_file> file;
    uint8_t attributes = 0;
    uint16_t error = 0;
    switch (c.call) {
    case error_case::open: error = files().open_read(names(c.path), &file); break;
    case error_case::create: error = files().create(names(c.path), false, &file); break;
    case error_case::create_new: error = files().create(names(c.path), true, &file); break;
    case error_case::remove: error = files().remove(names(c.path)); break;
    case error_case::rename: error = files().rename(names(c.path), names(c.to)); break;
    case error_case::attributes: error = files().get_attributes(names(c.path), &attributes); break;
    case error_case::make_directory: error = files().make_directory(names(c.path)); break;
    }
    EXPECT_EQ(error, c.error);
    if (file)
        file->close();
    // Nothing changed.
    std::string back;
    EXPECT_EQ(get(files(), "FILE.TXT", &back), 0);
    EXPECT_EQ(back, "file");
    EXPECT_EQ(get(files(), "SUB\\IN.TXT", &back), 0);
    EXPECT_EQ(get(files(), "LOCKED.TXT", &back), 0);
}

const error_case error_cases[] = {
    {"open_missing", error_case::open, "NONE.TXT", nullptr, dos_error_file_not_found},
    {"open_in_missing_folder", error_case::open, "NODIR\\FILE.TXT", nullptr, dos_error_path_not_found},
    {"open_through_a_file", error_case::open, "FILE.TXT\\X", nullptr, dos_error_path_not_found},
    {"open_a_folder", error_case::open, "SUB", nullptr, dos_error_access_denied},
    {"open_the_root", error_case::open, "", nullptr, dos_error_access_denied},
    {"open_above_the_root", error_case::open, "..\\FILE.TXT", nullptr, dos_error_path_not_found},
    {"open_two_dots_in_a_name", error_case::open, "FILE.T.X", nullptr, dos_error_path_not_found},
    {"open_a_blank_in_a_name", error_case::open, "FI LE.TXT", nullptr, dos_error_path_not_found},
    {"create_over_read_only", error_case::create, "LOCKED.TXT", nullptr, dos_error_access_denied},
    {"create_over_a_folder", error_case::create, "SUB", nullptr, dos_error_access_denied},
    {"create_in_missing_folder", error_case::create, "NODIR\\NEW.TXT", nullptr, dos_error_path_not_found},
    {"create_without_a_name", error_case::create, ".TXT", nullptr, dos_error_path_not_found},
    {"create_new_over_a_file", error_case::create_new, "file.txt", nullptr, dos_error_file_exists},
    {"create_new_over_a_folder", error_case::create_new, "SUB", nullptr, dos_error_file_exists},
    {"remove_missing", error_case::remove, "NONE.TXT", nullptr, dos_error_file_not_found},
    {"remove_read_only", error_case::remove, "LOCKED.TXT", nullptr, dos_error_access_denied},
    {"remove_a_folder", error_case::remove, "SUB", nullptr, dos_error_access_denied},
    {"remove_in_missing_folder", error_case::remove, "NODIR\\F.TXT", nullptr, dos_error_path_not_found},
    {"rename_missing", error_case::rename, "NONE.TXT", "NEW.TXT", dos_error_file_not_found},
    {"rename_onto_a_file", error_case::rename, "FILE.TXT", "SUB\\IN.TXT", dos_error_access_denied},
    {"rename_into_missing_folder", error_case::rename, "FILE.TXT", "NODIR\\F.TXT", dos_error_path_not_found},
    {"rename_read_only", error_case::rename, "LOCKED.TXT", "FREE.TXT", dos_error_access_denied},
    {"rename_a_folder_into_another", error_case::rename, "SUB", "SUB\\SUB2", dos_error_access_denied},
    {"rename_the_root", error_case::rename, "", "ROOT", dos_error_access_denied},
    {"attributes_missing", error_case::attributes, "NONE.TXT", nullptr, dos_error_file_not_found},
    {"attributes_of_the_root", error_case::attributes, "", nullptr, dos_error_path_not_found},
    {"folder_over_a_file", error_case::make_directory, "FILE.TXT", nullptr, dos_error_access_denied},
};

INSTANTIATE_TEST_SUITE_P(table, fat_errors, ::testing::ValuesIn(error_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(fat_files, attributes_rename_and_remove)
{
    ASSERT_EQ(put(files(), "A.TXT", "a"), 0);
    ASSERT_EQ(files().make_directory(names("DIR")), 0);
    uint8_t attributes = 0;
    EXPECT_EQ(files().get_attributes(names("a.txt"), &attributes), 0);
    EXPECT_EQ(attributes, 0x20);
    EXPECT_EQ(files().rename(names("A.TXT"), names("B.TXT")), 0);                // in place
    EXPECT_EQ(files().rename(names("B.TXT"), names("DIR\\C.TXT")), 0);           // into a folder
    EXPECT_EQ(files().rename(names("DIR"), names("FOLDER")), 0);                  // a folder in place
    EXPECT_EQ(files().get_attributes(names("A.TXT"), &attributes), dos_error_file_not_found);
    std::string back;
    EXPECT_EQ(get(files(), "FOLDER\\C.TXT", &back), 0);
    EXPECT_EQ(back, "a");
    ASSERT_EQ(put(files(), "GONE.TXT", pattern(9000)), 0);
    const uint64_t free_before = files().free_bytes();
    EXPECT_EQ(files().remove(names("GONE.TXT")), 0);
    EXPECT_EQ(files().free_bytes(), free_before + 9216);   // eighteen sectors back
    EXPECT_EQ(get(files(), "GONE.TXT", &back), dos_error_file_not_found);
    unmount();
    EXPECT_EQ(fat_test::mtools_read(image, "/FOLDER/C.TXT"), "a");
    EXPECT_EQ(fat_test::mtools_list(image, "/").find("GONE"), std::string::npos);
    mount();
}

TEST_F(fat_files, create_cuts_an_existing_file_and_frees_its_clusters)
{
    ASSERT_EQ(put(files(), "BIG.DAT", pattern(50000)), 0);
    const uint64_t free_after_big = files().free_bytes();
    ASSERT_EQ(put(files(), "big.dat", "small"), 0);
    EXPECT_EQ(files().free_bytes(), free_after_big + 50000 / 512 * 512);   // 98 clusters back, 1 kept
    std::string back;
    EXPECT_EQ(get(files(), "BIG.DAT", &back), 0);
    EXPECT_EQ(back, "small");
    unmount();
    EXPECT_EQ(fat_test::mtools_read(image, "/BIG.DAT"), "small");
    mount();
}

TEST_F(fat_files, a_full_root_directory_refuses_a_create_with_free_clusters_left)
{
    // 224 entries, one taken by the volume label.
    for (int i = 0; i < 223; ++i)
        ASSERT_EQ(put(files(), "R" + std::to_string(i), ""), 0) << i;
    std::unique_ptr<vpc::drive_file> file;
    EXPECT_EQ(files().create(names("ONEMORE"), false, &file), dos_error_access_denied);
    EXPECT_EQ(files().make_directory(names("DIR")), dos_error_access_denied);
    EXPECT_GT(files().free_bytes(), 1000000u);
    // A deleted entry is free again.
    EXPECT_EQ(files().remove(names("R7")), 0);
    EXPECT_EQ(put(files(), "ONEMORE", "x"), 0);
}

TEST_F(fat_files, a_full_disk_gives_a_short_write_then_none)
{
    const uint64_t room = files().free_bytes();
    std::unique_ptr<vpc::drive_file> file;
    ASSERT_EQ(files().create(names("FILL.DAT"), false, &file), 0);
    const std::string chunk = pattern(30000);
    uint64_t written = 0;
    int32_t last = 0;
    while ((last = file->write(reinterpret_cast<const uint8_t*>(chunk.data()), 30000)) == 30000)
        written += 30000;
    ASSERT_GT(last, 0);
    written += static_cast<uint64_t>(last);
    EXPECT_EQ(written, room);
    EXPECT_EQ(file->write(reinterpret_cast<const uint8_t*>(chunk.data()), 10), 0);
    EXPECT_EQ(file->close(), 0);
    EXPECT_EQ(files().free_bytes(), 0u);
    EXPECT_EQ(put(files(), "MORE.TXT", "x"), 0xFFFF);   // created, but nothing fits
    file.reset();
    unmount();
    const std::string back = fat_test::mtools_read(image, "/FILL.DAT");
    EXPECT_EQ(back.size(), room);
    EXPECT_EQ(back.substr(0, 30000), chunk);
    mount();
}

TEST_F(fat_files, a_zero_byte_write_cuts_the_file_at_its_position)
{
    const std::string bytes = pattern(5000);
    std::unique_ptr<vpc::drive_file> file;
    ASSERT_EQ(files().create(names("CUT.DAT"), false, &file), 0);
    ASSERT_EQ(file->write(reinterpret_cast<const uint8_t*>(bytes.data()), 5000), 5000);
    const uint64_t free_with_ten_clusters = files().free_bytes();
    auto& handle = dynamic_cast<fat::volume_file&>(*file);
    handle.seek(1000);
    EXPECT_EQ(file->write(nullptr, 0), 0);
    EXPECT_EQ(files().free_bytes(), free_with_ten_clusters + 8 * 512);   // two clusters kept
    handle.seek(0);
    uint8_t buffer[2000];
    EXPECT_EQ(file->read(buffer, sizeof buffer), 1000);
    // Writing on from the new end, and cutting to nothing.
    EXPECT_EQ(file->write(reinterpret_cast<const uint8_t*>(bytes.data()), 10), 10);
    EXPECT_EQ(file->close(), 0);
    std::string back;
    EXPECT_EQ(get(files(), "CUT.DAT", &back), 0);
    EXPECT_EQ(back, bytes.substr(0, 1000) + bytes.substr(0, 10));

    ASSERT_EQ(files().create(names("EMPTY.DAT"), false, &file), 0);
    ASSERT_EQ(file->write(reinterpret_cast<const uint8_t*>(bytes.data()), 5000), 5000);
    dynamic_cast<fat::volume_file&>(*file).seek(0);
    EXPECT_EQ(file->write(nullptr, 0), 0);
    EXPECT_EQ(file->close(), 0);
    EXPECT_EQ(get(files(), "EMPTY.DAT", &back), 0);
    EXPECT_EQ(back, "");
    file.reset();
    unmount();
    EXPECT_EQ(fat_test::mtools_read(image, "/CUT.DAT"), bytes.substr(0, 1000) + bytes.substr(0, 10));
    mount();
}

TEST_F(fat_files, long_names_are_skipped_on_reading_and_go_with_their_entry)
{
    unmount();
    const fs::path source = folder.write("Long name file.txt", "long one");
    folder.write("Another long name.txt", "long two");
    folder.write("Third long name.txt", "long three");
    for (const char* name : {"Long name file.txt", "Another long name.txt", "Third long name.txt"})
        mtools(image, "mcopy " + fat_test::shell_quoted(folder.path() / name) + " ::/");
    mount();
    std::string back;
    EXPECT_EQ(get(files(), "LONGNA~1.TXT", &back), 0);
    EXPECT_EQ(back, "long one");
    EXPECT_EQ(files().remove(names("LONGNA~1.TXT")), 0);
    EXPECT_EQ(files().rename(names("ANOTHE~1.TXT"), names("SHORT.TXT")), 0);
    ASSERT_EQ(files().make_directory(names("DIR")), 0);
    EXPECT_EQ(files().rename(names("THIRDL~1.TXT"), names("DIR\\MOVED.TXT")), 0);
    unmount();
    EXPECT_EQ(fat_test::mtools_read(image, "/SHORT.TXT"), "long two");
    EXPECT_EQ(fat_test::mtools_read(image, "/DIR/MOVED.TXT"), "long three");
    const std::string listed = fat_test::mtools_list(image, "/");
    EXPECT_EQ(listed.find("Long name"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Another"), std::string::npos) << listed;
    mount();
}

TEST_F(fat_files, an_open_file_is_not_cut_removed_or_renamed)
{
    ASSERT_EQ(put(files(), "OPEN.TXT", "open"), 0);
    std::unique_ptr<vpc::drive_file> reader;
    ASSERT_EQ(files().open_read(names("OPEN.TXT"), &reader), 0);
    std::unique_ptr<vpc::drive_file> other;
    EXPECT_EQ(files().create(names("OPEN.TXT"), false, &other), dos_error_access_denied);
    EXPECT_EQ(files().remove(names("OPEN.TXT")), dos_error_access_denied);
    EXPECT_EQ(files().rename(names("OPEN.TXT"), names("MOVED.TXT")), dos_error_access_denied);
    EXPECT_EQ(reader->write(reinterpret_cast<const uint8_t*>("x"), 1), -dos_error_access_denied);
    uint8_t buffer[8];
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 4);
    // Closed, the handle holds the entry no longer, and does nothing more.
    EXPECT_EQ(reader->close(), 0);
    EXPECT_EQ(reader->read(buffer, sizeof buffer), -dos_error_invalid_handle);
    EXPECT_EQ(reader->close(), dos_error_invalid_handle);
    EXPECT_EQ(files().remove(names("OPEN.TXT")), 0);
}

TEST_F(fat_files, a_write_protected_drive_reads_but_changes_nothing)
{
    ASSERT_EQ(put(files(), "KEPT.TXT", "kept"), 0);
    ASSERT_EQ(files().make_directory(names("DIR")), 0);
    unmount();
    const std::string before = image_bytes();
    const auto check_refusals = [&] {
        ASSERT_TRUE(drive.write_protected);
        std::string back;
        EXPECT_EQ(get(files(), "KEPT.TXT", &back), 0);
        EXPECT_EQ(back, "kept");
        std::unique_ptr<vpc::drive_file> file;
        EXPECT_EQ(files().create(names("NEW.TXT"), false, &file), dos_error_write_protected);
        EXPECT_EQ(files().create(names("KEPT.TXT"), false, &file), dos_error_write_protected);
        EXPECT_EQ(files().create(names("KEPT.TXT"), true, &file), dos_error_file_exists);
        EXPECT_EQ(files().remove(names("KEPT.TXT")), dos_error_write_protected);
        EXPECT_EQ(files().remove(names("NONE.TXT")), dos_error_file_not_found);
        EXPECT_EQ(files().rename(names("KEPT.TXT"), names("DIR\\K.TXT")), dos_error_write_protected);
        EXPECT_EQ(files().make_directory(names("NEWDIR")), dos_error_write_protected);
    };
    fat::mount_options ro;
    ro.read_only = true;
    mount(ro);
    check_refusals();
    unmount();
    // An image its owner may not write mounts write-protected, also for root.
    fs::permissions(image, fs::perms::owner_read | fs::perms::group_read);
    mount();
    check_refusals();
    unmount();
    fs::permissions(image, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(image_bytes(), before);
    EXPECT_FALSE(fs::exists(image.string() + ".journal"));
    mount();
}

TEST_F(fat_files, a_mounted_image_is_locked_against_another_mount)
{
    fat::image_set second(fat_test::fixed_time);
    const fat::mount_result refused = second.mount(image, {});
    ASSERT_FALSE(refused.drive);
    EXPECT_NE(refused.error.find(image.string()), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("locked"), std::string::npos) << refused.error;
    fat::mount_options ro;
    ro.read_only = true;
    EXPECT_FALSE(second.mount(image, ro).drive);
    unmount();
    // Two write-protected mounts share the image; a writer waits for both to end.
    mount(ro);
    const fat::mount_result shared = second.mount(image, ro);
    EXPECT_TRUE(shared.drive) << shared.error;
    fat::image_set third(fat_test::fixed_time);
    EXPECT_FALSE(third.mount(image, {}).drive);
    // Two drives of one run on the same volume share it; they must agree on ro.
    const fat::mount_result twice = images->mount(image, ro);
    ASSERT_TRUE(twice.drive) << twice.error;
    EXPECT_EQ(twice.drive->files, drive.files);
    const fat::mount_result writable = images->mount(image, {});
    ASSERT_FALSE(writable.drive);
    EXPECT_NE(writable.error.find("already mounted"), std::string::npos) << writable.error;
}

}  // namespace
