// The text of the virtual PC's screen, for messages to the user: rows as UTF-8, the question
// the cursor stands at, and whether a text is on the screen.
#pragma once

#include <string>
#include <string_view>

#include "host/vpc/virtual_pc.h"

namespace script {

// A row's glyphs as UTF-8, without the blanks at its end.
std::string row_text(const vpc::screen_cells& screen, int row);

// The row the cursor stands on, or the last row above it with any text; empty when there is
// none.
std::string question_at_cursor(const vpc::virtual_pc& pc);

// Whether a row of the screen holds text, code page 437 bytes (a cell holding 0x00 shows a
// space).
bool screen_shows(const vpc::screen_cells& screen, std::string_view text);

// The rows with text, each on a line of its own, indented and framed by "|", for a message
// that shows what the screen held.
std::string screen_picture(const vpc::screen_cells& screen);

}  // namespace script
