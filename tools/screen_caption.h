// What a picture of a screen says beside it: which screen of the run it is, the key that
// answered it (or the exit code), the cursor and the bells rung since the screen before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/screen_log_reader.h"

namespace screen_log {

// The bells a record adds to the one before; the count in a log is a running total.
uint32_t new_bells(const record& r, uint32_t bells_before);

// The label with every control character (C0, DEL, C1) and every byte that is not UTF-8
// written as \xNN, so that it can be shown on a terminal or in a page as it is.
std::string visible_label(std::string_view label);

// "screen 2 of 10: waiting for a key, the key <Enter>; cursor at row 8, column 0; the bell
// rang once". Plain UTF-8 text without control characters; a page still has to escape it.
std::string caption(const record& r, int number, int count, uint32_t bells);

}  // namespace screen_log
