// Screen output: the lowest layer above the PC services. Every character of the dialogue goes
// through put_cell.
#pragma once

#include <cstdint>

using text_attr = uint8_t;

constexpr text_attr attr_normal = 7;
constexpr text_attr attr_bright = 15;
constexpr text_attr attr_yellow = 14;
constexpr text_attr attr_title = 11;
constexpr text_attr attr_prompt = 10;

void clear_screen();
void set_cursor(uint8_t row, uint8_t column);
void put_cell(uint8_t ch, text_attr attr);
// Returns once the tick counter has advanced by at least ticks since the call began.
void wait_ticks(uint16_t ticks);
