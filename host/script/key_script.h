// Key scripts: the keystrokes of a scripted run, written as text.
//
// Every character is one keystroke, except <Name> for a named key (<Enter>, <F1>, <Alt-X>,
// <lt> for "<", ...), <Ahead> before a key that is typed ahead, and line ends, which are
// ignored. UTF-8 characters type their code page 437 byte.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace script {

struct key_item {
    vpc::keystroke key;
    bool ahead = false;   // enters the keyboard buffer as soon as the key before is taken
    std::string label;    // the item as the script writes it: "Y", "<Enter>"
};

// A script that does not parse; the message names the line and column of the fault.
class key_script_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<key_item> parse_key_script(std::string_view text);

}  // namespace script
