// A wrong command line, machine file, drive mapping or key script: the run does not start
// and the command ends with exit_usage.
#pragma once

#include <stdexcept>

namespace host {

// what() is the one-line message, without the command's name.
class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
