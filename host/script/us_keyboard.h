// The keystrokes of a US PC keyboard: ASCII and scan code of each character and named key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/vpc/virtual_pc.h"

namespace script {

// The keystroke that types an ASCII byte (printable or control, 0x01 to 0x7F), as the BIOS
// reports it; none for 0x00 and bytes above 0x7F.
std::optional<vpc::keystroke> ascii_keystroke(uint8_t ch);

// Scan code of a letter key, either case; 0 for anything else.
uint8_t letter_scan(char letter);

struct named_key {
    std::string_view name;   // as a script writes it between < and >
    vpc::keystroke key;
};

// Every named key but <Alt-X> and <Ahead>, in the order a label lookup should try them.
std::span<const named_key> named_keys();

}  // namespace script
