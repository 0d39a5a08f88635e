// Screen logs in either form: the JSON Lines of --screen-log and the binary log DMSETUP writes
// under DOS (dos/screen_log_format.h).
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace screen_log {

constexpr int rows = 25;
constexpr int columns = 80;

struct record {
    bool exit = false;        // the end of the run, else a key wait
    std::string key;          // the key about to be delivered, as a key script writes it
    int code = 0;             // the exit code
    int cursor_row = 0;
    int cursor_column = 0;
    uint32_t beeps = 0;
    int deepest_stack = -1;   // bytes, where the log tells it (binary logs)
    std::array<std::array<uint8_t, columns>, rows> glyphs{};   // code page 437 bytes
    std::array<std::array<uint8_t, columns>, rows> attrs{};
};

class log_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a whole log of either form, told apart by its first bytes.
std::vector<record> read_log(std::istream& in);

// One line of the JSON Lines form, without its line end.
std::string json_line(const record& r);

}  // namespace screen_log
