// Writes a whole file so that a crash at any moment leaves the old file or the new one,
// complete: the text goes to a temporary file beside it, is synced, and is renamed over the
// old name, and the folder is synced. A crash may leave the temporary file (.NAME.XXXXXX).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace screen_log {

class write_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws write_error naming the file and the reason; the old file is then as it was.
void write_file_durably(const std::string& path, std::string_view contents);

}  // namespace screen_log
