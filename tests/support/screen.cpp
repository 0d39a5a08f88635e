#include "tests/support/screen.h"

#include "host/common/cp437.h"

namespace test {

screen::screen(const vpc::virtual_pc& pc)
    : cursor_row_(pc.cursor_row()), cursor_column_(pc.cursor_column())
{
    for (int r = 0; r < vpc::screen_rows; ++r) {
        std::string characters;
        std::vector<uint8_t> attributes;
        for (int column = 0; column < vpc::screen_columns; ++column) {
            characters += static_cast<char>(pc.at(r, column).ch);
            attributes.push_back(pc.at(r, column).attr);
        }
        rows_.push_back(std::move(characters));
        attrs_.push_back(std::move(attributes));
    }
}

std::string screen::text(int r, int from) const
{
    std::string line = row(r).substr(from);
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string screen::cells(int r, int from, int count) const { return row(r).substr(from, count); }

std::string screen::utf8(int r, int from, int count) const
{
    return cp437::to_utf8(cells(r, from, count));
}

bool screen::shows(std::string_view wanted) const
{
    for (const std::string& characters : rows_) {
        if (characters.find(wanted) != std::string::npos)
            return true;
    }
    return false;
}

bool screen::blank() const
{
    for (const std::string& characters : rows_) {
        if (characters.find_first_not_of(' ') != std::string::npos)
            return false;
    }
    return true;
}

}  // namespace test
