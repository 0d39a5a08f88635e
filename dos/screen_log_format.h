// The screen log that DMSETUP writes under DOS (/L:FILE): a compact binary form of the JSON
// Lines screen log, one record each time the program waits for a key and one at the end.
//
//   file:    the 8 bytes of screen_log_magic, then records
//   record:  event (1 key, 2 exit), exit code (0 for a key), cursor row, cursor column,
//            bells so far (16 bits, little-endian), deepest stack so far in bytes (16 bits),
//            key label length (0 to 8) and its bytes (as written in the key script),
//            then the text screen as at B800:0000: 25 x 80 cells of glyph byte, attribute byte
//
// Freestanding, for the DOS program and the host tools that read the log alike.
#pragma once

#include <cstdint>

namespace screen_log_format {

inline constexpr char magic[8] = {'D', 'M', 'S', 'C', 'R', 'E', 'E', 'N'};

constexpr uint8_t event_key = 1;
constexpr uint8_t event_exit = 2;

constexpr int rows = 25;
constexpr int columns = 80;
constexpr uint16_t screen_bytes = rows * columns * 2;
constexpr uint8_t longest_label = 8;

// Bytes before the label.
struct record_head {
    uint8_t event;
    uint8_t exit_code;
    uint8_t cursor_row;
    uint8_t cursor_column;
    uint8_t beeps[2];
    uint8_t deepest_stack[2];
    uint8_t label_length;
};
static_assert(sizeof(record_head) == 9, "the record head is packed bytes");

}  // namespace screen_log_format
