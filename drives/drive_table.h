// The formatter's diskette drive table: eight 8-byte entries, the same bytes in memory as in
// the image's configuration block.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

static_assert(std::endian::native == std::endian::little,
              "drive_entry's port field is stored little-endian, as in the image");

constexpr uint8_t entry_empty = 0xFF;
constexpr uint8_t compaticard_flag = 0x40;
constexpr uint16_t primary_port = 0x3F0;
constexpr uint16_t secondary_port = 0x370;
constexpr int drive_table_entries = 8;

struct drive_entry {
    uint8_t letter;      // 'A'-'Z'; 0xFF marks an empty entry
    uint8_t unit;        // physical unit on its adapter, 0-3
    uint16_t port;       // adapter base port, 0x3F0 primary
    uint8_t type;        // drive type code 0-5; 0xFF when empty
    uint8_t step_rate;   // head step time in units of 2 ms
    uint8_t flags;       // compaticard_flag
    uint8_t bios_unit;   // BIOS unit detection filled this entry for; 0xFF otherwise
};
static_assert(sizeof(drive_entry) == 8);
static_assert(offsetof(drive_entry, port) == 2 && offsetof(drive_entry, bios_unit) == 7);

using drive_table = drive_entry[drive_table_entries];
static_assert(sizeof(drive_table) == 64);

// Drive type codes, each with its name in drive_type_names. Codes 1 to 4 are the BIOS's own.
constexpr uint8_t drive_type_unknown = 0;
constexpr uint8_t drive_type_360k = bios_drive_360k;
constexpr uint8_t drive_type_1200k = bios_drive_1200k;
constexpr uint8_t drive_type_720k = bios_drive_720k;
constexpr uint8_t drive_type_1440k = bios_drive_1440k;
constexpr uint8_t drive_type_8_inch = 5;
constexpr uint8_t highest_drive_type = drive_type_8_inch;

// Display names by type code; codes 1-5 are exactly ten characters.
extern const char* const drive_type_names[highest_drive_type + 1];

// Draws the frame, header and eight rows at rows 4-15, columns 5-65, normalising each
// filled entry in place first.
void show_drive_table(drive_entry* table);
