// PC text attributes in curses terms: colour pairs and video attributes for terminals with
// 16, 8 or no colours.
#pragma once

#include <curses.h>

#include <cstdint>

namespace terminal {

enum class colour_depth {
    none,      // no colours: bold for bright, reverse video for a coloured background
    eight,     // 8 colours: bold for bright foregrounds
    sixteen,   // the PC's 16 foreground colours
};

// What the terminal offers: 16 colours need 128 pairs, 8 need 64.
colour_depth depth_for(bool has_colours, int colours, int colour_pairs);

// The curses colour (red is 1) of a PC colour (blue is 1), 0 to 15; 8 to 15 are the bright
// ones.
short curses_colour(uint8_t pc_colour);

struct curses_style {
    short pair = 0;
    attr_t attrs = A_NORMAL;
};

// How a cell in the PC attribute attr is drawn: bits 0-2 foreground, bit 3 intensity,
// bits 4-6 background, bit 7 blink.
curses_style style_for(uint8_t attr, colour_depth depth);

// The pairs style_for uses: pair 0 (light grey on black, the terminal's default pair) and
// 1 to pair_count - 1, each to be set up with init_pair.
int pair_count(colour_depth depth);
struct pair_colours {
    short foreground;
    short background;
};
pair_colours colours_of_pair(short pair, colour_depth depth);

}  // namespace terminal
