#include "tools/ansi_screens.h"

#include <string>

#include "host/common/cp437.h"
#include "tools/screen_caption.h"
#include "tools/screen_palette.h"

namespace screen_log {

namespace {

void append_colour(std::string& out, const char* layer, int index)
{
    const rgb c = palette[index];
    out += layer;
    out += ";2;" + std::to_string(c.red) + ';' + std::to_string(c.green) + ';' + std::to_string(c.blue);
}

std::string sgr(uint8_t attr, bool cursor)
{
    std::string out = "\x1b[0;";
    append_colour(out, "38", foreground(attr));
    out += ';';
    append_colour(out, "48", background(attr));
    if (blinks(attr))
        out += ";5";
    if (cursor)
        out += ";7";
    return out + 'm';
}

void write_screen(const record& r, std::string& out)
{
    for (int row = 0; row < rows; ++row) {
        int shown = -1;   // the attribute and cursor flag of the last escape in this row
        for (int column = 0; column < columns; ++column) {
            const bool cursor = row == r.cursor_row && column == r.cursor_column;
            const int look = r.attrs[row][column] | (cursor ? 0x100 : 0);
            if (look != shown) {
                out += sgr(r.attrs[row][column], cursor);
                shown = look;
            }
            cp437::append_utf8(out, cp437::to_unicode(r.glyphs[row][column]));
        }
        out += "\x1b[0m\n";
    }
}

}  // namespace

void write_ansi(const std::vector<record>& records, std::ostream& out)
{
    uint32_t bells = 0;
    const int count = static_cast<int>(records.size());
    for (int i = 0; i < count; ++i) {
        const record& r = records[i];
        std::string text = "---- " + caption(r, i + 1, count, new_bells(r, bells)) + '\n';
        bells = r.beeps;
        write_screen(r, text);
        out << text;
    }
}

}  // namespace screen_log
