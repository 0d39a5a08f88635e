// The keyboard buffer, the break flag and the DOS standard input line.
#include <string>

#include "tests/support/screen.h"
#include "tests/vpc/fixture.h"

namespace {

using test::queued_keys;

class keyboard : public ::testing::Test {
protected:
    queued_keys front;
    vpc::virtual_pc pc{test::bare_machine(), front};

    std::string row_text(int row) const { return test::screen(pc).text(row); }
};

TEST_F(keyboard, a_key_comes_from_the_front_end_only_when_the_program_waits)
{
    front.type("ab");
    EXPECT_FALSE(pc.key_waiting());
    EXPECT_EQ(front.polls, 1);
    const vpc::keystroke first = pc.read_keystroke();
    EXPECT_EQ(first.ascii, 'a');
    EXPECT_EQ(first.scan, 0x1E);
    EXPECT_TRUE(pc.keyboard_empty());
    EXPECT_EQ(front.keys_left(), 1u);
    EXPECT_EQ(pc.read_keystroke().ascii, 'b');
}

TEST_F(keyboard, pushed_keys_wait_in_order)
{
    pc.push_key({0, 0x48});
    pc.push_key({'z', 0x2C});
    EXPECT_TRUE(pc.key_waiting());
    EXPECT_EQ(pc.read_keystroke().scan, 0x48);
    EXPECT_TRUE(pc.key_waiting());
    EXPECT_EQ(pc.read_keystroke().ascii, 'z');
    EXPECT_FALSE(pc.key_waiting());
}

TEST_F(keyboard, a_key_typed_ahead_waits_once_the_key_before_is_taken)
{
    front.type("y<Ahead><Enter>");
    EXPECT_EQ(pc.read_keystroke().ascii, 'y');
    EXPECT_TRUE(pc.key_waiting());
    EXPECT_EQ(pc.read_keystroke().ascii, '\r');
}

TEST_F(keyboard, keys_running_out_end_the_run_with_code_3)
{
    EXPECT_EQ(test::exit_code_of([&] { pc.read_keystroke(); }), exit_keys_ran_out);
}

TEST_F(keyboard, ctrl_break_gives_zero_codes_and_sets_bit_7_when_taken)
{
    pc.set_break_flag(0x01);
    front.type("<Break>");
    const vpc::keystroke key = pc.read_keystroke();
    EXPECT_EQ(key.ascii, 0);
    EXPECT_EQ(key.scan, 0);
    EXPECT_EQ(pc.break_flag(), 0x81);
    EXPECT_EQ(pc.read_far_byte(0x0040, 0x0071), 0x81);
    pc.set_break_flag(0);
    EXPECT_EQ(pc.break_flag(), 0);
}

TEST_F(keyboard, an_ordinary_key_leaves_the_break_flag_alone)
{
    front.type("<F1>");
    pc.read_keystroke();
    EXPECT_EQ(pc.break_flag(), 0);
}

struct line_case {
    const char* name;
    std::string keys;   // a key script
    uint16_t capacity;
    std::string stored;
    std::string echo;   // row 0 afterwards
    uint32_t beeps;
    std::string next_row = "";   // row 1 afterwards
    int end_row = 1;             // where Enter leaves the cursor
};

void PrintTo(const line_case& c, std::ostream* out) { *out << c.name; }

class stdin_line : public keyboard, public ::testing::WithParamInterface<line_case> {};

TEST_P(stdin_line, is_edited_and_echoed_like_dos)
{
    const auto& c = GetParam();
    front.type(c.keys);
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '!');
    const uint16_t length = pc.read_stdin_line(buffer, c.capacity);
    EXPECT_EQ(std::string(buffer, length), c.stored);
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(row_text(0), c.echo);
    EXPECT_EQ(row_text(1), c.next_row);
    EXPECT_EQ(pc.beeps(), c.beeps);
    EXPECT_EQ(pc.cursor_row(), c.end_row);   // the CR LF of Enter
    EXPECT_EQ(pc.cursor_column(), 0);
}

INSTANTIATE_TEST_SUITE_P(table, stdin_line, ::testing::Values(
    line_case{"plain", "512<Enter>", 10, "512", "512", 0},
    line_case{"backspace_erases", "ab<BS>c<Enter>", 10, "ac", "ac", 0},
    line_case{"backspace_on_empty_line", "<BS>x<Enter>", 10, "x", "x", 0},
    line_case{"escape_starts_the_line_again_below", "ab<Esc>c<Enter>", 10, "c", "ab\\", 0, "c", 2},
    line_case{"escape_on_an_empty_line", "<Esc><Enter>", 10, "", "\\", 0, "", 2},
    line_case{"escape_then_a_full_line", "a<Esc>xyz<Enter>", 3, "xy", "a\\", 1, "xy", 2},
    line_case{"full_buffer_beeps", "abcd<Enter>", 3, "ab", "ab", 2},
    line_case{"extended_and_control_keys_ignored", "<Left><Tab>q<F1><Enter>", 10, "q", "q", 0},
    // U+00FC types code page 437's byte 81.
    line_case{"high_bytes_are_characters", "\u00FC<Enter>", 10, "\x81", "\x81", 0},
    line_case{"enter_alone", "<Enter>", 10, "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(keyboard, escape_starts_again_under_the_start_of_the_line)
{
    pc.set_cursor(3, 0);
    pc.write_stdout("Port: ", 6);
    front.type("37<Esc>2<Enter>");
    char buffer[16];
    EXPECT_EQ(pc.read_stdin_line(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "2");
    EXPECT_EQ(row_text(3), "Port: 37\\");
    EXPECT_EQ(row_text(4), "      2");
    EXPECT_EQ(pc.cursor_row(), 5);
    EXPECT_EQ(pc.cursor_column(), 0);
}

TEST(stdin_line_stop, ctrl_break_or_ctrl_c_echoes_and_ends_the_run_with_code_1)
{
    for (const char* keys : {"7<Break><Enter>", "7\x03<Enter>"}) {
        SCOPED_TRACE(keys);
        test::queued_keys front(keys);
        vpc::virtual_pc pc(test::bare_machine(), front);
        char buffer[16];
        EXPECT_EQ(test::exit_code_of([&] { pc.read_stdin_line(buffer, sizeof buffer); }), 1);
        EXPECT_EQ(test::screen(pc).text(0), "7^C");
        EXPECT_EQ(pc.cursor_row(), 1);
        EXPECT_EQ(pc.cursor_column(), 0);
        EXPECT_EQ(front.keys_left(), 1u);
    }
}

}  // namespace
