// The page's file: replaced whole, with the permissions a new file of the user gets, and on
// a failure the old state is kept and no temporary file is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/durable_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(durable_file, replaces_the_old_file_whole_with_the_users_permissions)
{
    test::temp_dir dir;
    const fs::path page = dir.write("page.html", "the old page, longer than the new one");
    const mode_t mask = ::umask(027);
    screen_log::write_file_durably(page.string(), "new");
    ::umask(mask);

    EXPECT_EQ(test::read_file(page), "new");
    EXPECT_EQ(fs::status(page).permissions(), fs::perms(0640));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"page.html"});
}

TEST(durable_file, a_failure_names_the_file_and_leaves_the_folder_as_it_was)
{
    test::temp_dir dir;
    dir.make_dir("page.html");
    dir.write("page.html/inside", "kept");
    const std::string cases[] = {(dir.path() / "page.html").string(), (dir.path() / "missing/page.html").string()};
    for (const std::string& path : cases) {
        try {
            screen_log::write_file_durably(path, "new");
            ADD_FAILURE() << path << " written";
        } catch (const screen_log::write_error& error) {
            EXPECT_NE(std::string(error.what()).find(path + ": cannot be written"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"page.html"});
    EXPECT_EQ(test::read_file(dir.path() / "page.html/inside"), "kept");
}

}  // namespace
