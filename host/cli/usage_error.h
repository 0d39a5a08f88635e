// A wrong command line, machine file, drive mapping or key script: the run does not start
// and the command ends with code 2.
#pragma once

#include <stdexcept>

namespace cli {

constexpr int exit_usage = 2;
// The screen log could not be written whole: the run stopped at the line that failed (or had
// ended), and the log is incomplete. Codes 0, 1 and 3 are the run's own.
constexpr int exit_screen_log = 4;

// what() is the one-line message, without the command's name.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace cli
