// DOS files: handles, binary transfers, read-only rules, the free space budget, delete and
// rename.
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "tests/vpc/fixture.h"

namespace {

using test::queued_keys;
namespace fs = std::filesystem;

class files : public ::testing::Test {
protected:
    test::temp_dir c_root, a_root;
    queued_keys front;
    vpc::machine_config machine = test::bare_machine();
    std::unique_ptr<vpc::virtual_pc> pc;

    void SetUp() override
    {
        machine.drives[0] = test::folder_drive(a_root.path());
        machine.drives[2] = test::folder_drive(c_root.path());
        machine.current_drive = 'C';
    }
    vpc::virtual_pc& start()
    {
        pc = std::make_unique<vpc::virtual_pc>(machine, front);
        return *pc;
    }
    int16_t write(int16_t handle, const std::string& bytes)
    {
        return pc->write(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<uint16_t>(bytes.size()));
    }
    // Creates the file, writes the bytes and closes it; gives the count written.
    int16_t put(const char* path, const std::string& bytes)
    {
        const int16_t handle = pc->create(path);
        if (handle < 0)
            return -1;
        const int16_t written = write(handle, bytes);
        pc->close(handle);
        return written;
    }
};

TEST_F(files, data_goes_through_unchanged)
{
    start();
    const std::string bytes("line\r\nend\x1A\0\xFF", 12);
    EXPECT_EQ(put("C:\\BIN.DAT", bytes), 12);
    EXPECT_EQ(test::read_file(c_root.path() / "BIN.DAT"), bytes);

    const int16_t handle = pc->open_read("C:\\BIN.DAT");
    ASSERT_GE(handle, 5);
    uint8_t buffer[32];
    EXPECT_EQ(pc->read(handle, buffer, 5), 5);
    EXPECT_EQ(pc->read(handle, buffer, sizeof buffer), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 7), bytes.substr(5));
    EXPECT_EQ(pc->read(handle, buffer, sizeof buffer), 0);
    EXPECT_EQ(pc->write(handle, buffer, 1), -1);   // opened for reading
    pc->close(handle);
}

TEST_F(files, create_truncates_an_existing_file)
{
    c_root.write("OLD.COM", std::string(300, 'o'));
    start();
    EXPECT_EQ(put("C:\\old.com", "new"), 3);
    EXPECT_EQ(test::read_file(c_root.path() / "OLD.COM"), "new");
    EXPECT_FALSE(fs::exists(c_root.path() / "old.com"));
}

TEST_F(files, handles_are_dos_handles_and_bad_ones_fail_safely)
{
    c_root.write("F.TXT", "f");
    start();
    std::vector<int16_t> open;
    for (int16_t handle; (handle = pc->open_read("F.TXT")) >= 0;)
        open.push_back(handle);
    ASSERT_EQ(open.size(), 15u);
    EXPECT_EQ(open.front(), 5);
    EXPECT_EQ(open.back(), 19);
    EXPECT_LT(pc->create("NEW.TXT"), 0);
    pc->close(open[3]);
    EXPECT_EQ(pc->open_read("F.TXT"), open[3]);

    uint8_t buffer[4] = {};
    for (const int16_t bad : {-1, 0, 3, 4, 20, 300}) {
        EXPECT_EQ(pc->read(bad, buffer, 4), -1) << bad;
        EXPECT_EQ(pc->write(bad, buffer, 4), -1) << bad;
        pc->close(bad);
    }
    pc->close(open[0]);
    pc->close(open[0]);
    EXPECT_EQ(pc->read(open[0], buffer, 4), -1);
}

TEST_F(files, handle_1_is_the_console)
{
    start();
    EXPECT_EQ(write(1, "ok"), 2);
    EXPECT_EQ(pc->at(0, 0).ch, 'o');
    EXPECT_EQ(pc->cursor_column(), 2);
}

TEST_F(files, the_virtual_pc_closes_what_the_program_left_open)
{
    c_root.write("F.TXT", "f");
    const auto open_descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = open_descriptors();
    start();
    ASSERT_GE(pc->open_read("F.TXT"), 0);
    ASSERT_GE(pc->create("G.TXT"), 0);
    EXPECT_GT(open_descriptors(), before + 1);
    pc.reset();
    EXPECT_EQ(open_descriptors(), before);
}

// Running as root must not let the program past DOS's read-only rules.
TEST_F(files, read_only_drives_files_and_folders_refuse_changes)
{
    c_root.write("RO.TXT", "keep");
    fs::permissions(c_root.path() / "RO.TXT", fs::perms::owner_write | fs::perms::group_write |
                                                  fs::perms::others_write, fs::perm_options::remove);
    c_root.write("LOCKED/IN.TXT", "in");
    fs::permissions(c_root.path() / "LOCKED", fs::perms::owner_write | fs::perms::group_write |
                                                  fs::perms::others_write, fs::perm_options::remove);
    a_root.write("A.TXT", "a");
    machine.drives[0]->read_only = true;
    start();

    EXPECT_LT(pc->create("C:\\RO.TXT"), 0);
    EXPECT_EQ(pc->remove("C:\\RO.TXT"), 5);
    EXPECT_EQ(pc->rename("C:\\RO.TXT", "C:\\RW.TXT"), 5);
    EXPECT_EQ(test::read_file(c_root.path() / "RO.TXT"), "keep");
    EXPECT_NE(pc->open_read("C:\\RO.TXT"), -1);

    EXPECT_LT(pc->create("C:\\LOCKED\\NEW.TXT"), 0);
    EXPECT_EQ(pc->remove("C:\\LOCKED\\IN.TXT"), 5);
    EXPECT_EQ(pc->rename("C:\\LOCKED\\IN.TXT", "C:\\LOCKED\\OUT.TXT"), 5);
    EXPECT_EQ(pc->rename("C:\\LOCKED\\IN.TXT", "C:\\OUT.TXT"), 5);
    EXPECT_EQ(pc->rename("C:\\RO.TXT", "C:\\LOCKED\\RO.TXT"), 5);
    EXPECT_FALSE(fs::exists(c_root.path() / "LOCKED" / "NEW.TXT"));

    EXPECT_LT(pc->create("A:\\A.TXT"), 0);
    EXPECT_LT(pc->create("A:\\NEW.TXT"), 0);
    EXPECT_EQ(pc->remove("A:\\A.TXT"), 5);
    EXPECT_EQ(pc->rename("A:\\A.TXT", "A:\\B.TXT"), 5);
    EXPECT_EQ(test::read_file(a_root.path() / "A.TXT"), "a");
    EXPECT_FALSE(fs::exists(a_root.path() / "NEW.TXT"));
    EXPECT_NE(pc->open_read("A:\\A.TXT"), -1);
}

TEST_F(files, free_bytes_bound_what_the_files_grow_to)
{
    machine.drives[2]->free_bytes = 100;
    c_root.write("BIG.DAT", std::string(50, 'b'));
    start();

    const int16_t handle = pc->create("C:\\ONE.DAT");
    EXPECT_EQ(write(handle, std::string(60, '1')), 60);
    EXPECT_EQ(write(handle, std::string(60, '1')), 40);   // a full disk
    EXPECT_EQ(write(handle, "x"), 0);
    pc->close(handle);
    EXPECT_EQ(fs::file_size(c_root.path() / "ONE.DAT"), 100u);

    EXPECT_EQ(put("C:\\ONE.DAT", std::string(150, '2')), 100);   // truncating gave 100 back
    EXPECT_EQ(put("C:\\BIG.DAT", std::string(60, '3')), 50);     // and so did BIG.DAT's 50
    EXPECT_EQ(pc->remove("C:\\ONE.DAT"), 0);
    EXPECT_EQ(put("C:\\TWO.DAT", std::string(101, '4')), 100);

    EXPECT_EQ(put("A:\\NOLIMIT.DAT", std::string(5000, '5')), 5000);   // A: has no bound
}

TEST_F(files, delete_and_rename_answer_with_dos_error_codes)
{
    c_root.write("OLD.TXT", "old");
    c_root.write("TAKEN.TXT", "taken");
    c_root.make_dir("DIR");
    a_root.write("A.TXT", "a");
    start();

    struct code_case {
        const char* what;
        uint16_t code;
        uint16_t expected;
    };
    const code_case cases[] = {
        {"delete missing", pc->remove("C:\\MISSING.TXT"), 2},
        {"delete in missing folder", pc->remove("C:\\NOPE\\X.TXT"), 3},
        {"delete folder", pc->remove("C:\\DIR"), 5},
        {"delete unmapped", pc->remove("B:\\X.TXT"), 3},
        {"rename missing", pc->rename("C:\\MISSING.TXT", "C:\\NEW.TXT"), 2},
        {"rename onto existing", pc->rename("C:\\OLD.TXT", "C:\\taken.txt"), 5},
        {"rename across drives", pc->rename("C:\\OLD.TXT", "A:\\NEW.TXT"), 0x11},
        {"rename into missing folder", pc->rename("C:\\OLD.TXT", "C:\\NOPE\\NEW.TXT"), 3},
        {"rename", pc->rename("old.txt", "dir\\new.txt"), 0},
        {"delete", pc->remove("A:\\a.txt"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, c.expected) << c.what;

    EXPECT_FALSE(fs::exists(c_root.path() / "OLD.TXT"));
    EXPECT_EQ(test::read_file(c_root.path() / "DIR/NEW.TXT"), "old");
    EXPECT_EQ(test::read_file(c_root.path() / "TAKEN.TXT"), "taken");
    EXPECT_FALSE(fs::exists(a_root.path() / "A.TXT"));
}

}  // namespace
