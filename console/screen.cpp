#include "console/screen.h"

#include "pc/pc.h"

namespace {
constexpr uint8_t last_row = 24;
constexpr uint8_t last_column = 79;
constexpr uint8_t erase_to_end = 0x1F;

// A cursor set beyond the last column by a caller gets no cells rather than a wrapped count.
uint16_t spaces_between(uint8_t column, uint16_t end)
{
    return column < end ? static_cast<uint16_t>(end - column) : 0;
}
}  // namespace

void clear_screen()
{
    bios_clear_window(0, 0, last_row, last_column, attr_normal);
    bios_set_cursor(0, 0);
}

void set_cursor(uint8_t row, uint8_t column) { bios_set_cursor(row, column); }

void put_cell(uint8_t ch, text_attr attr)
{
    uint8_t row = 0;
    uint8_t column = 0;
    switch (ch) {
    case 0x0D:
    case 0x0A:
    case 0x07:
    case 0x08:
        bios_teletype(ch);
        return;
    case 0x09: {
        bios_get_cursor(&row, &column);
        uint8_t target = static_cast<uint8_t>((column + 8) & ~7);
        if (target > last_column)
            target = last_column;
        bios_write_cells(' ', attr, spaces_between(column, target));
        bios_set_cursor(row, target);
        return;
    }
    case erase_to_end:
        bios_get_cursor(&row, &column);
        bios_write_cells(' ', attr, spaces_between(column, last_column + 1));
        return;
    default:
        bios_write_cells(ch, attr, 1);
        bios_get_cursor(&row, &column);
        if (column < last_column)
            bios_set_cursor(row, static_cast<uint8_t>(column + 1));
        return;
    }
}

void wait_ticks(uint16_t ticks)
{
    const uint16_t start = bios_tick_count();
    while (static_cast<uint16_t>(bios_tick_count() - start) < ticks) {
    }
}
