// Draws the virtual PC's screen in the terminal: only the cells that changed since the last
// time, then the BIOS cursor, in one update.
#pragma once

#include <array>
#include <cstdint>

#include "host/terminal/colours.h"
#include "host/vpc/virtual_pc.h"

namespace terminal {

class screen_painter {
public:
    explicit screen_painter(colour_depth depth) : depth_(depth) {}

    // Sends the screen to the terminal if it changed since the last paint (or must be drawn
    // in full).
    void paint(const vpc::virtual_pc& pc);
    // The terminal's picture is lost (a new size): the next paint draws everything.
    void invalidate() { whole_ = true; }

private:
    using screen_cells = std::array<std::array<vpc::cell, vpc::screen_columns>, vpc::screen_rows>;

    void draw_cell(int row, int column, vpc::cell cell);

    colour_depth depth_;
    bool whole_ = true;
    bool cursor_shown_ = true;
    uint64_t painted_version_ = 0;
    screen_cells shown_{};   // what the terminal shows, where it fits
};

}  // namespace terminal
