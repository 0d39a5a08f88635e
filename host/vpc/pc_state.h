// The parts of the virtual PC that only its own sources see: open files and DOS drive state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/vpc/virtual_pc.h"

namespace vpc {

// DOS handles 0 to 4 are the standard devices; a program's own files get 5 and up, as many as
// the 20 entries of a DOS process's handle table leave.
constexpr int first_file_handle = 5;
constexpr int handle_table_size = 20;

struct virtual_pc::open_file {
    int fd = -1;
    int drive = 0;
    bool writable = false;
};

struct virtual_pc::drive_state {
    bool mapped = false;
    // The real (symbolic links resolved) host folder behind the drive; empty when the drive
    // has no folder or the folder cannot be resolved, so the drive has no files.
    std::filesystem::path root;
    std::optional<uint64_t> budget;   // bytes the drive's files may still grow by
};

}  // namespace vpc
