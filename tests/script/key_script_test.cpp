#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "host/script/key_names.h"
#include "host/script/key_script.h"

namespace {

using script::key_item;
using script::parse_key_script;

std::vector<key_item> items_of(const script::key_script& keys)
{
    return std::vector<key_item>(keys.begin(), keys.end());
}

struct expected_key {
    uint8_t ascii;
    uint8_t scan;
    bool sets_break;
    bool ahead;
    std::string label;
};

struct parse_case {
    const char* name;
    std::string script;
    std::vector<expected_key> keys;
};

void PrintTo(const parse_case& c, std::ostream* out) { *out << c.name; }

class key_script_parses : public testing::TestWithParam<parse_case> {};

TEST_P(key_script_parses, into_keystrokes_with_labels)
{
    const parse_case& c = GetParam();
    const script::key_script keys = parse_key_script(c.script);
    const std::vector<key_item> items = items_of(keys);
    ASSERT_EQ(keys.size(), c.keys.size());
    ASSERT_EQ(items.size(), c.keys.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(items[i].key.ascii, c.keys[i].ascii);
        EXPECT_EQ(items[i].key.scan, c.keys[i].scan);
        EXPECT_EQ(items[i].key.sets_break, c.keys[i].sets_break);
        EXPECT_EQ(items[i].ahead, c.keys[i].ahead);
        EXPECT_EQ(items[i].label, c.keys[i].label);
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, key_script_parses,
    testing::Values(
        parse_case{"empty", "", {}},
        parse_case{"letters_and_shifted_digits", "yY1!", {{'y', 0x15, false, false, "y"}, {'Y', 0x15, false, false, "Y"},
                            {'1', 0x02, false, false, "1"}, {'!', 0x02, false, false, "!"}}},
        parse_case{"punctuation_and_space", "`~-_=+[{]}\\|;:'\",./?> ",
                   {{'`', 0x29, false, false, "`"},  {'~', 0x29, false, false, "~"},
                    {'-', 0x0C, false, false, "-"},  {'_', 0x0C, false, false, "_"},
                    {'=', 0x0D, false, false, "="},  {'+', 0x0D, false, false, "+"},
                    {'[', 0x1A, false, false, "["},  {'{', 0x1A, false, false, "{"},
                    {']', 0x1B, false, false, "]"},  {'}', 0x1B, false, false, "}"},
                    {'\\', 0x2B, false, false, "\\"}, {'|', 0x2B, false, false, "|"},
                    {';', 0x27, false, false, ";"},  {':', 0x27, false, false, ":"},
                    {'\'', 0x28, false, false, "'"}, {'"', 0x28, false, false, "\""},
                    {',', 0x33, false, false, ","},  {'.', 0x34, false, false, "."},
                    {'/', 0x35, false, false, "/"},  {'?', 0x35, false, false, "?"},
                    {'>', 0x34, false, false, ">"},  {' ', 0x39, false, false, " "}}},
        parse_case{"named_keys_any_case", "<Enter><esc><BS><TAB><Space><lt>",
                   {{0x0D, 0x1C, false, false, "<Enter>"}, {0x1B, 0x01, false, false, "<esc>"},
                    {0x08, 0x0E, false, false, "<BS>"},    {0x09, 0x0F, false, false, "<TAB>"},
                    {' ', 0x39, false, false, "<Space>"},  {'<', 0x33, false, false, "<lt>"}}},
        parse_case{"cursor_keys", "<Home><Up><PgUp><Left><Right><End><Down><PgDn><Ins><Del>",
                   {{0, 0x47, false, false, "<Home>"}, {0, 0x48, false, false, "<Up>"},
                    {0, 0x49, false, false, "<PgUp>"}, {0, 0x4B, false, false, "<Left>"},
                    {0, 0x4D, false, false, "<Right>"}, {0, 0x4F, false, false, "<End>"},
                    {0, 0x50, false, false, "<Down>"}, {0, 0x51, false, false, "<PgDn>"},
                    {0, 0x52, false, false, "<Ins>"}, {0, 0x53, false, false, "<Del>"}}},
        parse_case{"function_keys", "<F1><F10><f11><F12>",
                   {{0, 0x3B, false, false, "<F1>"}, {0, 0x44, false, false, "<F10>"},
                    {0, 0x85, false, false, "<f11>"}, {0, 0x86, false, false, "<F12>"}}},
        parse_case{"alt_letters_and_break", "<Alt-X><alt-q><Break>",
                   {{0, 0x2D, false, false, "<Alt-X>"}, {0, 0x10, false, false, "<alt-q>"},
                    {0, 0, true, false, "<Break>"}}},
        // Line ends separate answers in a file and type nothing.
        parse_case{"line_ends_type_nothing", "Y\r\nN\n<Enter>\n", {{'Y', 0x15, false, false, "Y"},
                                         {'N', 0x31, false, false, "N"},
                                         {0x0D, 0x1C, false, false, "<Enter>"}}},
        parse_case{"keys_typed_ahead", "a<Ahead>b<ahead><Enter>c",
                   {{'a', 0x1E, false, false, "a"}, {'b', 0x30, false, true, "b"},
                    {0x0D, 0x1C, false, true, "<Enter>"}, {'c', 0x2E, false, false, "c"}}},
        // UTF-8 characters type their code page 437 byte, Alt and keypad style.
        parse_case{"utf8_code_page_characters", "\xC3\xA9\xE2\x94\x80\xE2\x96\x88\xE2\x98\xBA",
                   {{0x82, 0, false, false, "\xC3\xA9"}, {0xC4, 0, false, false, "\xE2\x94\x80"},
                    {0xDB, 0, false, false, "\xE2\x96\x88"}, {0x01, 0, false, false, "\xE2\x98\xBA"}}},
        // A raw control character is the key that types it.
        parse_case{"raw_control_characters", "\t\x1b\x03", {{0x09, 0x0F, false, false, "\t"}, {0x1B, 0x01, false, false, "\x1b"},
                                  {0x03, 0x2E, false, false, "\x03"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct error_case {
    const char* name;
    std::string script;
    std::string message;
};

void PrintTo(const error_case& c, std::ostream* out) { *out << c.name; }

class key_script_rejects : public testing::TestWithParam<error_case> {};

TEST_P(key_script_rejects, with_the_position_and_the_problem)
{
    const error_case& c = GetParam();
    try {
        parse_key_script(c.script);
        FAIL() << "parsed: " << c.script;
    } catch (const script::key_script_error& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, key_script_rejects,
    testing::Values(
        error_case{"unknown_name", "YN<Foo>", "line 1, column 3: unknown key <Foo>"},
        error_case{"empty_name", "<>", "line 1, column 1: unknown key <>"},
        error_case{"alt_with_a_digit", "<Alt-1>", "line 1, column 1: unknown key <Alt-1>"},
        error_case{"function_key_past_f12", "<F13>", "line 1, column 1: unknown key <F13>"},
        error_case{"unclosed_name_at_the_end", "Y\nN<Enter",
                   "line 2, column 2: \"<\" without a closing \">\" (write <lt> for the character <)"},
        error_case{"unclosed_name_before_a_line_end", "a<b\n>", "line 1, column 2: \"<\" without a closing \">\" (write <lt> for the "
                             "character <)"},
        error_case{"character_outside_code_page_437", "\xC3\xA9\xE2\x82\xAC", "line 1, column 2: U+20AC \"\xE2\x82\xAC\" is not a code "
                                           "page 437 character"},
        error_case{"malformed_utf8_byte", "ab\xFF", "line 1, column 3: malformed UTF-8 (byte 0xFF)"},
        error_case{"cut_utf8_sequence", "\xC3", "line 1, column 1: malformed UTF-8 (byte 0xC3)"},
        error_case{"nul_character", std::string("a\0b", 3), "line 1, column 2: the NUL character is not a key"},
        error_case{"ahead_without_a_key", "Y<Ahead>\n", "line 1, column 2: <Ahead> is not followed by a key"},
        error_case{"ahead_twice", "<Ahead><Ahead>Y",
                   "line 1, column 8: <Ahead> must be followed by a key, not by another <Ahead>"}),
    [](const auto& info) { return std::string(info.param.name); });

// key_label names each keystroke by a script item that types it again.
TEST(key_label, parses_back_to_the_same_keystroke)
{
    const std::vector<std::string> scripts = {
        "Y", "y", "1", "?", "~", "<Enter>", "<Esc>", "<BS>", "<Tab>", "<Space>", "<lt>",
        "<Home>", "<Up>", "<PgUp>", "<Left>", "<Right>", "<End>", "<Down>", "<PgDn>", "<Ins>",
        "<Del>", "<F1>", "<F5>", "<F10>", "<F11>", "<F12>", "<Break>", "<Alt-A>", "<Alt-Z>",
        "\xC3\xA9", "\xE2\x94\x80", "\xE2\x98\xBA"};
    for (const std::string& text : scripts) {
        SCOPED_TRACE(text);
        const auto item = *parse_key_script(text).begin();
        const std::string label = script::key_label(item.key);
        EXPECT_EQ(label, text);
        const auto again = *parse_key_script(label).begin();
        EXPECT_EQ(again.key.ascii, item.key.ascii);
        EXPECT_EQ(again.key.scan, item.key.scan);
        EXPECT_EQ(again.key.sets_break, item.key.sets_break);
    }
}

TEST(key_label, names_keys_no_script_types)
{
    EXPECT_EQ(script::key_label({0x0D, 0xE0, false}), "<Enter>");   // keypad Enter
    EXPECT_EQ(script::key_label({0, 0x73, false}), "<scan 0x73>");   // Ctrl-Left
}

}  // namespace
