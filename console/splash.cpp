#include "console/splash.h"

#include "pc/pc.h"

namespace {

constexpr uint8_t block = 0xDB;

constexpr glyph_cell at(uint8_t right, uint8_t up)
{
    return static_cast<glyph_cell>((right << 8) | up);
}

// The letters D I S K M, each traced stroke by stroke as a pen would draw it.
constexpr glyph_cell letter_d[] = {
    at(1, 1), at(1, 2), at(1, 3), at(1, 4), at(1, 5), at(1, 6),
    at(1, 7), at(1, 8), at(1, 9), at(1, 10), at(1, 11), at(1, 12),
    at(2, 12), at(3, 12), at(4, 12), at(5, 12), at(6, 12),
    at(7, 11), at(7, 10), at(7, 9), at(7, 8), at(7, 7),
    at(7, 6), at(7, 5), at(7, 4), at(7, 3), at(7, 2),
    at(6, 1), at(5, 1), at(4, 1), at(3, 1), at(2, 1),
    0,
};

constexpr glyph_cell letter_i[] = {
    at(2, 12), at(3, 12), at(4, 12), at(5, 12), at(6, 12), at(7, 12), at(8, 12),
    at(5, 11), at(5, 10), at(5, 9), at(5, 8), at(5, 7),
    at(5, 6), at(5, 5), at(5, 4), at(5, 3), at(5, 2),
    at(2, 1), at(3, 1), at(4, 1), at(5, 1), at(6, 1), at(7, 1), at(8, 1),
    0,
};

constexpr glyph_cell letter_s[] = {
    at(7, 12), at(6, 12), at(5, 12), at(4, 12), at(3, 12), at(2, 12),
    at(1, 11), at(1, 10), at(1, 9), at(1, 8),
    at(2, 7), at(3, 7), at(4, 7), at(5, 7), at(6, 7),
    at(7, 6), at(7, 5), at(7, 4), at(7, 3), at(7, 2),
    at(6, 1), at(5, 1), at(4, 1), at(3, 1), at(2, 1), at(1, 1),
    0,
};

constexpr glyph_cell letter_k[] = {
    at(1, 12), at(1, 11), at(1, 10), at(1, 9), at(1, 8), at(1, 7),
    at(1, 6), at(1, 5), at(1, 4), at(1, 3), at(1, 2), at(1, 1),
    at(7, 12), at(6, 11), at(5, 10), at(4, 9), at(3, 8), at(2, 7),
    at(2, 6), at(3, 5), at(4, 4), at(5, 3), at(6, 2), at(7, 1),
    0,
};

constexpr glyph_cell letter_m[] = {
    at(1, 1), at(1, 2), at(1, 3), at(1, 4), at(1, 5), at(1, 6),
    at(1, 7), at(1, 8), at(1, 9), at(1, 10), at(1, 11), at(1, 12),
    at(2, 11), at(3, 10), at(4, 9), at(5, 10), at(6, 11),
    at(7, 12), at(7, 11), at(7, 10), at(7, 9), at(7, 8), at(7, 7),
    at(7, 6), at(7, 5), at(7, 4), at(7, 3), at(7, 2), at(7, 1),
    0,
};

constexpr splash_glyph glyphs[] = {
    {letter_d, 15, 15, block, 0x0A, 0},
    {letter_i, 15, 25, block, 0x0B, 3},
    {letter_s, 15, 35, block, 0x0C, 2},
    {letter_k, 15, 45, block, 0x0D, 5},
    {letter_m, 15, 55, block, 0x0E, 7},
};

constexpr uint16_t centred(uint8_t row, const char* text)
{
    uint16_t length = 0;
    while (text[length] != 0)
        ++length;
    return static_cast<uint16_t>((row << 8) | ((80 - length) / 2));
}

constexpr const char title_text[] = "D I S K M I L L";
constexpr const char version_text[] = "Ver. 1.70";
constexpr const char purpose_text[] = "The mass formatter for diskettes";
constexpr const char setup_text[] = "Configuration and installation";
constexpr const char start_text[] = "Getting ready...";

constexpr splash_line lines_end{nullptr, 0, ""};
constexpr splash_line start_line{&lines_end, centred(23, start_text), start_text};
constexpr splash_line setup_line{&start_line, centred(22, setup_text), setup_text};
constexpr splash_line purpose_line{&setup_line, centred(21, purpose_text), purpose_text};
constexpr splash_line version_line{&purpose_line, centred(20, version_text), version_text};
constexpr splash_line title_line{&version_line, centred(19, title_text), title_text};

}  // namespace

void draw_glyph(const splash_glyph& glyph)
{
    for (uint16_t k = 0; glyph.cells[k] != 0; ++k) {
        const uint8_t up = static_cast<uint8_t>(glyph.cells[k] & 0xFF);
        const uint8_t right = static_cast<uint8_t>(glyph.cells[k] >> 8);
        bios_set_cursor(static_cast<uint8_t>(glyph.base_row - up),
                        static_cast<uint8_t>(glyph.base_column + right));
        bios_write_cells(glyph.fill, glyph.attr, 1);
        const uint16_t step = static_cast<uint16_t>((k - glyph.pause_phase) & 7);
        if (step == 0 || step == 2)
            wait_ticks(1);
    }
}

void draw_text_at(const char* text, uint16_t position, text_attr attr)
{
    const uint8_t row = static_cast<uint8_t>(position >> 8);
    const uint8_t column = static_cast<uint8_t>(position & 0xFF);
    for (uint16_t i = 0;; ++i) {
        bios_set_cursor(row, static_cast<uint8_t>(column + i));
        if (text[i] == 0)
            return;
        bios_write_cells(static_cast<uint8_t>(text[i]), attr, 1);
    }
}

void draw_splash()
{
    bios_clear_window(0, 0, 24, 79, attr_normal);
    for (const splash_glyph& glyph : glyphs)
        draw_glyph(glyph);
    for (const splash_line* line = &title_line; line->next != nullptr; line = line->next)
        draw_text_at(line->text, line->position, attr_bright);
    wait_ticks(18);
}
