// The animated title that opens the run: five large glyphs built up cell by cell, then five
// centred lines of text.
#pragma once

#include <cstdint>

#include "console/screen.h"

// One cell of a glyph: rows above the base row in the low byte (1-12), columns right of the
// base column in the high byte (1-8). A cell list ends with the word 0.
using glyph_cell = uint16_t;

struct splash_glyph {
    const glyph_cell* cells;   // in drawing order
    uint8_t base_row;
    uint8_t base_column;
    uint8_t fill;              // the character of every cell
    text_attr attr;
    uint8_t pause_phase;       // 0-7: which cells of each run of eight are followed by a pause
};

// One line of the title text; the list ends with a record whose next is null.
struct splash_line {
    const splash_line* next;
    uint16_t position;         // row in the high byte, column in the low byte
    const char* text;
};

void draw_splash();
void draw_glyph(const splash_glyph& glyph);
void draw_text_at(const char* text, uint16_t position, text_attr attr);
