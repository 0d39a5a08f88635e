// The screens of a log for a terminal: each screen's 80 x 25 cells in the PC's colours
// (24-bit colour escapes, so that the terminal's own palette does not change them), its code
// page 437 glyphs as UTF-8, blinking cells blinking and the cursor cell in reverse video,
// under a line that names the key, the cursor and the bells.
#pragma once

#include <ostream>
#include <vector>

#include "tools/screen_log_reader.h"

namespace screen_log {

void write_ansi(const std::vector<record>& records, std::ostream& out);

}  // namespace screen_log
