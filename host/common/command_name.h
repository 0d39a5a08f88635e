// The command's name, which starts every message it writes on standard error.
#pragma once

#include <ostream>
#include <string_view>

namespace host {

constexpr std::string_view command_name = "diskmill-setup";

// Starts a message on err: "diskmill-setup: ".
inline std::ostream& complain(std::ostream& err) { return err << command_name << ": "; }

}  // namespace host
