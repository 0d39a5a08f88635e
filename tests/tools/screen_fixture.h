// Small screens for the tests of the pictures: blank light grey on black, a few cells set.
#pragma once

#include <string_view>

#include "tools/screen_log_reader.h"

namespace test {

inline screen_log::record blank_screen()
{
    screen_log::record r;
    for (auto& row : r.glyphs)
        row.fill(' ');
    for (auto& row : r.attrs)
        row.fill(0x07);
    return r;
}

// Writes the code page 437 bytes from (row, column) on, all in one attribute.
inline void put(screen_log::record& r, int row, int column, std::string_view bytes, uint8_t attr)
{
    for (char byte : bytes) {
        r.glyphs[row][column] = static_cast<uint8_t>(byte);
        r.attrs[row][column++] = attr;
    }
}

}  // namespace test
