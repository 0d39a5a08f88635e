// The nesting scan that stands before the TOML parser, checked against the parser itself:
// for each document the scan must count exactly the levels of the tree the parser builds.
// Counting fewer would let a deep file reach the parser; counting more would refuse a good
// one.
#include <gtest/gtest.h>
#include <toml++/toml.h>


#include "host/machine/toml_nesting.h"
#include "tests/support/toml_levels.h"

namespace {

struct nesting_case {
    const char* name;
    std::string toml;
    std::size_t depth;   // tables and arrays around the deepest value
};

void PrintTo(const nesting_case& c, std::ostream* out) { *out << c.name; }

class toml_nesting : public testing::TestWithParam<nesting_case> {};

TEST_P(toml_nesting, counts_the_levels_the_parser_builds)
{
    const nesting_case& c = GetParam();
    const toml::table root = toml::parse(c.toml);
    ASSERT_EQ(test::toml_levels(root) - 1, c.depth) << "the case's own depth is wrong";
    EXPECT_EQ(machines::line_nested_deeper_than(c.toml, c.depth), std::nullopt);
    EXPECT_NE(machines::line_nested_deeper_than(c.toml, c.depth - 1), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    table, toml_nesting,
    testing::Values(
        nesting_case{"header", "[a.b]", 2},
        nesting_case{"array_of_tables_header", "[[a.b]]\n[[a.b]]", 3},
        nesting_case{"dotted_key_below_a_header", "[a]\nb.c.d = 1\n[e]\nf = 1", 3},
        nesting_case{"spaced_dotted_key", "a . b\t. c = 1", 2},
        nesting_case{"quoted_keys_with_dots", "[\"a.b.c\"]\n'd.e.f' = 1\n\"g.[h]\".i = 2", 2},
        nesting_case{"dots_in_values", "[t]\nx = 1.5\ny = 1979-05-27T07:32:00.999Z\nz = [2.5, 3.5e1]", 2},
        nesting_case{"brackets_in_strings",
                     "[t]\nx = \"[[{a.b}]]\"\ny = 'a.b.[c'\nz = \"\\\"[[{\"\nw = \"\\\\\"", 1},
        nesting_case{"multi_line_strings",
                     "[t]\nx = \"\"\"\n[[[a.b.c]]]\n\\\"\"\"{\"\"\"\"\"\ny = '''\n{a.b.c = 1}\n'''''", 1},
        nesting_case{"quotes_next_to_the_closing_ones",
                     "x = [\"\"\"a\"\"\"\", '''a'''', [[1]]]", 3},
        nesting_case{"comments", "[t] # [a.b.c.d]\n# x.y.z = {a = [[[1]]]}\nk = 1 # .[{", 1},
        nesting_case{"array_over_lines", "x = [\n  [1, 2], # ]]\n  [[3]],\n]", 3},
        nesting_case{"inline_tables", "x = {a.b = {c = [1]}, d = 2}", 4},
        nesting_case{"comma_ends_a_dotted_key_in_an_inline_table", "x = {a.b.c = 1, d = [[1]]}", 3},
        nesting_case{"array_of_inline_tables", "x = [{a.b = 1}, {c = [1]}, {}]", 3},
        nesting_case{"empty_inline_table_and_array", "x = {}\ny = [[]]\n[z]", 2}),
    [](const testing::TestParamInfo<nesting_case>& info) { return std::string(info.param.name); });

TEST(toml_nesting, names_the_line_where_it_goes_too_deep)
{
    EXPECT_EQ(machines::line_nested_deeper_than("a = 1\n\n[b.c.d]\n", 2), 3u);
    // Line ends inside a multi-line string and an array count.
    EXPECT_EQ(machines::line_nested_deeper_than("x = \"\"\"\n\n\"\"\"\ny = [\n[\n[1]]]", 2), 6u);
}

}  // namespace
