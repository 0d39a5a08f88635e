// Names of keystrokes as key scripts write them.
#pragma once

#include <string>

#include "host/vpc/virtual_pc.h"

namespace script {

// The script item that types this keystroke: "Y", "<Enter>", "<F1>", "<Alt-X>", "<lt>",
// "<Break>", or the UTF-8 character of a code page 437 byte.
std::string key_label(const vpc::keystroke& key);

}  // namespace script
