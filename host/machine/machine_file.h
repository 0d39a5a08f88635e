// Machine files: a virtual PC described in TOML.
//
// Every key is optional. A file starts from the plain machine of vpc::machine_config (model
// byte 0xFC, DOS 6.22, no diskette units, no drives), not from a built-in machine.
#pragma once

#include <filesystem>
#include <string_view>

#include "host/vpc/machine.h"

namespace machines {

struct machine_file {
    vpc::machine_config machine;
    bool current_drive_given = false;   // the file names the current drive itself
};

// Throws host::usage_error naming the file, the key and the problem.
machine_file load_machine_file(const std::filesystem::path& file);

// The same for text already read; file names it in messages, and relative paths are
// relative to its folder.
machine_file parse_machine_file(std::string_view text, const std::filesystem::path& file);

}  // namespace machines
