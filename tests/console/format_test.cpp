#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/format.h"
#include "console/screen.h"
#include "tests/support/program_pc.h"

namespace {

struct format_case {
    const char* name;
    const char* format;
    std::vector<format_word> args;
    std::string expected;              // row 0 from column 0, trailing blanks removed
    std::vector<uint8_t> attrs = {};   // when given: the attribute of each cell from column 0
};

void PrintTo(const format_case& c, std::ostream* out) { *out << c.name; }

class con_vprintf_directives : public testing::TestWithParam<format_case> {};

TEST_P(con_vprintf_directives, print_as_the_formatter_defines_them)
{
    const format_case& c = GetParam();
    test::program_pc machine;
    int16_t result = -1;
    machine.run([&] {
        result = con_vprintf(c.format, format_args{c.args.data(), static_cast<uint16_t>(c.args.size())});
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(machine.screen().text(0), c.expected);
    for (std::size_t column = 0; column < c.attrs.size(); ++column)
        EXPECT_EQ(machine.screen().attr(0, static_cast<int>(column)), c.attrs[column]) << "column " << column;
}

format_word str(const char* text) { return to_format_word(text); }

INSTANTIATE_TEST_SUITE_P(
    table, con_vprintf_directives,
    testing::Values(
        format_case{"plain_text_in_attribute_7", "ab", {}, "ab", {7, 7}},
        format_case{"width_pads_with_spaces", "%5d", {42}, "   42"},
        format_case{"zero_fill", "%05d", {42}, "00042"},
        format_case{"lone_zero_gives_no_width", "%0d|%d", {42, 42}, "42|42"},
        format_case{"width_keeps_last_digits", "%2d", {123}, "23"},
        format_case{"unsigned", "%d", {0xFFFF}, "65535"},
        format_case{"only_low_16_bits", "%d", {0x12345}, "9029"},
        format_case{"hex_truncated", "%2x", {0x3F0}, "f0"},
        format_case{"hex_width_3", "%3x", {0x3F0}, "3f0"},
        format_case{"hex_zero", "%x", {0}, "0"},
        format_case{"hex_zero_filled", "%04x", {0xAB}, "00ab"},
        format_case{"long_six_digits", "%D", {100000 & 0xFFFF, 100000 >> 16}, "100000"},
        format_case{"long_width_10", "%10D", {70000 & 0xFFFF, 70000 >> 16}, "     70000"},
        format_case{"long_zero_filled", "%010D", {70000 & 0xFFFF, 70000 >> 16}, "0000070000"},
        format_case{"long_small_is_like_d", "%4D", {42, 0}, "  42"},
        format_case{"long_consumes_two_words", "%D %d", {1, 1, 7}, "65537 7"},
        format_case{"string_and_char", "%s-%c", {str("abc"), 'Z'}, "abc-Z"},
        format_case{"string_ignores_width", "%9s", {str("ab")}, "ab"},
        format_case{"null_string_prints_nothing", "[%s]", {0}, "[]"},
        format_case{"missing_args_read_as_zero", "[%s]%d%c", {}, "[]0" + std::string(1, '\0')},
        format_case{"percent", "100%%", {}, "100%"},
        format_case{"unknown_dropped", "%-5d", {42}, "5d"},
        format_case{"unknown_consumes_nothing", "%q%d", {42}, "42"},
        format_case{"skip_argument", "%n%d", {1, 2}, "2"},
        format_case{"attribute_set", "a%ab", {0x1E}, "ab", {7, 0x1E}},
        format_case{"attribute_low_byte", "%ab", {0x11E}, "b", {0x1E}},
        format_case{"intensity_toggle", "a\x02" "b\x02" "c", {}, "abc", {7, 15, 7}},
        format_case{"intensity_directive", "a%\x02" "b", {}, "ab", {7, 15}},
        format_case{"swap_colours", "%\x12" "a%\x12" "b", {}, "ab", {0x70, 7}},
        format_case{"swap_keeps_intensity_and_blink", "%a%\x12" "a", {0x1E}, "a", {0x69}},
        format_case{"swap_blink_bit", "%a%\x12" "a", {0x9E}, "a", {0xE9}},
        format_case{"blink_toggle", "%\x06" "a%\x06" "b", {}, "ab", {0x87, 7}},
        format_case{"controls_outside_directive_are_shown", "\x06\x12", {}, "\x06\x12"},
        format_case{"erase_directive_uses_7", "%axyz\r%e", {0x1E}, "", {7, 7, 7}},
        format_case{"erase_byte_uses_current", "%axyz\r\x1F", {0x1E}, "", {0x1E, 0x1E, 0x1E}},
        format_case{"tab", "a\tb", {}, "a       b"},
        format_case{"string_bytes_unprocessed", "%s", {str("a\x02" "b")}, "a\x02" "b", {7, 7, 7}},
        format_case{"trailing_percent", "ab%", {}, "ab"},
        format_case{"trailing_width", "ab%05", {}, "ab"},
        format_case{"width_over_15_is_cut", "%20d", {42}, std::string(13, ' ') + "42"},
        format_case{"width_wraps_in_16_bits", "%65538d", {123}, "23"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(con_vprintf, newline_is_cr_lf_but_char_10_is_a_bare_line_feed)
{
    test::program_pc machine;
    machine.run([] {
        set_cursor(2, 5);
        con_printf("a\nb");
        set_cursor(10, 5);
        con_printf("a%cb", 10);
    });
    EXPECT_EQ(machine.screen().text(2), "     a");
    EXPECT_EQ(machine.screen().text(3), "b");
    EXPECT_EQ(machine.screen().text(10), "     a");
    EXPECT_EQ(machine.screen().text(11), std::string(6, ' ') + "b");
}

TEST(con_vprintf, every_call_starts_over)
{
    const format_word words[] = {0x1E, 5};
    const format_args args{words, 2};
    test::program_pc machine;
    machine.run([&] {
        con_vprintf("%a%d ", args);
        con_vprintf("%n%d", args);
    });
    EXPECT_EQ(machine.screen().text(0), "5 5");
    EXPECT_EQ(machine.screen().attr(0, 0), 0x1E);
    EXPECT_EQ(machine.screen().attr(0, 2), 7);
}

enum class field { dec, hex, long_dec };

struct field_case {
    field kind;
    uint32_t value;
    int16_t width;
    const char* expected;
};

const char* kind_name(field kind)
{
    switch (kind) {
    case field::dec: return "dec";
    case field::hex: return "hex";
    case field::long_dec: return "long_dec";
    }
    return "?";
}

// dec_65535_width_3, long_dec_100000_width_minus_1
std::string case_name(const field_case& c)
{
    std::string width = c.width < 0 ? "minus_" + std::to_string(-c.width) : std::to_string(c.width);
    return std::string(kind_name(c.kind)) + "_" + std::to_string(c.value) + "_width_" + width;
}

void PrintTo(const field_case& c, std::ostream* out) { *out << case_name(c); }

class number_field : public testing::TestWithParam<field_case> {};

TEST_P(number_field, is_the_number_cut_or_padded_to_the_width)
{
    const field_case& c = GetParam();
    char buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    char* result = nullptr;
    switch (c.kind) {
    case field::dec: result = dec_field(buffer, static_cast<uint16_t>(c.value), c.width); break;
    case field::hex: result = hex_field(buffer, static_cast<uint16_t>(c.value), c.width); break;
    case field::long_dec: result = long_dec_field(buffer, c.value, c.width); break;
    }
    EXPECT_EQ(result, buffer);
    EXPECT_STREQ(buffer, c.expected);
    // A field never takes more than the formatter's 16-byte buffer.
    EXPECT_LE(std::string(buffer).size(), 15u);
}

INSTANTIATE_TEST_SUITE_P(
    table, number_field,
    testing::Values(
        field_case{field::dec, 0, 0, "0"},
        field_case{field::dec, 0, -3, "000"},
        field_case{field::dec, 65535, 0, "65535"},
        field_case{field::dec, 65535, 3, "535"},
        field_case{field::dec, 7, 15, "              7"},
        field_case{field::dec, 7, 16, "              7"},
        field_case{field::dec, 7, -32768, "000000000000007"},
        field_case{field::hex, 0xBEEF, 0, "beef"},
        field_case{field::hex, 0xBEEF, -6, "00beef"},
        field_case{field::long_dec, 65536, 0, "65536"},
        field_case{field::long_dec, 655359999, 0, "655359999"},
        field_case{field::long_dec, 100000, 4, "100000"},
        field_case{field::long_dec, 100000, 1, "0100000"},
        field_case{field::long_dec, 100000, -1, " 100000"},
        field_case{field::long_dec, 123456789, 7, "3456789"},
        field_case{field::long_dec, 70000, -40, "000000000070000"},
        field_case{field::long_dec, 655360000, 0, "655360000"},
        field_case{field::long_dec, 4294967295u, 0, "4294967295"},
        field_case{field::long_dec, 4294967295u, 15, "     4294967295"},
        field_case{field::long_dec, 4294967295u, 1, "4967295"}),
    [](const auto& info) { return case_name(info.param); });

}  // namespace
