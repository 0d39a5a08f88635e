#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "host/terminal/colours.h"

namespace {

using terminal::colour_depth;
using terminal::colours_of_pair;
using terminal::curses_colour;
using terminal::style_for;

TEST(colour_depth, follows_colours_and_pairs)
{
    EXPECT_EQ(terminal::depth_for(false, 0, 0), colour_depth::none);
    EXPECT_EQ(terminal::depth_for(false, 256, 65536), colour_depth::none);
    EXPECT_EQ(terminal::depth_for(true, 8, 64), colour_depth::eight);
    EXPECT_EQ(terminal::depth_for(true, 16, 64), colour_depth::eight);   // too few pairs
    EXPECT_EQ(terminal::depth_for(true, 16, 256), colour_depth::sixteen);
    EXPECT_EQ(terminal::depth_for(true, 256, 65536), colour_depth::sixteen);
    EXPECT_EQ(terminal::depth_for(true, 8, 32), colour_depth::none);
}

TEST(curses_colour, puts_the_pc_order_in_curses_order)
{
    // PC: black, blue, green, cyan, red, magenta, brown, light grey, then the bright ones.
    const short expected[16] = {COLOR_BLACK,   COLOR_BLUE,      COLOR_GREEN,     COLOR_CYAN,
                                COLOR_RED,     COLOR_MAGENTA,   COLOR_YELLOW,    COLOR_WHITE,
                                COLOR_BLACK + 8, COLOR_BLUE + 8, COLOR_GREEN + 8, COLOR_CYAN + 8,
                                COLOR_RED + 8, COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};
    for (uint8_t pc = 0; pc < 16; ++pc)
        EXPECT_EQ(curses_colour(pc), expected[pc]) << "PC colour " << int{pc};
}

struct depth_case {
    colour_depth depth;
    int foreground_mask;   // the foreground bits that the colour carries
    bool bold_for_bright;
};

const char* depth_name(colour_depth depth)
{
    switch (depth) {
    case colour_depth::none: return "no_colours";
    case colour_depth::eight: return "eight_colours";
    case colour_depth::sixteen: return "sixteen_colours";
    }
    return "unknown_depth";
}

void PrintTo(const depth_case& c, std::ostream* out) { *out << depth_name(c.depth); }

class every_attribute : public testing::TestWithParam<depth_case> {};

TEST_P(every_attribute, gets_its_colours_from_its_pair)
{
    const depth_case& c = GetParam();
    std::set<short> pairs;
    for (int attr = 0; attr < 256; ++attr) {
        SCOPED_TRACE("attribute " + std::to_string(attr));
        const terminal::curses_style style = style_for(static_cast<uint8_t>(attr), c.depth);
        ASSERT_GE(style.pair, 0);
        ASSERT_LT(style.pair, terminal::pair_count(c.depth));
        const terminal::pair_colours colours = colours_of_pair(style.pair, c.depth);
        EXPECT_EQ(colours.foreground, curses_colour(static_cast<uint8_t>(attr & c.foreground_mask)));
        EXPECT_EQ(colours.background, curses_colour(static_cast<uint8_t>((attr >> 4) & 7)));
        EXPECT_EQ((style.attrs & A_BOLD) != 0, c.bold_for_bright && (attr & 0x08) != 0);
        EXPECT_EQ((style.attrs & A_BLINK) != 0, (attr & 0x80) != 0);
        EXPECT_EQ(style.attrs & ~(A_BOLD | A_BLINK), A_NORMAL);
        pairs.insert(style.pair);
    }
    // Every pair is used, so none is wasted and none is shared by two colour choices.
    EXPECT_EQ(static_cast<int>(pairs.size()), terminal::pair_count(c.depth));
}

INSTANTIATE_TEST_SUITE_P(table, every_attribute,
                         testing::Values(depth_case{colour_depth::sixteen, 0x0F, false},
                                         depth_case{colour_depth::eight, 0x07, true}),
                         [](const testing::TestParamInfo<depth_case>& info) {
                             return std::string(depth_name(info.param.depth));
                         });

TEST(colour_pairs, light_grey_on_black_is_the_default_pair)
{
    EXPECT_EQ(style_for(0x07, colour_depth::sixteen).pair, 0);
    EXPECT_EQ(style_for(0x07, colour_depth::eight).pair, 0);
    // Bright white on black: its own colour with 16, bold light grey with 8.
    const auto sixteen = style_for(0x0F, colour_depth::sixteen);
    EXPECT_EQ(colours_of_pair(sixteen.pair, colour_depth::sixteen).foreground, COLOR_WHITE + 8);
    const auto eight = style_for(0x0F, colour_depth::eight);
    EXPECT_EQ(eight.pair, 0);
    EXPECT_EQ(eight.attrs, A_BOLD);
}

TEST(colour_pairs, without_colours_bright_is_bold_and_a_background_is_reverse)
{
    EXPECT_EQ(style_for(0x07, colour_depth::none).attrs, A_NORMAL);
    EXPECT_EQ(style_for(0x0F, colour_depth::none).attrs, A_BOLD);
    EXPECT_EQ(style_for(0x70, colour_depth::none).attrs, A_REVERSE);
    EXPECT_EQ(style_for(0x9F, colour_depth::none).attrs, A_BOLD | A_BLINK | A_REVERSE);
    EXPECT_EQ(style_for(0x9F, colour_depth::none).pair, 0);
}

}  // namespace
