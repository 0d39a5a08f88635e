// Following a DOS path beneath a drive's folder without ever leaving it: each name is looked up
// and opened relative to the descriptor of the folder before it, never by a host path, so no
// swap of folders and links during a run can lead outside. Symbolic links are read and followed
// here, by the same rules, and only where they stay inside the drive.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "host/vpc/drive_files.h"
#include "host/vpc/unique_fd.h"

namespace vpc {

// The drive's folder: its descriptor and its real host path, for links written as absolute
// paths.
struct drive_root {
    unique_fd fd;
    std::string real_path;
};

// Where a path leads.
struct beneath_entry {
    unique_fd folder;            // the folder that holds the entry (for the root: the root)
    std::string name;            // the entry's host name, or the DOS name when it is absent
    bool exists = false;
    bool is_root = false;        // the path names the drive's folder itself
    struct stat info {};         // the entry itself (a link is not followed), when it exists
};

// Follows names from the root. follow_last: whether a link in the last place is followed (for
// reading) or is the entry itself (for changing, which a link refuses). Gives 0 and the entry,
// or dos_error_file_not_found (the last name leads nowhere usable) or dos_error_path_not_found
// (a folder on the way is missing, or the path would leave the drive).
uint16_t find_beneath(const drive_root& root, const dos_names& names, bool follow_last,
                      beneath_entry* entry);

// The host name in folder that a DOS name stands for: the exact name when it is there, else the
// first in byte order that matches without regard to case; empty when none does.
std::string match_name(int folder, const std::string& name);

}  // namespace vpc
