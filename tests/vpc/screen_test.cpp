// The text screen: teletype, cell writes, window clearing, the cursor and console output.
#include <ostream>
#include <string>

#include "tests/support/screen.h"
#include "tests/vpc/fixture.h"

namespace {

using test::queued_keys;

class screen : public ::testing::Test {
protected:
    queued_keys front;
    vpc::virtual_pc pc{test::bare_machine(), front};

    std::string row_text(int row, int from, int length) const
    {
        return test::screen(pc).cells(row, from, length);
    }
};

TEST_F(screen, starts_blank_in_attribute_7_with_the_cursor_home)
{
    for (int row = 0; row < vpc::screen_rows; ++row) {
        for (int column = 0; column < vpc::screen_columns; ++column) {
            ASSERT_EQ(pc.at(row, column).ch, ' ');
            ASSERT_EQ(pc.at(row, column).attr, 7);
        }
    }
    EXPECT_EQ(pc.cursor_row(), 0);
    EXPECT_EQ(pc.cursor_column(), 0);
}

struct teletype_case {
    const char* name;
    int row, column;
    std::string bytes;
    int end_row, end_column;
};

void PrintTo(const teletype_case& c, std::ostream* out) { *out << c.name; }

class teletype_moves : public screen, public ::testing::WithParamInterface<teletype_case> {};

TEST_P(teletype_moves, leaves_the_cursor_where_the_bios_does)
{
    const auto& c = GetParam();
    pc.set_cursor(c.row, c.column);
    for (char b : c.bytes)
        pc.teletype(static_cast<uint8_t>(b));
    EXPECT_EQ(pc.cursor_row(), c.end_row);
    EXPECT_EQ(pc.cursor_column(), c.end_column);
}

INSTANTIATE_TEST_SUITE_P(table, teletype_moves, ::testing::Values(
    teletype_case{"cr", 3, 40, "\r", 3, 0},
    teletype_case{"lf_keeps_column", 3, 40, "\n", 4, 40},
    teletype_case{"lf_at_bottom", 24, 7, "\n", 24, 7},
    teletype_case{"bs", 3, 40, "\b", 3, 39},
    teletype_case{"bs_at_column_0", 3, 0, "\b\b", 3, 0},
    teletype_case{"bell_does_not_move", 3, 40, "\a", 3, 40},
    teletype_case{"text_advances", 3, 40, "abc", 3, 43},
    teletype_case{"wraps_at_column_80", 3, 79, "xy", 4, 1},
    teletype_case{"wraps_and_scrolls_at_the_end", 24, 79, "x", 24, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(screen, teletype_writes_text_keeping_the_cell_attribute)
{
    pc.clear_window(2, 0, 2, 79, 0x1E);
    pc.set_cursor(2, 10);
    for (char b : std::string("Hi\a\rX"))
        pc.teletype(static_cast<uint8_t>(b));
    EXPECT_EQ(row_text(2, 0, 1), "X");
    EXPECT_EQ(row_text(2, 10, 2), "Hi");
    EXPECT_EQ(pc.at(2, 10).attr, 0x1E);
    EXPECT_EQ(pc.beeps(), 1u);
    EXPECT_EQ(front.bells, 1);
}

TEST_F(screen, line_feed_on_the_last_row_scrolls_the_whole_screen)
{
    pc.set_cursor(0, 0);
    pc.write_cells('T', 0x4F, 1);
    pc.set_cursor(1, 0);
    pc.write_cells('S', 0x2A, 1);
    pc.set_cursor(24, 0);
    pc.write_cells('B', 0x13, 80);
    pc.teletype('\n');
    EXPECT_EQ(pc.at(0, 0).ch, 'S');
    EXPECT_EQ(pc.at(0, 0).attr, 0x2A);
    EXPECT_EQ(pc.at(23, 79).ch, 'B');
    EXPECT_EQ(pc.at(23, 79).attr, 0x13);
    for (int column = 0; column < vpc::screen_columns; ++column) {
        ASSERT_EQ(pc.at(24, column).ch, ' ');
        ASSERT_EQ(pc.at(24, column).attr, 7);
    }
}

TEST_F(screen, write_cells_copies_from_the_cursor_without_moving_it)
{
    pc.set_cursor(5, 78);
    pc.write_cells('#', 0x70, 4);
    EXPECT_EQ(row_text(5, 78, 2), "##");
    EXPECT_EQ(row_text(6, 0, 3), "## ");
    EXPECT_EQ(pc.at(6, 1).attr, 0x70);
    EXPECT_EQ(pc.at(6, 2).attr, 7);
    EXPECT_EQ(pc.cursor_row(), 5);
    EXPECT_EQ(pc.cursor_column(), 78);

    pc.write_cells('*', 0x70, 0);
    EXPECT_EQ(pc.at(5, 78).ch, '#');
}

TEST_F(screen, write_cells_stops_at_the_end_of_the_screen)
{
    pc.set_cursor(24, 75);
    pc.write_cells('z', 0x0C, 0xFFFF);
    EXPECT_EQ(row_text(24, 75, 5), "zzzzz");
    EXPECT_EQ(pc.at(0, 0).ch, ' ');
}

TEST_F(screen, clear_window_blanks_only_the_rectangle)
{
    pc.set_cursor(0, 0);
    pc.write_cells('x', 7, 2000);
    pc.set_cursor(12, 34);
    pc.clear_window(2, 3, 4, 5, 0x17);
    EXPECT_EQ(pc.at(2, 3).ch, ' ');
    EXPECT_EQ(pc.at(4, 5).attr, 0x17);
    EXPECT_EQ(pc.at(1, 3).ch, 'x');
    EXPECT_EQ(pc.at(2, 6).ch, 'x');
    EXPECT_EQ(pc.at(5, 5).ch, 'x');
    EXPECT_EQ(pc.cursor_row(), 12);
    EXPECT_EQ(pc.cursor_column(), 34);

    pc.clear_window(20, 70, 200, 200, 0x30);   // clipped to the screen
    EXPECT_EQ(pc.at(24, 79).attr, 0x30);
}

TEST_F(screen, cursor_out_of_range_stays_on_the_screen)
{
    pc.set_cursor(30, 200);
    pc.write_cells('q', 7, 3);
    EXPECT_LT(pc.cursor_row(), vpc::screen_rows);
    EXPECT_LT(pc.cursor_column(), vpc::screen_columns);
    pc.teletype('w');
    EXPECT_LT(pc.cursor_column(), vpc::screen_columns);
}

TEST_F(screen, stdout_goes_through_the_teletype)
{
    pc.clear_window(10, 0, 10, 79, 0x1F);
    pc.set_cursor(10, 4);
    pc.write_stdout("\aB:", 3);
    EXPECT_EQ(row_text(10, 4, 2), "B:");
    EXPECT_EQ(pc.at(10, 5).attr, 0x1F);
    EXPECT_EQ(pc.cursor_column(), 6);
    EXPECT_EQ(pc.beeps(), 1u);
}

TEST_F(screen, every_change_bumps_the_screen_version)
{
    auto version = pc.screen_version();
    const auto changed = [&] {
        const bool bumped = pc.screen_version() > version;
        version = pc.screen_version();
        return bumped;
    };
    pc.set_cursor(1, 1);
    EXPECT_TRUE(changed());
    pc.write_cells('a', 7, 1);
    EXPECT_TRUE(changed());
    pc.teletype('b');
    EXPECT_TRUE(changed());
    pc.clear_window(0, 0, 1, 1, 7);
    EXPECT_TRUE(changed());
    pc.write_stdout("c", 1);
    EXPECT_TRUE(changed());
}

}  // namespace
