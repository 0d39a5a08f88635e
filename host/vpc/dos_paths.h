// DOS paths: drive letter, separators, the names DOS allows, and names compared as DOS compares
// them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/vpc/drive_files.h"

namespace vpc {

struct dos_path {
    int drive = 0;     // drive index the path names
    dos_names names;   // without separators, "." and ".." kept
};

// The drive and the names of path, or none when it is not a valid DOS path (a drive that is
// not a letter, an empty path, a character DOS forbids in names). Every path starts at the
// drive's root: a drive's current folder is its root, since nothing changes folders.
std::optional<dos_path> parse_dos_path(const char* path, int current_drive);

// A name as a created file takes it: upper case.
std::string dos_upper(std::string_view name);

// Whether two names are the same name to DOS: equal without regard to case.
bool same_dos_name(std::string_view a, std::string_view b);

}  // namespace vpc
