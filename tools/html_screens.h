// The screens of a log as one self-contained page: every screen as an 80 x 25 text screen in
// the PC's colours, with its caption (key, cursor, bells), blinking cells and the cursor, and
// buttons and arrow keys to step through them. The page loads nothing: its style and script
// are inline, and its Content-Security-Policy allows those two by their digests and nothing
// else. Every text from the log is HTML-escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/screen_log_reader.h"

namespace screen_log {

// title names the log, as the page's heading says.
std::string html_page(const std::vector<record>& records, std::string_view title);

// The text with &, <, >, " and ' as character references.
std::string html_escape(std::string_view text);

}  // namespace screen_log
