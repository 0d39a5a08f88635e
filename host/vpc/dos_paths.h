// DOS paths on a host folder: drive letter, separators, case-insensitive names, and the rule
// that no path leads outside the drive's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

constexpr uint16_t dos_file_not_found = 2;
constexpr uint16_t dos_path_not_found = 3;
constexpr uint16_t dos_access_denied = 5;
constexpr uint16_t dos_not_same_device = 0x11;

struct dos_path {
    int drive = 0;                    // drive index the path names
    std::vector<std::string> names;   // without separators, "." and ".." kept
};

// The drive and the names of path, or none when it is not a valid DOS path (a drive that is
// not a letter, an empty path, a character DOS forbids in names). Every path starts at the
// drive's root: a drive's current folder is its root, since nothing changes folders.
std::optional<dos_path> parse_dos_path(const char* path, int current_drive);

// A name as a created file takes it: upper case.
std::string dos_upper(std::string_view name);

// Where a path leads on the host.
struct host_entry {
    std::filesystem::path folder;   // real host folder that holds the last name
    std::string name;               // the host's name of the entry, or the DOS name when absent
    bool exists = false;
    std::filesystem::path real;     // the entry with symbolic links resolved, when it exists

    std::filesystem::path path() const { return folder / name; }
};

// Follows the names from the real folder root. Gives the entry, or none with *error set to
// dos_file_not_found (the last name is refused) or dos_path_not_found (a folder on the way is
// missing, or the path would leave root).
std::optional<host_entry> resolve_dos_path(const std::filesystem::path& root,
                                           const std::vector<std::string>& names,
                                           uint16_t* error);

}  // namespace vpc
