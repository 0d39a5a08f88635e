// DOS paths on host folders: drives, separators, case, "." and "..", and symbolic links.
#include <filesystem>
#include <string>

#include "tests/vpc/fixture.h"

namespace {

using test::queued_keys;

// What open_read finds at a path: the file's bytes, or nothing.
std::string contents(vpc::virtual_pc& pc, const char* path)
{
    const int16_t handle = pc.open_read(path);
    if (handle < 0)
        return "<none>";
    char buffer[64];
    const int16_t got = pc.read(handle, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
    pc.close(handle);
    return got < 0 ? "<read failed>" : std::string(buffer, got);
}

class paths : public ::testing::Test {
protected:
    test::temp_dir c_root, a_root, outside;
    queued_keys front;
    std::unique_ptr<vpc::virtual_pc> pc;

    void SetUp() override
    {
        c_root.write("Readme.TXT", "readme");
        c_root.write("DATA.BIN", "upper");
        c_root.write("Data.bin", "mixed");
        c_root.write("Sub/Inner.txt", "inner");
        c_root.write("UNREAD.TXT", "hidden");
        std::filesystem::permissions(c_root.path() / "UNREAD.TXT", std::filesystem::perms::none);
        a_root.write("a.txt", "a");
        outside.write("secret.txt", "secret");
        std::filesystem::create_directory_symlink(c_root.path() / "Sub", c_root.path() / "link_in");
        std::filesystem::create_directory_symlink(outside.path(), c_root.path() / "link_out");
        std::filesystem::create_symlink(outside.path() / "secret.txt", c_root.path() / "file_out");
        std::filesystem::create_symlink(outside.path() / "escape", c_root.path() / "Sub/dangling");

        auto machine = test::bare_machine();
        machine.drives[0] = test::folder_drive(a_root.path());
        machine.drives[2] = test::folder_drive(c_root.path());
        vpc::drive_config image_only;
        image_only.image = c_root.path() / "DATA.BIN";
        machine.drives[3] = image_only;
        machine.current_drive = 'C';
        pc = std::make_unique<vpc::virtual_pc>(machine, front);
    }
};

TEST_F(paths, lead_to_files_inside_the_drive_only)
{
    struct path_case {
        const char* path;
        const char* found;
    };
    const path_case cases[] = {
        {"C:\\Readme.TXT", "readme"},
        {"c:/readme.txt", "readme"},
        {"README.TXT", "readme"},               // the current drive
        {"\\README.TXT", "readme"},
        {"C:README.TXT", "readme"},             // the drive's current folder, its root
        {"C:\\\\SUB//inner.TXT", "inner"},      // repeated and mixed separators
        {"C:\\SUB\\.\\..\\README.TXT", "readme"},
        {"C:\\LINK_IN\\INNER.TXT", "inner"},    // a link that stays inside
        {"C:\\Data.bin", "mixed"},              // the exact name wins
        {"C:\\DATA.BIN", "upper"},
        {"C:\\data.bin", "upper"},              // else the first in byte order
        {"A:\\A.TXT", "a"},
        {"a:a.txt", "a"},
        {"C:\\..\\README.TXT", "<none>"},       // no way above the root
        {"C:\\SUB\\..\\..\\README.TXT", "<none>"},
        {"C:\\LINK_OUT\\SECRET.TXT", "<none>"}, // links that lead outside
        {"C:\\FILE_OUT", "<none>"},
        {"C:\\SUB\\DANGLING", "<none>"},
        {"B:\\A.TXT", "<none>"},                // not mapped
        {"D:\\DATA.BIN", "<none>"},             // an image, no folder
        {"C:\\SUB", "<none>"},                  // a folder is not a file
        {"C:\\", "<none>"},
        {"C:\\MISSING.TXT", "<none>"},
        {"C:\\UNREAD.TXT", "<none>"},         // no read permission, even for root
        {"C:\\NOPE\\INNER.TXT", "<none>"},
        {"C:\\README.TXT\\X", "<none>"},
        {"C:\\SU?\\INNER.TXT", "<none>"},
        {"C:\\READ*.TXT", "<none>"},
        {"1:\\README.TXT", "<none>"},
        {"", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contents(*pc, c.path), c.found) << c.path;
}

TEST_F(paths, follow_the_current_drive)
{
    pc->select_drive(0);
    EXPECT_EQ(contents(*pc, "A.TXT"), "a");
    EXPECT_EQ(contents(*pc, "README.TXT"), "<none>");
}

TEST_F(paths, never_create_through_a_link_that_leads_outside)
{
    EXPECT_LT(pc->create("C:\\LINK_OUT\\NEW.TXT"), 0);
    EXPECT_LT(pc->create("C:\\FILE_OUT"), 0);
    EXPECT_LT(pc->create("C:\\SUB\\DANGLING"), 0);
    EXPECT_NE(pc->remove("C:\\FILE_OUT"), 0);
    EXPECT_NE(pc->rename("C:\\README.TXT", "C:\\LINK_OUT\\STOLEN.TXT"), 0);
    EXPECT_EQ(test::read_file(outside.path() / "secret.txt"), "secret");
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "NEW.TXT"));
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "STOLEN.TXT"));
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "escape"));
}

TEST_F(paths, created_names_are_upper_case_and_must_be_dos_names)
{
    const int16_t handle = pc->create("c:\\sub\\new file.txt");
    ASSERT_GE(handle, 5);
    pc->close(handle);
    EXPECT_TRUE(std::filesystem::exists(c_root.path() / "Sub" / "NEW FILE.TXT"));
    for (const char* bad : {"C:\\A|B", "C:\\A\"B", "C:\\A<B", "C:\\A\x01" "B", "C:\\SUB\\",
                            "C:\\A:B"})
        EXPECT_LT(pc->create(bad), 0) << bad;
}

}  // namespace
