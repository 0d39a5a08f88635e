#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "drives/drive_table.h"
#include "host/vpc/run.h"
#include "tests/support/program_pc.h"

namespace {

constexpr int left = 5;
constexpr int width = 61;   // columns 5 to 65

drive_entry filled(uint8_t letter, uint8_t unit, uint16_t port, uint8_t type, uint8_t step,
                   uint8_t flags = 0)
{
    return {letter, unit, port, type, step, flags, unit};
}

struct shown_table {
    test::program_pc pc;
    std::array<drive_entry, drive_table_entries> table;

    explicit shown_table(const std::array<drive_entry, drive_table_entries>& t) : table(t)
    {
        EXPECT_EQ(pc.run([this] { show_drive_table(table.data()); }), vpc::exit_returned);
    }
};

std::array<drive_entry, drive_table_entries> empty_table()
{
    std::array<drive_entry, drive_table_entries> t;
    std::memset(t.data(), 0xFF, sizeof t);
    return t;
}

TEST(drive_type_names, filled_types_keep_the_frame_width)
{
    EXPECT_STREQ(drive_type_names[0], "Unknown type");
    EXPECT_STREQ(drive_type_names[3], "720K 3.5\" ");
    EXPECT_STREQ(drive_type_names[5], "8\"        ");
    for (int type = 1; type <= 5; ++type)
        EXPECT_EQ(std::strlen(drive_type_names[type]), 10u) << "type " << type;
}

TEST(show_drive_table, empty_table_draws_the_frame_and_leaves_the_bytes)
{
    const auto before = empty_table();
    shown_table shown(before);
    const test::screen screen = shown.pc.screen();

    EXPECT_EQ(screen.utf8(4, left, width),
              "┌─────┬───────┬──────┬──────┬───────────┬──────┬────────────┐");
    EXPECT_EQ(screen.utf8(5, 0, 66),
              "     │ No. │ Drive │ Unit │ Port │ Seek Rate │ Flag │ Drive Type │");
    EXPECT_EQ(screen.utf8(6, 0, 66),
              "     ├─────┼───────┼──────┼──────┼───────────┼──────┼────────────┤");
    EXPECT_EQ(screen.utf8(15, left, width),
              "└─────┴───────┴──────┴──────┴───────────┴──────┴────────────┘");
    for (int i = 0; i < drive_table_entries; ++i) {
        EXPECT_EQ(screen.utf8(7 + i, left, width),
                  "│ " + std::to_string(i + 1) +
                      ".  │       │      │      │           │      │            │");
    }
    for (int r = 4; r <= 15; ++r) {
        EXPECT_NE(screen.ch(r, 65), ' ') << "row " << r;
        EXPECT_EQ(screen.row(r).substr(66), std::string(14, ' ')) << "row " << r;
        EXPECT_EQ(screen.row(r).substr(0, 5), std::string(5, ' ')) << "row " << r;
    }
    EXPECT_EQ(std::memcmp(shown.table.data(), before.data(), sizeof before), 0);
}

TEST(show_drive_table, column_names_are_highlighted)
{
    shown_table shown(empty_table());
    const test::screen screen = shown.pc.screen();
    EXPECT_EQ(screen.attr(5, 7), 15);    // "No."
    EXPECT_EQ(screen.attr(5, 11), 7);    // the blank behind it
    EXPECT_EQ(screen.attr(5, 55), 15);   // "Drive Type"
    EXPECT_EQ(screen.attr(7, 7), 7);     // an entry number
}

struct row_case {
    const char* what;
    drive_entry entry;
    const char* row;         // columns 5-65 as drawn
    drive_entry afterwards;  // the entry as left in the table
};

TEST(show_drive_table, filled_rows_are_normalised_and_drawn)
{
    const row_case cases[] = {
        {"primary 1.2M", filled('A', 0, 0x3F0, 2, 3),
         "│ 1.  │   A:  │   0  │  3f0 │   6 msec. │  --  │ 1.2M 5.25\" │",
         filled('A', 0, 0x3F0, 2, 3)},
        {"CompatiCard on 370", filled('E', 1, 0x370, 4, 14, compaticard_flag),
         "│ 1.  │   E:  │   1  │  370 │  28 msec. │  CC  │ 1.44M 3.5\" │",
         filled('E', 1, 0x370, 4, 14, compaticard_flag)},
        {"out of range values", {'B', 6, 0x770, 9, 3, 0, 0xFF},
         "│ 1.  │   B:  │   2  │  370 │   6 msec. │  --  │ 360K 5.25\" │",
         {'B', 2, 0x370, 1, 3, 0, 0xFF}},
        {"8-inch", filled('D', 3, 0x3F0, 5, 1),
         "│ 1.  │   D:  │   3  │  3f0 │   2 msec. │  --  │ 8\"         │",
         filled('D', 3, 0x3F0, 5, 1)},
    };
    for (const row_case& c : cases) {
        auto table = empty_table();
        table[0] = c.entry;
        shown_table shown(table);
        EXPECT_EQ(shown.pc.screen().utf8(7, left, 80 - left).substr(0, std::strlen(c.row)), c.row) << c.what;
        EXPECT_EQ(std::memcmp(&shown.table[0], &c.afterwards, sizeof(drive_entry)), 0) << c.what;
    }
}

TEST(show_drive_table, emptied_entry_is_drawn_empty_and_keeps_its_bytes)
{
    auto table = empty_table();
    table[2] = filled('C', 2, 0x3F0, 3, 3);
    table[5] = {0xFF, 0xFF, 0x370, 0xFF, 4, 0, 1};   // what the editor leaves for "none"
    const drive_entry emptied = table[5];
    shown_table shown(table);
    EXPECT_EQ(shown.pc.screen().utf8(12, left, width),
              "│ 6.  │       │      │      │           │      │            │");
    EXPECT_EQ(shown.pc.screen().utf8(9, left, width),
              "│ 3.  │   C:  │   2  │  3f0 │   6 msec. │  --  │ 720K 3.5\"  │");
    EXPECT_EQ(std::memcmp(&shown.table[5], &emptied, sizeof emptied), 0);
}

}  // namespace
