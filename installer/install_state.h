// The one record of the run.
#pragma once

#include <cstdint>

#include "drives/drive_table.h"

constexpr uint16_t machine_class_xt = 0;
constexpr uint16_t machine_class_at = 1;
constexpr uint16_t machine_class_high_density = 0xFFFF;

struct install_state {
    uint8_t* image_buffer;     // image_capacity bytes reserved at start
    int16_t image_length;      // bytes loaded, 0 to image_capacity
    char source_path[32];
    char dest_drive[32];       // one upper-case letter and a colon
    char input_line[32];       // scratch line for typed answers
    uint8_t* boot_slot;        // 512 bytes behind "BOOT$SECTOR", or nullptr
    uint8_t* config_block;     // behind "DISK$INSTALL", or nullptr
    uint16_t machine_class;
    drive_entry drive_table[drive_table_entries];
};

// Created with every field zero at the start of each run.
extern install_state installation;
