// The 16 colours of the PC's text mode and how an attribute byte picks them: the foreground
// is the low nibble, the background bits 4-6, and bit 7 makes the foreground blink.
#pragma once

#include <array>
#include <cstdint>

namespace screen_log {

struct rgb {
    uint8_t red, green, blue;
};

// Index bit 0 is blue, bit 1 green, bit 2 red, bit 3 intensity; colour 6 is brown, not the
// dark yellow the bits would give.
constexpr std::array<rgb, 16> palette{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xaa}, {0x00, 0xaa, 0x00}, {0x00, 0xaa, 0xaa},
    {0xaa, 0x00, 0x00}, {0xaa, 0x00, 0xaa}, {0xaa, 0x55, 0x00}, {0xaa, 0xaa, 0xaa},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xff}, {0x55, 0xff, 0x55}, {0x55, 0xff, 0xff},
    {0xff, 0x55, 0x55}, {0xff, 0x55, 0xff}, {0xff, 0xff, 0x55}, {0xff, 0xff, 0xff},
}};

static_assert(palette[1].blue == 0xaa && palette[1].red == 0, "colour 1 is blue");
static_assert(palette[6].green == 0x55, "colour 6 is brown");
static_assert(palette[15].red == 0xff && palette[15].green == 0xff && palette[15].blue == 0xff);

constexpr int foreground(uint8_t attr) { return attr & 0x0F; }
constexpr int background(uint8_t attr) { return attr >> 4 & 0x07; }
constexpr bool blinks(uint8_t attr) { return attr & 0x80; }

static_assert(foreground(0x1F) == 15 && background(0x1F) == 1 && !blinks(0x1F));
static_assert(foreground(0xF0) == 0 && background(0xF0) == 7 && blinks(0xF0));

}  // namespace screen_log
