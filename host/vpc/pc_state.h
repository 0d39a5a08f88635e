// The parts of the virtual PC that only its own sources see: open files and DOS drive state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/vpc/drive_files.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

// DOS handles 0 to 4 are the standard devices; a program's own files get 5 and up, as many as
// the 20 entries of a DOS process's handle table leave.
constexpr int first_file_handle = 5;
constexpr int handle_table_size = 20;

// The letter of drive number index, 0 for A:.
constexpr char letter_of(std::size_t index) { return static_cast<char>('A' + index); }

struct virtual_pc::drive_state {
    bool mapped = false;
    std::shared_ptr<drive_files> files;       // none: the drive has no files
    std::shared_ptr<drive_sectors> sectors;   // none: sector reads fail
};

}  // namespace vpc
