// DOS files: handles, binary transfers, read-only rules, the free space budget, delete and
// rename.
#include <atomic>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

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

TEST_F(files, create_new_never_opens_a_taken_name)
{
    c_root.write("Taken.TXT", "the user's");
    c_root.make_dir("DIR");
    start();
    EXPECT_EQ(pc->create_new("C:\\TAKEN.TXT"), -0x50);
    EXPECT_EQ(pc->create_new("C:\\DIR"), -0x50);
    EXPECT_EQ(pc->create_new("C:\\NOPE\\NEW.TXT"), -3);
    EXPECT_EQ(pc->create_new("B:\\NEW.TXT"), -3);

    const int16_t handle = pc->create_new("C:\\dir\\new.txt");
    ASSERT_GE(handle, 5);
    EXPECT_EQ(write(handle, "fresh"), 5);
    EXPECT_EQ(pc->close(handle), 0);
    EXPECT_EQ(pc->close(handle), 6);   // no longer a handle
    EXPECT_EQ(test::read_file(c_root.path() / "DIR/NEW.TXT"), "fresh");
    EXPECT_EQ(test::read_file(c_root.path() / "Taken.TXT"), "the user's");
}

TEST_F(files, attributes_tell_folders_and_files_that_cannot_change)
{
    c_root.write("RW.TXT", "rw");
    chmod(c_root.write("RO.TXT", "ro").c_str(), 0444);
    c_root.make_dir("DIR");
    start();
    struct attribute_case {
        const char* path;
        uint16_t error;
        uint8_t attributes;
    };
    const attribute_case cases[] = {
        {"C:\\rw.txt", 0, 0},        {"C:\\RO.TXT", 0, 0x01},
        {"C:\\DIR", 0, 0x10},        {"C:\\", 0, 0x10},
        {"C:\\MISSING", 2, 0xEE},    {"C:\\NOPE\\X", 3, 0xEE},
        {"C:\\..\\X", 3, 0xEE},    {"B:\\X", 3, 0xEE},
    };
    for (const auto& c : cases) {
        uint8_t attributes = 0xEE;
        EXPECT_EQ(pc->get_attributes(c.path, &attributes), c.error) << c.path;
        EXPECT_EQ(attributes, c.attributes) << c.path;
    }
}

// A link of either kind, in the place of a file: what each service does with it, and that the
// file it leads to never changes.
struct link_case {
    const char* what;
    void (*make)(const test::temp_dir& c, const test::temp_dir& outside);
    const char* readable;   // what reading through it gives, or nullptr
    fs::path target;        // below c or outside: the file it leads to
    bool outside;
};

void PrintTo(const link_case& c, std::ostream* out) { *out << c.what; }

class links : public files, public ::testing::WithParamInterface<link_case> {
protected:
    test::temp_dir outside;
};

TEST_P(links, are_read_through_inside_the_drive_and_never_changed)
{
    const link_case& c = GetParam();
    c.make(c_root, outside);
    c_root.write("OTHER.TXT", "other");
    const fs::path target = (c.outside ? outside.path() : c_root.path()) / c.target;
    const std::string target_bytes = test::read_file(target);
    start();

    const int16_t reading = pc->open_read("C:\\LINK.TXT");
    if (c.readable) {
        ASSERT_GE(reading, 5);
        uint8_t buffer[32];
        const int16_t got = pc->read(reading, buffer, sizeof buffer);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), std::max<int16_t>(got, 0)), c.readable);
        pc->close(reading);
    } else {
        EXPECT_EQ(reading, -1);
    }
    uint8_t attributes = 0;
    EXPECT_EQ(pc->get_attributes("C:\\LINK.TXT", &attributes), 0);
    EXPECT_EQ(attributes & 0x01, 0x01) << "a link is read-only to DOS";

    EXPECT_EQ(pc->create("C:\\LINK.TXT"), -1);
    EXPECT_EQ(pc->create_new("C:\\LINK.TXT"), -0x50);
    EXPECT_EQ(pc->remove("C:\\LINK.TXT"), 5);
    EXPECT_EQ(pc->rename("C:\\LINK.TXT", "C:\\MOVED.TXT"), 5);
    EXPECT_EQ(pc->rename("C:\\OTHER.TXT", "C:\\LINK.TXT"), 5);

    EXPECT_EQ(test::read_file(target), target_bytes);
    EXPECT_EQ(test::read_file(c_root.path() / "OTHER.TXT"), "other");
    EXPECT_FALSE(fs::exists(c_root.path() / "MOVED.TXT"));
}

const link_case link_cases[] = {
    {"SymbolicInside",
     [](const test::temp_dir& c, const test::temp_dir&) {
         c.write("NOTES.TXT", "notes");
         fs::create_symlink("NOTES.TXT", c.path() / "LINK.TXT");
     },
     "notes", "NOTES.TXT", false},
    {"SymbolicOutside",
     [](const test::temp_dir& c, const test::temp_dir& o) {
         fs::create_symlink(o.write("SECRET.TXT", "secret"), c.path() / "LINK.TXT");
     },
     nullptr, "SECRET.TXT", true},
    {"HardInside",
     [](const test::temp_dir& c, const test::temp_dir&) {
         fs::create_hard_link(c.write("DOCS/THESIS.DOC", "thesis"), c.path() / "LINK.TXT");
     },
     "thesis", "DOCS/THESIS.DOC", false},
};

INSTANTIATE_TEST_SUITE_P(table, links, ::testing::ValuesIn(link_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// Two virtual PCs that write one folder: the second waits until the first is gone, and says so.
TEST_F(files, a_second_writer_of_a_folder_waits_for_the_first)
{
    start();
    const int16_t first = pc->create_new("C:\\FIRST.TXT");
    ASSERT_GE(first, 5);
    ASSERT_EQ(pc->close(first), 0);

    struct noting : test::queued_keys {
        std::atomic<int> notices{0};
        void notice(vpc::virtual_pc&, const std::string&) override { ++notices; }
    } other_front;
    vpc::virtual_pc other(machine, other_front);
    std::atomic<bool> created{false};
    std::thread second([&] {
        const int16_t handle = other.create_new("C:\\SECOND.TXT");
        created = handle >= 0;
        other.close(handle);
    });
    while (other_front.notices == 0 && !created)
        std::this_thread::yield();
    EXPECT_FALSE(created) << "the second run wrote while the first held the folder";
    pc.reset();
    second.join();
    EXPECT_TRUE(created);
    EXPECT_EQ(other_front.notices, 1);
}

}  // namespace
