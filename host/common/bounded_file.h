// Small input files read whole (a key script, a machine file): opened without blocking,
// refused unless they are regular files, and refused by their size before they are read, so
// that a FIFO, a device or a huge file never hangs the command or fills its memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace host {

constexpr std::size_t max_input_file_bytes = std::size_t{1} << 20;

// What is wrong with the file, as the end of a message after its name: "is a FIFO, not a
// regular file", "is larger than 1 MiB (2147483648 bytes)", "cannot be read: Permission
// denied".
class input_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The content of the regular file at path, which may hold at most max_input_file_bytes.
std::string read_bounded_file(const std::filesystem::path& path);

}  // namespace host
