// Whole runs of the command on drives in FAT disk images, made at test time with mkfs.fat,
// mtools and sfdisk; what the run leaves is read back by fsck.fat and mtools.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>

#include "host/cli/command_line.h"
#include "host/fat/mount.h"
#include "host/fat/raw_file.h"
#include "installer/sequence.h"
#include "tests/fat/fat_fixture.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t sector = 512;
constexpr uint8_t at_class = 0x01;
// Every proposal taken, but the boot sector replaced with that of the drive letter typed,
// and the source, destination and directory answers as given.
std::string keys_with_boot_sector_of(char drive, const std::string& source = "",
                                     const std::string& destination = "",
                                     const std::string& directory = "")
{
    return " " + source + "<Enter>" + destination + "<Enter>YNY" + drive + " " + directory +
           "<Enter>  ";
}
const std::string default_keys = " <Enter><Enter>YNN<Enter>  ";

struct command_result {
    int code;
    std::string err;
};

command_result run(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = cli::run(args, out, err, run_installer);
    return {code, err.str()};
}

std::size_t after_marker(const std::string& image, std::string_view marker)
{
    return image.find(std::string(marker) + '\0') + marker.size() + 1;
}

// The sample as a run that takes every proposal configures it on the AT: class byte 01, no
// explicit drives; its boot slot from boot_sector when one is given.
std::string configured_sample(const std::string& boot_sector = {})
{
    std::string copy = test::sample_image();
    const std::size_t block = after_marker(copy, "DISK$INSTALL");
    copy[block] = static_cast<char>(at_class);
    copy.replace(block + 1, 64, std::string(64, '\xFF'));
    if (!boot_sector.empty())
        copy.replace(after_marker(copy, "BOOT$SECTOR"), sector, boot_sector);
    return copy;
}

class fat_drive_runs : public ::testing::Test {
protected:
    test::temp_dir folder;

    void SetUp() override
    {
        if (const std::string tool = fat_test::missing_tool(); !tool.empty())
            GTEST_SKIP() << tool << " is not installed";
    }
    fs::path diskette_with_sample()
    {
        const fs::path sample = folder.write("sample.com", test::sample_image());
        return fat_test::make_image(folder, "floppy.img",
                                    "mkfs.fat -C -n FLOPPY {} 1440 >/dev/null && mcopy -i {} " +
                                        fat_test::shell_quoted(sample) + " ::DISKMILL.COM");
    }
    void expect_no_journal(const fs::path& image)
    {
        EXPECT_FALSE(fs::exists(image.string() + ".journal"));
    }
};

TEST_F(fat_drive_runs, source_destination_and_boot_sector_on_one_diskette)
{
    const fs::path image = diskette_with_sample();
    ASSERT_FALSE(image.empty());
    const std::string boot_sector = test::read_file(image).substr(0, sector);
    fat_test::shell("mmd -i " + fat_test::shell_quoted(image) + " ::DOS");

    // A: and C: are one diskette: the copy replaces the file it was read from, in a folder.
    const command_result r = run({"--machine", "at", "--drive", "A=" + image.string(), "--drive",
                                  "C=" + image.string(), "--keys",
                                  keys_with_boot_sector_of('a', "", "", "DOS")});
    ASSERT_EQ(r.code, 0) << r.err;
    // The outcome line names the copy inside its image (by the path the program gave, relative
    // to C:'s current folder), and the diskette's boot sector.
    EXPECT_EQ(r.err, "diskmill-setup: wrote C:DOS\\DISKMILL.COM inside " + image.string() +
                         ": machine class 0x01, no drive entries, the boot sector of A: (" +
                         image.string() + ")\n");
    EXPECT_EQ(fat_test::fsck_problems(image), "");
    EXPECT_EQ(fat_test::mtools_read(image, "/DOS/DISKMILL.COM"), configured_sample(boot_sector));
    EXPECT_EQ(fat_test::mtools_read(image, "/DISKMILL.COM"), test::sample_image());
    expect_no_journal(image);

    // Then in place, over the source, with the default answers.
    ASSERT_EQ(run({"--machine", "at", "--drive", "A=" + image.string(), "--drive",
                   "C=" + image.string(), "--keys", default_keys})
                  .code,
              0);
    EXPECT_EQ(fat_test::fsck_problems(image), "");
    EXPECT_EQ(fat_test::mtools_read(image, "/DISKMILL.COM"), configured_sample());
    EXPECT_EQ(fat_test::mtools_list(image, "/"), "::/DOS/\n::/DISKMILL.COM\n");
    expect_no_journal(image);
}

TEST_F(fat_drive_runs, c_and_d_are_two_partitions_of_one_hard_disk)
{
    constexpr uint64_t c_start = 2048, c_sectors = 32768;
    constexpr uint64_t d_start = 34816, d_sectors = 40960;
    const fs::path sample = folder.write("sample.com", test::sample_image());
    const fs::path image = fat_test::make_image(
        folder, "hd.img",
        "truncate -s 40M {} && printf 'start=2048,size=32768,type=6\\nstart=34816,size=40960,type=6\\n' "
        "| sfdisk -q {} && mkfs.fat -F 16 --offset=2048 {} 16384 >/dev/null && "
        "mkfs.fat -F 16 -n PART2 --offset=34816 {} 20480 >/dev/null && "
        "mcopy -i {}@@1048576 " + fat_test::shell_quoted(sample) + " ::DISKMILL.COM");
    ASSERT_FALSE(image.empty());
    const std::string disk = test::read_file(image);
    const std::string d_boot_sector = disk.substr(d_start * sector, sector);
    ASSERT_NE(d_boot_sector, disk.substr(0, sector));

    // Source C:, destination D:, the boot sector of D: (its partition's, not the MBR).
    const command_result r =
        run({"--machine", "at", "--drive", "C=" + image.string(), "--drive",
             "D=" + image.string() + ",part=2", "--keys", keys_with_boot_sector_of('d', "C:", "D:")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fat_test::fsck_problems(image, c_start * sector, c_sectors * sector), "");
    EXPECT_EQ(fat_test::fsck_problems(image, d_start * sector, d_sectors * sector), "");
    EXPECT_EQ(fat_test::mtools_read(image, "/DISKMILL.COM", d_start * sector),
              configured_sample(d_boot_sector));
    EXPECT_EQ(fat_test::mtools_read(image, "/DISKMILL.COM", c_start * sector), test::sample_image());
    const std::string after = test::read_file(image);
    EXPECT_EQ(after.substr(0, sector), disk.substr(0, sector));
    expect_no_journal(image);
}

// A write-protected image: the run reads the source from it and fails to write the copy,
// leaving the image as it was.
struct protection_case {
    std::string name;
    std::string option;   // appended to the drive
    bool owner_read_only;
};

void PrintTo(const protection_case& c, std::ostream* out) { *out << c.name; }

class write_protected_image : public fat_drive_runs,
                              public ::testing::WithParamInterface<protection_case> {};

TEST_P(write_protected_image, refuses_the_copy_and_stays_as_it_was)
{
    const fs::path image = diskette_with_sample();
    ASSERT_FALSE(image.empty());
    if (GetParam().owner_read_only)
        fs::permissions(image, fs::perms::owner_read | fs::perms::group_read);
    const std::string before = test::read_file(image);
    const std::string drive = image.string() + GetParam().option;
    const command_result r = run({"--machine", "at", "--drive", "A=" + drive, "--drive",
                                  "C=" + drive, "--keys", " <Enter><Enter>YNN<Enter>N"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(test::read_file(image), before);
    expect_no_journal(image);
}

INSTANTIATE_TEST_SUITE_P(table, write_protected_image,
                         ::testing::Values(protection_case{"ro_option", ",ro", false},
                                           protection_case{"file_without_write_permission", "", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(fat_drive_runs, an_image_another_program_holds_is_refused_before_the_run)
{
    const fs::path image = diskette_with_sample();
    ASSERT_FALSE(image.empty());
    const int holder = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const command_result r =
        run({"--machine", "at", "--drive", "A=" + image.string(), "--keys", default_keys});
    ::close(holder);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("drive A: " + image.string() + ": in use by another program"),
              std::string::npos)
        << r.err;
}

// Images the drive table cannot take: each refused before anything runs, naming the drive,
// the image and what is wrong.
struct refusal_case {
    std::string name;
    std::string make;     // shell command making {}
    std::string option;
    std::string message;
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

class refused_image : public fat_drive_runs, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(refused_image, ends_with_code_2_and_names_the_problem)
{
    const fs::path image = fat_test::make_image(folder, "disk.img", GetParam().make);
    ASSERT_FALSE(image.empty());
    const command_result r = run({"--machine", "at", "--drive", "A=" + image.string() + GetParam().option,
                                  "--keys", default_keys});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "diskmill-setup: drive A: " + image.string() + ": " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    table, refused_image,
    ::testing::Values(
        refusal_case{"qcow2", "printf 'QFI\\373\\0\\0\\0\\3' >{} && truncate -s 64K {}", "",
                     "a qcow2 file (a container format), not a raw disk image; convert it to a raw image first"},
        refusal_case{"vhd_footer", "truncate -s 1M {} && printf conectix | dd of={} bs=1 seek=1048064 conv=notrunc status=none", "",
                     "a VHD file (a container format), not a raw disk image; convert it to a raw image first"},
        refusal_case{"partition_of_a_diskette", "mkfs.fat -C {} 1440 >/dev/null", ",part=1",
                     "no partition table, so no partition 1"},
        refusal_case{"partition_past_the_table",
                     "truncate -s 8M {} && echo 'start=2048,type=6' | sfdisk -q {} && "
                     "mkfs.fat --offset=2048 {} 3072 >/dev/null",
                     ",part=2", "no partition 2 (the image has 1 DOS partition)"},
        refusal_case{"partition_without_fat",
                     "truncate -s 8M {} && echo 'start=2048,type=6' | sfdisk -q {}", ",part=1",
                     "partition 1 is not a FAT volume: it holds no FAT file system"}),
    [](const auto& info) { return info.param.name; });

// A raw image without a file system is a drive for sector reads, as before: the boot sector
// comes from it, and the drive has no files.
TEST_F(fat_drive_runs, a_raw_image_gives_its_sectors_only)
{
    std::string raw(4 * sector, '\0');
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i * 7 + 3);
    const fs::path image = folder.write("raw.img", raw);
    const fs::path a = folder.write("a/DISKMILL.COM", test::sample_image()).parent_path();
    const fs::path c = folder.make_dir("c");
    const command_result r = run({"--machine", "at", "--drive", "A=" + a.string(), "--drive",
                                  "B=" + image.string(), "--drive", "C=" + c.string(), "--keys",
                                  keys_with_boot_sector_of('b')});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::read_file(c / "DISKMILL.COM"), configured_sample(raw.substr(0, sector)));
    EXPECT_EQ(test::read_file(image), raw);
    // The same image as the source has no file to give: the run cannot load one.
    const command_result none = run({"--machine", "at", "--drive", "A=" + image.string(),
                                     "--drive", "C=" + c.string(), "--keys", default_keys});
    EXPECT_EQ(none.code, 1) << none.err;
    EXPECT_EQ(test::read_file(image), raw);
}

// I/O errors of an image reach the program as DOS errors: a source whose data cannot be read,
// and a destination whose writes fail, on images held in memory.
class failing_image : public fat::raw_file {
public:
    failing_image(std::vector<uint8_t> bytes, uint64_t reads_fail_from, bool writes_fail)
        : bytes_(std::move(bytes)), reads_fail_from_(reads_fail_from), writes_fail_(writes_fail)
    {
    }
    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) override
    {
        return offset + count <= reads_fail_from_ && bytes_.read_at(offset, bytes, count);
    }
    bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) override
    {
        return !writes_fail_ && bytes_.write_at(offset, bytes, count);
    }
    bool sync() override { return !writes_fail_; }
    bool truncate(uint64_t size) override { return !writes_fail_ && bytes_.truncate(size); }
    const std::vector<uint8_t>& bytes() const { return bytes_.bytes(); }

private:
    fat::memory_file bytes_;
    uint64_t reads_fail_from_;
    bool writes_fail_;
};

TEST_F(fat_drive_runs, io_errors_of_an_image_reach_the_program_as_dos_errors)
{
    const fs::path floppy = diskette_with_sample();
    ASSERT_FALSE(floppy.empty());
    const std::string made = test::read_file(floppy);
    const std::vector<uint8_t> image(made.begin(), made.end());
    constexpr uint64_t data_area = 33 * sector;   // of a 1.44M diskette: boot, FATs, root

    // The source's data cannot be read: the run says so and writes nothing.
    {
        auto source = std::make_shared<failing_image>(image, data_area, false);
        auto blank = std::make_shared<failing_image>(image, ~uint64_t{0}, false);
        vpc::machine_config machine = test::builtin_machine("at");
        machine.drives[0] = vpc::drive_config{};
        machine.drives[0]->held_image = fat::memory_image("source.img", source);
        machine.drives[2] = vpc::drive_config{};
        machine.drives[2]->held_image = fat::memory_image("dest.img", blank);
        const test::run_outcome run = test::run_scripted(machine, default_keys);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.screen_log.find("has been a read error"), std::string::npos);
        EXPECT_EQ(blank->bytes(), image);
    }
    // The destination's writes fail: no success is reported, and the image is as it was.
    {
        auto source = std::make_shared<failing_image>(image, ~uint64_t{0}, false);
        auto broken = std::make_shared<failing_image>(image, ~uint64_t{0}, true);
        vpc::machine_config machine = test::builtin_machine("at");
        machine.drives[0] = vpc::drive_config{};
        machine.drives[0]->held_image = fat::memory_image("source.img", source);
        machine.drives[2] = vpc::drive_config{};
        machine.drives[2]->held_image = fat::memory_image("dest.img", broken);
        const test::run_outcome run = test::run_scripted(machine, " <Enter><Enter>YNN<Enter>N");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.screen_log.find("Copied to"), std::string::npos);
        EXPECT_NE(run.screen_log.find("could not be created"), std::string::npos);
        EXPECT_EQ(broken->bytes(), image);
    }
}

}  // namespace
