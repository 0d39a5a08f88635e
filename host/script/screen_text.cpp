#include "host/script/screen_text.h"

#include "host/common/cp437.h"

namespace script {

namespace {

// The row's bytes as the screen shows them.
std::string row_bytes(const vpc::screen_cells& screen, int row)
{
    std::string bytes;
    for (const vpc::cell& cell : screen[row])
        bytes += static_cast<char>(cell.ch == 0 ? ' ' : cell.ch);
    return bytes;
}

}  // namespace

std::string row_text(const vpc::screen_cells& screen, int row)
{
    std::string bytes = row_bytes(screen, row);
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    return cp437::to_utf8(bytes);
}

std::string question_at_cursor(const vpc::virtual_pc& pc)
{
    for (int row = pc.cursor_row(); row >= 0; --row) {
        std::string text = row_text(pc.screen(), row);
        const std::size_t start = text.find_first_not_of(' ');
        if (start != std::string::npos)
            return text.substr(start);
    }
    return {};
}

bool screen_shows(const vpc::screen_cells& screen, std::string_view text)
{
    for (int row = 0; row < vpc::screen_rows; ++row) {
        if (row_bytes(screen, row).find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string screen_picture(const vpc::screen_cells& screen)
{
    std::string picture;
    for (int row = 0; row < vpc::screen_rows; ++row) {
        const std::string text = row_text(screen, row);
        if (!text.empty())
            picture += "  |" + text + "|\n";
    }
    return picture.empty() ? "  (a blank screen)\n" : picture;
}

}  // namespace script
