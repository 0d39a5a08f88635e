#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/screen.h"
#include "pc/pc.h"
#include "tests/support/program_pc.h"

namespace {

// Marks every cell so that written and untouched cells can be told apart.
void fill_row(uint8_t row, uint8_t ch)
{
    bios_set_cursor(row, 0);
    bios_write_cells(ch, 0x70, 80);
}

struct put_case {
    const char* name;
    uint8_t row;
    uint8_t column;
    std::vector<uint8_t> bytes;
    uint8_t attr;
    std::string expected_row;   // row after the bytes, from column 0, trailing blanks removed
    int cursor_row;
    int cursor_column;
};

void PrintTo(const put_case& c, std::ostream* out) { *out << c.name; }

class put_cell_bytes : public testing::TestWithParam<put_case> {};

TEST_P(put_cell_bytes, write_and_move_the_cursor_as_the_teletype_does)
{
    const put_case& c = GetParam();
    test::program_pc machine;
    machine.run([&] {
        fill_row(c.row, '.');
        set_cursor(c.row, c.column);
        for (uint8_t b : c.bytes)
            put_cell(b, c.attr);
    });
    const test::screen screen = machine.screen();
    EXPECT_EQ(screen.text(c.row), c.expected_row);
    EXPECT_EQ(screen.cursor_row(), c.cursor_row);
    EXPECT_EQ(screen.cursor_column(), c.cursor_column);
    // Every cell the bytes changed carries their attribute; the others keep 0x70.
    for (int column = 0; column < 80; ++column) {
        const uint8_t expected = screen.ch(c.row, column) != '.' ? c.attr : 0x70;
        EXPECT_EQ(screen.attr(c.row, column), expected) << "column " << column;
    }
}

const std::string dots(80, '.');

std::string with(std::string row, int column, const std::string& text)
{
    return row.replace(column, text.size(), text);
}

INSTANTIATE_TEST_SUITE_P(
    table, put_cell_bytes,
    testing::Values(
        put_case{"ordinary_advances", 5, 10, {'a', 'b'}, 0x1E, with(dots, 10, "ab"), 5, 12},
        put_case{"last_column_overwrites", 5, 78, {'a', 'b', 'c'}, 0x1E, with(dots, 78, "ac"), 5, 79},
        put_case{"nul_is_a_character", 5, 0, {0x00}, 0x1E, with(dots, 0, std::string(1, '\0')), 5, 1},
        put_case{"tab_from_0", 5, 0, {0x09}, 0x1E, with(dots, 0, std::string(8, ' ')), 5, 8},
        put_case{"tab_from_8", 5, 8, {0x09}, 0x1E, with(dots, 8, std::string(8, ' ')), 5, 16},
        put_case{"tab_from_13", 5, 13, {0x09}, 0x1E, with(dots, 13, "   "), 5, 16},
        put_case{"tab_from_72", 5, 72, {0x09}, 0x1E, with(dots, 72, std::string(7, ' ')), 5, 79},
        put_case{"tab_from_79", 5, 79, {0x09}, 0x1E, dots, 5, 79},
        put_case{"erase_from_0", 5, 0, {0x1F}, 0x1E, "", 5, 0},
        put_case{"erase_from_40", 5, 40, {0x1F}, 0x1E, dots.substr(0, 40), 5, 40},
        put_case{"erase_at_79", 5, 79, {0x1F}, 0x1E, dots.substr(0, 79), 5, 79},
        put_case{"cr_lf", 5, 30, {0x0D, 0x0A}, 0x1E, dots, 6, 0},
        put_case{"lf_keeps_column", 5, 30, {0x0A}, 0x1E, dots, 6, 30},
        put_case{"backspace", 5, 30, {0x08}, 0x1E, dots, 5, 29},
        put_case{"backspace_at_0", 5, 0, {0x08}, 0x1E, dots, 5, 0},
        put_case{"bell_stays", 5, 30, {0x07}, 0x1E, dots, 5, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(put_cell, bell_sounds_through_the_teletype)
{
    test::program_pc machine;
    machine.run([] { put_cell(0x07, 0x1E); });
    EXPECT_EQ(machine.pc.beeps(), 1u);
}

TEST(put_cell, line_feed_on_the_last_row_scrolls)
{
    test::program_pc machine;
    machine.run([] {
        fill_row(24, 'z');
        fill_row(0, 'a');
        set_cursor(24, 12);
        put_cell(0x0A, 0x1E);
    });
    EXPECT_EQ(machine.screen().text(23), std::string(80, 'z'));
    EXPECT_EQ(machine.screen().text(24), "");
    EXPECT_EQ(machine.screen().text(0), "");
    EXPECT_EQ(machine.pc.cursor_row(), 24);
    EXPECT_EQ(machine.pc.cursor_column(), 12);
}

TEST(put_cell, follows_cursor_moves_made_elsewhere)
{
    test::program_pc machine;
    machine.run([] {
        put_cell('a', 7);
        bios_set_cursor(3, 40);
        put_cell('b', 7);
    });
    EXPECT_EQ(machine.screen().text(0), "a");
    EXPECT_EQ(machine.screen().text(3), std::string(40, ' ') + "b");
}

TEST(clear_screen, blanks_in_attribute_7_and_homes_the_cursor)
{
    test::program_pc machine;
    machine.run([] {
        for (uint8_t row = 0; row < 25; ++row)
            fill_row(row, 'x');
        set_cursor(20, 5);
        clear_screen();
    });
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(machine.screen().text(row), "") << "row " << row;
        for (int column = 0; column < 80; ++column)
            ASSERT_EQ(machine.screen().attr(row, column), 7);
    }
    EXPECT_EQ(machine.pc.cursor_row(), 0);
    EXPECT_EQ(machine.pc.cursor_column(), 0);
}

TEST(set_cursor, row_comes_first)
{
    test::program_pc machine;
    machine.run([] { set_cursor(20, 5); });
    EXPECT_EQ(machine.pc.cursor_row(), 20);
    EXPECT_EQ(machine.pc.cursor_column(), 5);
}

struct wait_case {
    const char* name;
    uint16_t ticks;
    std::vector<uint32_t> readings;   // the counter's readings; later ones count on by one
    int expected_reads;
};

void PrintTo(const wait_case& c, std::ostream* out) { *out << c.name; }

class wait_ticks_readings : public testing::TestWithParam<wait_case> {};

TEST_P(wait_ticks_readings, reads_until_the_count_has_passed)
{
    const wait_case& c = GetParam();
    test::program_pc machine;
    machine.front.tick_readings.assign(c.readings.begin(), c.readings.end());
    int reads = 0;
    machine.front.on_tick_read = [&](vpc::virtual_pc&) { ++reads; };
    machine.run([&] { wait_ticks(c.ticks); });
    EXPECT_EQ(reads, c.expected_reads);
}

INSTANTIATE_TEST_SUITE_P(
    table, wait_ticks_readings,
    testing::Values(
        wait_case{"zero_reads_twice", 0, {500}, 2},
        wait_case{"one", 1, {500}, 2},
        wait_case{"eighteen", 18, {500}, 19},
        wait_case{"same_reading_repeats", 2, {500, 500, 500, 501}, 5},
        wait_case{"low_16_bits_wrap", 5, {0x1FFFE}, 6},
        wait_case{"midnight_reset_ends_the_wait", 18, {0x1800A0, 0x1800A1, 0}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
