#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "pc/pc.h"
#include "tests/support/program_pc.h"

namespace {

TEST(read_key, gives_the_character_or_the_scan_code_with_bit_7)
{
    struct {
        const char* keys;
        key_code expected;
    } const cases[] = {
        {"a", 'a'},
        {"\u00DF", 0xE1},   // a code page 437 byte, typed without a scan code
        {"<Up>", 0xC8},
        {"<F1>", 0xBB},
        {"<Break>", key_break},
    };
    for (const auto& c : cases) {
        test::program_pc machine(c.keys);
        key_code got = 0;
        machine.run([&] { got = read_key(); });
        EXPECT_EQ(got, c.expected) << c.keys;
    }
}

TEST(read_key, break_clears_only_bit_7_and_the_next_extended_key_is_plain)
{
    test::program_pc machine("<Break><Left>");
    std::vector<key_code> got;
    uint8_t flag_after_break = 0;
    machine.run([&] {
        bios_set_break_flag(0x05);
        got.push_back(read_key());
        flag_after_break = bios_break_flag();
        got.push_back(read_key());
    });
    EXPECT_EQ(got, (std::vector<key_code>{key_break, key_left}));
    EXPECT_EQ(flag_after_break, 0x05);
}

TEST(flush_keys, drops_waiting_keys_only)
{
    test::program_pc machine("a<Ahead>b<Ahead>cd");
    std::vector<key_code> got;
    machine.run([&] {
        got.push_back(read_key());
        flush_keys();
        got.push_back(read_key());
    });
    EXPECT_EQ(got, (std::vector<key_code>{'a', 'd'}));
}

TEST(ask_yes_no, takes_y_or_n_in_either_case_and_beeps_at_anything_else)
{
    struct {
        const char* keys;
        uint16_t expected;
        uint32_t beeps;
    } const cases[] = {
        {"y", 1, 0},
        {"Y", 1, 0},
        {"n", 0, 0},
        {"N", 0, 0},
        {"xy", 1, 1},
        {"<Break><Enter>n", 0, 2},
        // Keys typed ahead of the refused one are thrown away before the next wait.
        {"q<Ahead>yn", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        test::program_pc machine(c.keys);
        uint16_t got = 9;
        machine.run([&] {
            set_cursor(4, 4);
            got = ask_yes_no();
        });
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(machine.pc.beeps(), c.beeps);
        EXPECT_EQ(machine.front.keys_left(), 0u);
        EXPECT_EQ(machine.screen().text(4), "");   // nothing echoed
    }
}

TEST(press_any_key, shows_the_line_in_yellow_discards_type_ahead_and_returns_the_key)
{
    test::program_pc machine("x<Ahead>ak");
    key_code got = 0;
    machine.run([&] {
        read_key();   // taking x lets the typed-ahead a into the buffer
        set_cursor(10, 20);
        got = press_any_key();
        put_cell('z', 7);
    });
    const std::string line = "Press any key to continue...";
    EXPECT_EQ(got, 'k');
    const test::screen screen = machine.screen();
    EXPECT_EQ(screen.text(11), line + "z");
    for (int column = 0; column < static_cast<int>(line.size()); ++column)
        EXPECT_EQ(screen.attr(11, column), attr_yellow);
    EXPECT_EQ(screen.attr(11, static_cast<int>(line.size())), attr_normal);
}

TEST(beep, rings_once_without_touching_the_screen)
{
    test::program_pc machine;
    machine.run([] {
        set_cursor(3, 3);
        beep();
    });
    EXPECT_EQ(machine.pc.beeps(), 1u);
    EXPECT_EQ(machine.screen().text(3), "");
    EXPECT_EQ(machine.pc.cursor_column(), 3);
}

constexpr int start_row = 5;
constexpr int start_column = 10;
const std::string block = "\xDB";

struct edit_case {
    const char* name;
    std::string keys;   // a key script
    uint16_t max;
    bool show_cursor;
    int16_t expected_result;
    std::string expected_buffer;
    std::string expected_text;   // the row from the start column, trailing blanks removed
    int cursor_offset;           // the cursor's column after the call, from the start column
    uint32_t beeps;
};

void PrintTo(const edit_case& c, std::ostream* out) { *out << c.name << ": " << c.keys; }

class edit_line_keys : public testing::TestWithParam<edit_case> {};

TEST_P(edit_line_keys, leaves_the_buffer_screen_and_cursor_the_keys_make)
{
    const edit_case& c = GetParam();
    test::program_pc machine(c.keys);
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    int16_t result = 0;
    machine.run([&] {
        set_cursor(start_row, start_column);
        result = edit_line(buffer, c.max, c.show_cursor);
    });
    EXPECT_EQ(result, c.expected_result);
    EXPECT_STREQ(buffer, c.expected_buffer.c_str());
    const test::screen screen = machine.screen();
    EXPECT_EQ(screen.text(start_row, start_column), c.expected_text);
    for (int column = 0; column < start_column; ++column)
        EXPECT_EQ(screen.row(start_row)[column], ' ');
    EXPECT_EQ(machine.pc.cursor_row(), start_row);
    EXPECT_EQ(machine.pc.cursor_column(), start_column + c.cursor_offset);
    EXPECT_EQ(machine.pc.beeps(), c.beeps);
    EXPECT_EQ(machine.front.keys_left(), 0u);
    // Text is echoed in attribute 7; a block left on the screen blinks.
    for (int column = start_column; column < 80; ++column) {
        const bool block_cell = screen.row(start_row)[column] == block[0];
        EXPECT_EQ(screen.attr(start_row, column), block_cell ? 0x87 : 7) << "column " << column;
    }
}

const std::string thirty_one(31, 'w');

INSTANTIATE_TEST_SUITE_P(
    table, edit_line_keys,
    testing::Values(
        edit_case{"enter_on_empty_line", "<Enter>", 31, true, 0, "", "", 1, 0},
        edit_case{"typed_line", "A:\\X<Enter>", 31, true, 4, "A:\\X", "A:\\X", 5, 0},
        edit_case{"escape_on_empty_line", "<Esc><Enter>", 31, true, 0, "", "", 1, 0},
        edit_case{"escape_clears_typed_text", "abc<Esc>d<Enter>", 31, true, 1, "d", "d", 2, 0},
        edit_case{"escape_leaves_block_at_start", "abc<Esc><Break>", 31, true, -1, "", block, 0, 0},
        edit_case{"backspace", "ab<BS>c<Enter>", 31, true, 2, "ac", "ac", 3, 0},
        edit_case{"left_arrow_is_backspace", "ab<Left>c<Enter>", 31, true, 2, "ac", "ac", 3, 0},
        edit_case{"backspace_on_empty_line", "<BS><Enter>", 31, true, 0, "", "", 1, 0},
        edit_case{"tab_and_controls_ignored", "a<Tab>\x01" "b<Enter>", 31, true, 2, "ab", "ab", 3, 0},
        edit_case{"extended_key_stored_as_code", "<Up><Enter>", 31, true, 1, "\xC8", "\xC8", 2, 0},
        edit_case{"key_past_max_rings", thirty_one + "x<Enter>", 31, true, 31, thirty_one, thirty_one, 32, 1},
        edit_case{"break_with_full_buffer_leaves_block", thirty_one + "<Break>",
                  31, true, -1, "", thirty_one + block, 31, 0},
        edit_case{"break_on_empty_line", "<Break>", 60, true, -1, "", block, 0, 0},
        // U+00A0 types code page 437's byte FF.
        edit_case{"character_ff_cancels", "ab\u00A0", 60, true, -1, "", "ab" + block, 2, 0},
        edit_case{"without_cursor", "abc<BS><Enter>", 31, false, 2, "ab", "ab", 2, 0},
        edit_case{"without_cursor_cancel", "ab<Break>", 31, false, -1, "", "ab", 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
