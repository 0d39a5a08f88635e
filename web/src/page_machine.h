// The machine of a run in the page, from what the user chose: a built-in machine or a
// machine file, and the drives the page holds in memory.
//
// The page's in-memory file system holds, for a drive letter L, the folder /run/drives/L
// (the drive's files) and the file /run/images/L (its disk image); what is there makes the
// drive, and replaces what the machine gives drive L, as --drive does on the command line.
// A machine file lies in /run/machine; the folders and images it names start empty.
#pragma once

#include <filesystem>
#include <string>

#include "host/vpc/machine.h"

namespace web {

inline const std::filesystem::path drives_folder = "/run/drives";
inline const std::filesystem::path images_folder = "/run/images";

// builtin is the name of a built-in machine; a non-empty machine_file wins over it. Throws
// host::usage_error naming the problem, as the command line does.
vpc::machine_config page_machine(const std::string& builtin, const std::string& machine_file);

}  // namespace web
