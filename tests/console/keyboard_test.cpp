#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "pc/pc.h"
#include "tests/console/console_pc.h"

namespace {

using test::ascii_key;
using test::break_key;
using test::extended_key;
using test::queued_key;
using test::typed_ahead;

std::vector<queued_key> typed(const std::string& text)
{
    std::vector<queued_key> keys;
    for (char ch : text)
        keys.push_back(ascii_key(static_cast<uint8_t>(ch)));
    return keys;
}

std::vector<queued_key> operator+(std::vector<queued_key> a, const std::vector<queued_key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const queued_key enter = ascii_key(0x0D);
const queued_key escape = ascii_key(0x1B);
const queued_key backspace = ascii_key(0x08);
const queued_key tab = ascii_key(0x09);
const queued_key left_arrow = extended_key(0x4B);
const queued_key up_arrow = extended_key(0x48);

TEST(read_key, codes)
{
    struct {
        queued_key key;
        key_code expected;
    } const cases[] = {
        {ascii_key('a'), 'a'},
        {ascii_key(0xE1), 0xE1},
        {up_arrow, 0xC8},
        {extended_key(0x3B), 0xBB},
        {break_key(), key_break},
    };
    for (const auto& c : cases) {
        test::console_pc machine;
        machine.front.keys = {c.key};
        key_code got = 0;
        machine.run([&] { got = read_key(); });
        EXPECT_EQ(got, c.expected) << "ascii " << int{c.key.key.ascii} << " scan " << int{c.key.key.scan};
    }
}

TEST(read_key, break_clears_only_bit_7_and_the_next_extended_key_is_plain)
{
    test::console_pc machine;
    machine.front.keys = {break_key(), left_arrow};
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
    test::console_pc machine;
    machine.front.keys = {ascii_key('a'), typed_ahead(ascii_key('b')), typed_ahead(ascii_key('c')),
                          ascii_key('d')};
    std::vector<key_code> got;
    machine.run([&] {
        got.push_back(read_key());
        flush_keys();
        got.push_back(read_key());
    });
    EXPECT_EQ(got, (std::vector<key_code>{'a', 'd'}));
}

TEST(ask_yes_no, answers_and_refusals)
{
    struct {
        std::vector<queued_key> keys;
        uint16_t expected;
        uint32_t beeps;
    } const cases[] = {
        {typed("y"), 1, 0},
        {typed("Y"), 1, 0},
        {typed("n"), 0, 0},
        {typed("N"), 0, 0},
        {typed("x") + typed("y"), 1, 1},
        {std::vector<queued_key>{break_key(), enter} + typed("n"), 0, 2},
        // Keys typed ahead of the refused one are thrown away before the next wait.
        {typed("q") + std::vector<queued_key>{typed_ahead(ascii_key('y'))} + typed("n"), 0, 1},
    };
    for (const auto& c : cases) {
        test::console_pc machine;
        machine.front.keys.assign(c.keys.begin(), c.keys.end());
        uint16_t got = 9;
        machine.run([&] {
            set_cursor(4, 4);
            got = ask_yes_no();
        });
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(machine.pc.beeps(), c.beeps);
        EXPECT_TRUE(machine.front.keys.empty());
        EXPECT_EQ(machine.text(4), "");   // nothing echoed
    }
}

TEST(press_any_key, shows_the_line_in_yellow_discards_type_ahead_and_returns_the_key)
{
    test::console_pc machine;
    machine.front.keys = {ascii_key('x'), typed_ahead(ascii_key('a')), ascii_key('k')};
    key_code got = 0;
    machine.run([&] {
        read_key();   // taking x lets the typed-ahead a into the buffer
        set_cursor(10, 20);
        got = press_any_key();
        put_cell('z', 7);
    });
    const std::string line = "Press any key to continue...";
    EXPECT_EQ(got, 'k');
    EXPECT_EQ(machine.text(11), line + "z");
    for (int column = 0; column < static_cast<int>(line.size()); ++column)
        EXPECT_EQ(machine.attr(11, column), attr_yellow);
    EXPECT_EQ(machine.attr(11, static_cast<int>(line.size())), attr_normal);
}

TEST(beep, rings_once_without_touching_the_screen)
{
    test::console_pc machine;
    machine.run([] {
        set_cursor(3, 3);
        beep();
    });
    EXPECT_EQ(machine.pc.beeps(), 1u);
    EXPECT_EQ(machine.text(3), "");
    EXPECT_EQ(machine.pc.cursor_column(), 3);
}

constexpr int start_row = 5;
constexpr int start_column = 10;
const std::string block = "\xDB";

struct edit_case {
    const char* name;
    std::vector<queued_key> keys;
    uint16_t max;
    bool show_cursor;
    int16_t expected_result;
    std::string expected_buffer;
    std::string expected_text;   // the row from the start column, trailing blanks removed
    int cursor_offset;           // the cursor's column after the call, from the start column
    uint32_t beeps;
};

class edit_line_test : public testing::TestWithParam<edit_case> {};

TEST_P(edit_line_test, edits)
{
    const edit_case& c = GetParam();
    test::console_pc machine;
    machine.front.keys.assign(c.keys.begin(), c.keys.end());
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    int16_t result = 0;
    machine.run([&] {
        set_cursor(start_row, start_column);
        result = edit_line(buffer, c.max, c.show_cursor);
    });
    EXPECT_EQ(result, c.expected_result);
    EXPECT_STREQ(buffer, c.expected_buffer.c_str());
    EXPECT_EQ(machine.text(start_row, start_column), c.expected_text);
    for (int column = 0; column < start_column; ++column)
        EXPECT_EQ(machine.pc.at(start_row, column).ch, ' ');
    EXPECT_EQ(machine.pc.cursor_row(), start_row);
    EXPECT_EQ(machine.pc.cursor_column(), start_column + c.cursor_offset);
    EXPECT_EQ(machine.pc.beeps(), c.beeps);
    EXPECT_TRUE(machine.front.keys.empty());
    // Text is echoed in attribute 7; a block left on the screen blinks.
    for (int column = start_column; column < 80; ++column) {
        const vpc::cell& cell = machine.pc.at(start_row, column);
        EXPECT_EQ(cell.attr, cell.ch == 0xDB ? 0x87 : 7) << "column " << column;
    }
}

const std::string thirty_one(31, 'w');

INSTANTIATE_TEST_SUITE_P(
    keys, edit_line_test,
    testing::Values(
        edit_case{"enter_on_empty_line", {enter}, 31, true, 0, "", "", 1, 0},
        edit_case{"typed_line", typed("A:\\X") + std::vector{enter}, 31, true, 4, "A:\\X", "A:\\X", 5, 0},
        edit_case{"escape_on_empty_line", {escape, enter}, 31, true, 0, "", "", 1, 0},
        edit_case{"escape_clears_typed_text", typed("abc") + std::vector{escape} + typed("d") + std::vector{enter},
                  31, true, 1, "d", "d", 2, 0},
        edit_case{"escape_leaves_block_at_start", typed("abc") + std::vector{escape, break_key()},
                  31, true, -1, "", block, 0, 0},
        edit_case{"backspace", typed("ab") + std::vector{backspace} + typed("c") + std::vector{enter},
                  31, true, 2, "ac", "ac", 3, 0},
        edit_case{"left_arrow_is_backspace", typed("ab") + std::vector{left_arrow} + typed("c") + std::vector{enter},
                  31, true, 2, "ac", "ac", 3, 0},
        edit_case{"backspace_on_empty_line", {backspace, enter}, 31, true, 0, "", "", 1, 0},
        edit_case{"tab_and_controls_ignored", typed("a") + std::vector{tab, ascii_key(0x01)} + typed("b") + std::vector{enter},
                  31, true, 2, "ab", "ab", 3, 0},
        edit_case{"extended_key_stored_as_code", std::vector{up_arrow, enter}, 31, true, 1, "\xC8", "\xC8", 2, 0},
        edit_case{"key_past_max_rings", typed(thirty_one + "x") + std::vector{enter},
                  31, true, 31, thirty_one, thirty_one, 32, 1},
        edit_case{"break_with_full_buffer_leaves_block", typed(thirty_one) + std::vector{break_key()},
                  31, true, -1, "", thirty_one + block, 31, 0},
        edit_case{"break_on_empty_line", {break_key()}, 60, true, -1, "", block, 0, 0},
        edit_case{"character_ff_cancels", typed("ab\xFF"), 60, true, -1, "", "ab" + block, 2, 0},
        edit_case{"without_cursor", typed("abc") + std::vector{backspace, enter}, 31, false, 2, "ab", "ab", 2, 0},
        edit_case{"without_cursor_cancel", typed("ab") + std::vector{break_key()}, 31, false, -1, "", "ab", 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
