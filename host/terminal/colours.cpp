#include "host/terminal/colours.h"

namespace terminal {

namespace {

constexpr uint8_t intensity_bit = 0x08;
constexpr uint8_t blink_bit = 0x80;

// Pairs are numbered so that light grey on black, the PC's normal attribute, is pair 0, the
// one curses sets up by itself: the foreground's low bits are flipped.
constexpr int light_grey = 7;

int foregrounds(colour_depth depth) { return depth == colour_depth::sixteen ? 16 : 8; }

}  // namespace

colour_depth depth_for(bool has_colours, int colours, int colour_pairs)
{
    if (!has_colours)
        return colour_depth::none;
    if (colours >= 16 && colour_pairs >= 128)
        return colour_depth::sixteen;
    if (colours >= 8 && colour_pairs >= 64)
        return colour_depth::eight;
    return colour_depth::none;
}

short curses_colour(uint8_t pc_colour)
{
    // PC: black, blue, green, cyan, red, magenta, brown, light grey.
    static constexpr short order[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    const short base = order[pc_colour & 7];
    return static_cast<short>((pc_colour & intensity_bit) ? base + 8 : base);
}

curses_style style_for(uint8_t attr, colour_depth depth)
{
    curses_style style;
    if (attr & blink_bit)
        style.attrs |= A_BLINK;
    const uint8_t foreground = attr & 0x0F;
    const uint8_t background = (attr >> 4) & 0x07;
    if (depth == colour_depth::none) {
        if (foreground & intensity_bit)
            style.attrs |= A_BOLD;
        if (background != 0)
            style.attrs |= A_REVERSE;
        return style;
    }
    int shown = foreground;
    if (depth == colour_depth::eight) {
        if (foreground & intensity_bit)
            style.attrs |= A_BOLD;
        shown &= 7;
    }
    style.pair = static_cast<short>(background * foregrounds(depth) + (shown ^ light_grey));
    return style;
}

int pair_count(colour_depth depth)
{
    return depth == colour_depth::none ? 1 : 8 * foregrounds(depth);
}

pair_colours colours_of_pair(short pair, colour_depth depth)
{
    const int per_background = foregrounds(depth);
    const int foreground = (pair % per_background) ^ light_grey;
    const int background = pair / per_background;
    return {curses_colour(static_cast<uint8_t>(foreground)),
            curses_colour(static_cast<uint8_t>(background))};
}

}  // namespace terminal
