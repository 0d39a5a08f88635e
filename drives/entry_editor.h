// The dialogue that changes one entry of the drive table.
#pragma once

#include <cstdint>

#include "drives/drive_table.h"

void edit_drive_entry(drive_entry& entry);
// The hexadecimal number in text; 0xFFFF when the text is not one.
uint16_t parse_hex(const char* text);
