// The numbered screens of the run and show_screen, which prints one.
#pragma once

#include <cstdint>

using screen_id = uint16_t;

constexpr screen_id screen_count = 18;

enum : screen_id {
    screen_welcome = 1,
    screen_source = 2,
    screen_boot_offer = 3,
    screen_boot_drive = 4,
    screen_boot_unreadable = 5,
    screen_machine_class = 6,
    screen_destination = 7,
    screen_not_written = 9,
    screen_no_image = 10,
    screen_directory = 11,
    screen_not_created = 12,
    screen_completion = 13,
    screen_same_drive = 14,
    screen_table_columns = 15,
    screen_explicit_config = 16,
    screen_no_config_block = 17,
};

// One screen: its lines in the formatter's notation, without line ends.
struct screen_text {
    const char* const* lines;
    uint16_t line_count;
};

// Indexed by screen_id; slots 0 and 8 are empty.
extern const screen_text screen_table[screen_count];

// Discards type-ahead, then prints the screen's lines from the cursor; every "%s" takes
// argument (an empty text when there is none).
void show_screen(screen_id id, const char* argument = nullptr);
