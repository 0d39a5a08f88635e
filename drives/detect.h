// Proposes a drive table from the machine's BIOS diskette services and DOS drive queries.
#pragma once

#include <cstdint>

#include "drives/drive_table.h"

struct extra_drive_list {
    uint8_t letters[26];
    uint8_t count;
};

extern extra_drive_list extra_drives;

void list_extra_drives();
// Drive type code of a physical unit 0-3; 0 when no drive was found.
uint8_t probe_drive_type(uint8_t unit);
void detect_drives(drive_entry* table);
