// The 80 x 25 text screen: cursor, window clearing, cell writes, the teletype and the DOS
// console output that goes through it.
#include <algorithm>

#include "host/vpc/virtual_pc.h"

namespace vpc {

// Out-of-range positions are clamped to the screen, so no later write can leave it.
void virtual_pc::set_cursor(uint8_t row, uint8_t column)
{
    cursor_row_ = std::min<int>(row, screen_rows - 1);
    cursor_column_ = std::min<int>(column, screen_columns - 1);
    touch();
}

void virtual_pc::clear_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr)
{
    const int last_row = std::min<int>(bottom, screen_rows - 1);
    const int last_column = std::min<int>(right, screen_columns - 1);
    for (int row = top; row <= last_row; ++row) {
        for (int column = left; column <= last_column; ++column)
            screen_[row][column] = cell{' ', attr};
    }
    touch();
}

// Like the BIOS in text mode, the copies run on into the following rows, but never past the
// last cell of the screen.
void virtual_pc::write_cells(uint8_t ch, uint8_t attr, uint16_t count)
{
    if (count == 1) {   // most writes: one character of a text
        screen_[cursor_row_][cursor_column_] = cell{ch, attr};
        touch();
        return;
    }
    const int start = cursor_row_ * screen_columns + cursor_column_;
    const int end = std::min(start + int{count}, screen_rows * screen_columns);
    for (int index = start; index < end; ++index)
        screen_[index / screen_columns][index % screen_columns] = cell{ch, attr};
    touch();
}

void virtual_pc::teletype(uint8_t ch)
{
    const auto line_feed = [this] {
        if (cursor_row_ < screen_rows - 1) {
            ++cursor_row_;
            return;
        }
        std::move(screen_.begin() + 1, screen_.end(), screen_.begin());
        screen_.back().fill(cell{});
    };

    switch (ch) {
    case '\r':
        cursor_column_ = 0;
        break;
    case '\n':
        line_feed();
        break;
    case '\a':
        sound_bell();
        break;
    case '\b':
        if (cursor_column_ > 0)
            --cursor_column_;
        break;
    default:
        screen_[cursor_row_][cursor_column_].ch = ch;
        if (++cursor_column_ == screen_columns) {
            cursor_column_ = 0;
            line_feed();
        }
        break;
    }
    touch();
}

void virtual_pc::sound_bell()
{
    ++beeps_;
    front_.bell(*this);
}

void virtual_pc::write_stdout(const char* bytes, uint16_t count)
{
    if (!bytes)
        return;
    for (uint16_t i = 0; i < count; ++i)
        teletype(static_cast<uint8_t>(bytes[i]));
}

}  // namespace vpc
