#include <gtest/gtest.h>

#include <curses.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_decode.h"

namespace {

using terminal::key_decoder;
using terminal::key_input;
using vpc::keystroke;

constexpr keystroke key(uint8_t ascii, uint8_t scan) { return {ascii, scan, false}; }
constexpr keystroke ctrl_break{0, 0, true};

std::string show(const std::optional<keystroke>& k)
{
    if (!k)
        return "none";
    char text[48];
    std::snprintf(text, sizeof text, "{0x%02X, 0x%02X%s}", k->ascii, k->scan,
                  k->sets_break ? ", break" : "");
    return text;
}

struct code_case {
    int code;
    std::optional<keystroke> expected;
};

// KEY_UP, KEY_F_1_, code_1032: the curses name where there is one, made a test name.
std::string case_name(const code_case& c)
{
    const char* curses_name = keyname(c.code);
    if (curses_name == nullptr || std::string_view(curses_name).starts_with("UNKNOWN"))
        return "code_" + std::to_string(c.code);
    std::string name = curses_name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

void PrintTo(const code_case& c, std::ostream* out) { *out << case_name(c) << " -> " << show(c.expected); }

class curses_key_code : public testing::TestWithParam<code_case> {};

TEST_P(curses_key_code, is_the_pc_key_or_nothing)
{
    EXPECT_EQ(show(terminal::decode_key_code(GetParam().code)), show(GetParam().expected))
        << "key code " << GetParam().code;
}

INSTANTIATE_TEST_SUITE_P(
    table, curses_key_code,
    testing::Values(code_case{KEY_UP, key(0, 0x48)}, code_case{KEY_DOWN, key(0, 0x50)},
                    code_case{KEY_LEFT, key(0, 0x4B)}, code_case{KEY_RIGHT, key(0, 0x4D)},
                    code_case{KEY_HOME, key(0, 0x47)}, code_case{KEY_FIND, key(0, 0x47)},
                    code_case{KEY_END, key(0, 0x4F)}, code_case{KEY_SELECT, key(0, 0x4F)},
                    code_case{KEY_PPAGE, key(0, 0x49)}, code_case{KEY_NPAGE, key(0, 0x51)},
                    code_case{KEY_IC, key(0, 0x52)}, code_case{KEY_DC, key(0, 0x53)},
                    code_case{KEY_BACKSPACE, key(0x08, 0x0E)},
                    code_case{KEY_ENTER, key(0x0D, 0x1C)}, code_case{KEY_BTAB, key(0, 0x0F)},
                    code_case{KEY_F(1), key(0, 0x3B)}, code_case{KEY_F(5), key(0, 0x3F)},
                    code_case{KEY_F(10), key(0, 0x44)}, code_case{KEY_F(11), key(0, 0x85)},
                    code_case{KEY_F(12), key(0, 0x86)},
                    // Keys a PC keyboard lacks are dropped.
                    code_case{KEY_F(13), std::nullopt}, code_case{KEY_MOUSE, std::nullopt},
                    code_case{KEY_RESIZE, std::nullopt}, code_case{KEY_PRINT, std::nullopt},
                    code_case{KEY_MAX + 7, std::nullopt}),
    [](const testing::TestParamInfo<code_case>& info) { return case_name(info.param); });

struct character_case {
    char32_t ch;
    std::optional<keystroke> expected;
};

// u0041 for U+0041
std::string case_name(const character_case& c)
{
    char name[16];
    std::snprintf(name, sizeof name, "u%04X", static_cast<unsigned>(c.ch));
    return name;
}

void PrintTo(const character_case& c, std::ostream* out) { *out << case_name(c) << " -> " << show(c.expected); }

class typed_character : public testing::TestWithParam<character_case> {};

TEST_P(typed_character, types_its_code_page_byte)
{
    EXPECT_EQ(show(terminal::decode_character(GetParam().ch)), show(GetParam().expected))
        << "character U+" << std::hex << static_cast<uint32_t>(GetParam().ch);
}

INSTANTIATE_TEST_SUITE_P(
    table, typed_character,
    testing::Values(character_case{U'a', key('a', 0x1E)}, character_case{U'A', key('A', 0x1E)},
                    character_case{U'1', key('1', 0x02)}, character_case{U'!', key('!', 0x02)},
                    character_case{U' ', key(' ', 0x39)}, character_case{U'\\', key('\\', 0x2B)},
                    character_case{U'/', key('/', 0x35)}, character_case{U':', key(':', 0x27)},
                    character_case{U'\r', key(0x0D, 0x1C)}, character_case{U'\n', key(0x0D, 0x1C)},
                    character_case{U'\t', key(0x09, 0x0F)}, character_case{0x7F, key(0x08, 0x0E)},
                    character_case{0x08, key(0x08, 0x0E)}, character_case{0x01, key(0x01, 0x1E)},
                    character_case{0x03, ctrl_break},
                    // Beyond ASCII: the code page byte, as typed with Alt and the keypad.
                    character_case{U'\u00E9', key(0x82, 0)}, character_case{U'\u2591', key(0xB0, 0)},
                    character_case{U'\u263A', key(0x01, 0)}, character_case{U'\u00A0', key(0xFF, 0)},
                    character_case{U'\u20AC', std::nullopt}, character_case{U'\u4E2D', std::nullopt}),
    [](const testing::TestParamInfo<character_case>& info) { return case_name(info.param); });

// Input as curses hands it over: the characters, then the key codes.
std::vector<key_input> inputs(std::u32string text, std::vector<int> codes_after = {})
{
    std::vector<key_input> all;
    for (char32_t ch : text)
        all.push_back({false, static_cast<uint32_t>(ch)});
    for (int code : codes_after)
        all.push_back({true, static_cast<uint32_t>(code)});
    return all;
}

struct burst_case {
    std::string name;
    std::vector<key_input> input;   // one burst: all of it at hand at once
    std::vector<keystroke> expected;
};

void PrintTo(const burst_case& c, std::ostream* out) { *out << c.name; }

class input_burst : public testing::TestWithParam<burst_case> {};

TEST_P(input_burst, gives_the_keys_and_drops_unknown_sequences)
{
    key_decoder decoder;
    std::vector<std::string> got;
    for (const key_input& input : GetParam().input) {
        for (const keystroke& k : decoder.feed(input))
            got.push_back(show(k));
    }
    if (const auto k = decoder.end_of_input())
        got.push_back(show(k));
    EXPECT_FALSE(decoder.holds_input());

    std::vector<std::string> expected;
    for (const keystroke& k : GetParam().expected)
        expected.push_back(show(k));
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    table, input_burst,
    testing::Values(
        burst_case{"esc_alone", inputs(U"\x1B"), {key(0x1B, 0x01)}},
        burst_case{"two_escs", inputs(U"\x1B\x1B"), {key(0x1B, 0x01), key(0x1B, 0x01)}},
        burst_case{"alt_x", inputs(U"\x1Bx"), {key(0, 0x2D)}},
        burst_case{"alt_shift_x", inputs(U"\x1BX"), {key(0, 0x2D)}},
        burst_case{"alt_o_alone", inputs(U"\x1BO"), {key(0, 0x18)}},
        burst_case{"text_around_alt", inputs(U"a\x1B" U"bc"),
                   {key('a', 0x1E), key(0, 0x30), key('c', 0x2E)}},
        burst_case{"modified_key_dropped", inputs(U"\x1B[1;5A"), {}},
        burst_case{"unknown_csi_then_text", inputs(U"\x1B[200~x"), {key('x', 0x2D)}},
        burst_case{"unknown_numbered_key", inputs(U"\x1B[99~"), {}},
        burst_case{"unknown_ss3_key", inputs(U"\x1BOj"), {}},
        // Keys curses leaves undecoded when the terminal type does not match the terminal.
        burst_case{"vt220_editing_keys", inputs(U"\x1B[1~\x1B[2~\x1B[3~\x1B[4~\x1B[5~\x1B[6~"),
                   {key(0, 0x47), key(0, 0x52), key(0, 0x53), key(0, 0x4F), key(0, 0x49),
                    key(0, 0x51)}},
        burst_case{"rxvt_home_end", inputs(U"\x1B[7~\x1B[8~"), {key(0, 0x47), key(0, 0x4F)}},
        burst_case{"vt220_function_keys", inputs(U"\x1B[11~\x1B[15~\x1B[17~\x1B[21~\x1B[23~\x1B[24~"),
                   {key(0, 0x3B), key(0, 0x3F), key(0, 0x40), key(0, 0x44), key(0, 0x85),
                    key(0, 0x86)}},
        burst_case{"cursor_keys_both_modes", inputs(U"\x1B[A\x1BOB\x1B[C\x1BOD\x1B[H\x1BOF"),
                   {key(0, 0x48), key(0, 0x50), key(0, 0x4D), key(0, 0x4B), key(0, 0x47),
                    key(0, 0x4F)}},
        burst_case{"ss3_function_keys", inputs(U"\x1BOP\x1BOS"), {key(0, 0x3B), key(0, 0x3E)}},
        burst_case{"linux_console_function_keys", inputs(U"\x1B[[A\x1B[[E"),
                   {key(0, 0x3B), key(0, 0x3F)}},
        burst_case{"csi_cut_short_by_a_key", inputs(U"\x1B[", {KEY_UP}), {key(0, 0x48)}},
        burst_case{"csi_cut_short_by_esc", inputs(U"\x1B[1\x1B"), {key(0x1B, 0x01)}},
        burst_case{"alt_with_digit_dropped", inputs(U"\x1B" U"1"), {}},
        burst_case{"esc_then_function_key", inputs(U"\x1B", {KEY_F(1)}),
                   {key(0x1B, 0x01), key(0, 0x3B)}},
        burst_case{"esc_then_ctrl_c", inputs(U"\x1B\x03"), {key(0x1B, 0x01), ctrl_break}},
        burst_case{"esc_then_enter", inputs(U"\x1B\r"), {key(0x1B, 0x01), key(0x0D, 0x1C)}},
        burst_case{"ctrl_c_is_break", inputs(U"\x03"), {ctrl_break}},
        burst_case{"utf8_decoded_text", inputs(U"\u00E9\u20ACn"), {key(0x82, 0), key('n', 0x31)}}),
    [](const testing::TestParamInfo<burst_case>& info) { return info.param.name; });

TEST(key_decoder, waits_for_the_rest_only_inside_a_sequence)
{
    key_decoder decoder;
    EXPECT_TRUE(decoder.feed({false, 0x1B}).empty());
    EXPECT_TRUE(decoder.holds_input());
    EXPECT_FALSE(decoder.inside_sequence());   // curses already waited after the Esc
    EXPECT_TRUE(decoder.feed({false, '['}).empty());
    EXPECT_TRUE(decoder.inside_sequence());
    EXPECT_TRUE(decoder.feed({false, '2'}).empty());
    EXPECT_TRUE(decoder.inside_sequence());
    const std::vector<keystroke> ins = decoder.feed({false, '~'});
    ASSERT_EQ(ins.size(), 1u);
    EXPECT_EQ(show(ins[0]), show(key(0, 0x52)));
    EXPECT_FALSE(decoder.holds_input());
}

}  // namespace
