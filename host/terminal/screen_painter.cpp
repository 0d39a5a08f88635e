#include "host/terminal/screen_painter.h"

#include <curses.h>

#include <algorithm>

#include "host/common/cp437.h"

namespace terminal {

namespace {

bool same(vpc::cell a, vpc::cell b) { return a.ch == b.ch && a.attr == b.attr; }

}  // namespace

void screen_painter::draw_cell(int row, int column, vpc::cell cell)
{
    const curses_style style = style_for(cell.attr, depth_);
    const wchar_t glyph[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.ch)), L'\0'};
    cchar_t drawn{};
    setcchar(&drawn, glyph, style.attrs, style.pair, nullptr);
    // The last cell of the terminal cannot be written without a scroll; curses still shows
    // it and reports an error, which means nothing here.
    mvwadd_wch(stdscr, row, column, &drawn);
}

void screen_painter::paint(const vpc::virtual_pc& pc)
{
    if (!whole_ && pc.screen_version() == painted_version_)
        return;
    const int rows = std::min(LINES, vpc::screen_rows);
    const int columns = std::min(COLS, vpc::screen_columns);
    if (whole_) {
        werase(stdscr);
        clearok(stdscr, TRUE);
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const vpc::cell cell = pc.at(row, column);
            if (whole_ || !same(cell, shown_[row][column])) {
                draw_cell(row, column, cell);
                shown_[row][column] = cell;
            }
        }
    }
    const bool cursor_fits = pc.cursor_row() < LINES && pc.cursor_column() < COLS;
    if (cursor_fits != cursor_shown_) {
        curs_set(cursor_fits ? 1 : 0);
        cursor_shown_ = cursor_fits;
    }
    if (cursor_fits)
        wmove(stdscr, pc.cursor_row(), pc.cursor_column());
    wnoutrefresh(stdscr);
    doupdate();
    whole_ = false;
    painted_version_ = pc.screen_version();
}

}  // namespace terminal
