// The paths the formatter is read from and installed to.
#include <gtest/gtest.h>

#include <string>

#include "image/image.h"
#include "image/install.h"

namespace {

struct source_case {
    const char* source;
    const char* path;
};

TEST(source_path, backslash_only_where_the_source_does_not_end_a_folder_or_drive)
{
    const source_case cases[] = {
        {"A:", "A:DISKMILL.COM"},
        {"A:\\", "A:\\DISKMILL.COM"},
        {"B:\\FMT", "B:\\FMT\\DISKMILL.COM"},
        {"DISKS", "DISKS\\DISKMILL.COM"},
        {"b:\\diskmill", "b:\\diskmill\\DISKMILL.COM"},
    };
    for (const auto& c : cases) {
        char path[path_field_size];
        form_source_path(path, c.source);
        EXPECT_STREQ(path, c.path) << c.source;
    }
}

TEST(source_path, longest_source_fits)
{
    const std::string source(31, 'X');
    char path[path_field_size + 8];
    std::fill(std::begin(path), std::end(path), '#');
    form_source_path(path, source.c_str());
    EXPECT_EQ(std::string(path), source + "\\DISKMILL.COM");
    EXPECT_EQ(path[path_field_size], '#');
}

struct destination_case {
    std::string answer;
    std::string path;   // empty: refused
};

TEST(destination_path, formed_from_the_answer_and_the_destination_drive)
{
    const destination_case cases[] = {
        {"", "C:\\DISKMILL.COM"},
        {"\\DOS", "C:\\DOS\\DISKMILL.COM"},
        {"\\DOS\\", "C:\\DOS\\DISKMILL.COM"},
        {"\\", "C:\\DISKMILL.COM"},
        {"BIN", "C:BIN\\DISKMILL.COM"},
        {"D:\\UTIL", "D:\\UTIL\\DISKMILL.COM"},
        {"D:", "D:\\DISKMILL.COM"},
        // C:\ and 49 characters and \DISKMILL.COM: 65 characters, the most the field holds.
        {"\\" + std::string(49, 'X'), "C:\\" + std::string(49, 'X') + "\\DISKMILL.COM"},
        {"\\" + std::string(50, 'X'), ""},
        {std::string(60, 'X'), ""},
        {"D:" + std::string(58, 'X'), ""},
    };
    for (const auto& c : cases) {
        char path[path_field_size + 8];
        std::fill(std::begin(path), std::end(path), '#');
        const bool formed = form_destination_path(path, c.answer.c_str(), "C:", "DISKMILL.COM");
        EXPECT_EQ(formed, !c.path.empty()) << c.answer;
        EXPECT_EQ(std::string(path), c.path) << c.answer;
        EXPECT_EQ(path[path_field_size], '#') << "written past the field for " << c.answer;
    }
}

}  // namespace
