// Terminal input as BIOS keystrokes: curses key codes, typed characters and the escape
// sequences curses leaves undecoded.
#pragma once

#include <cstdint>
#include <optional>

#include "host/vpc/virtual_pc.h"

namespace terminal {

// A curses key code (KEY_UP, KEY_F(1), ...): the keystroke of the PC key, or none for a key
// a PC keyboard does not have.
std::optional<vpc::keystroke> decode_key_code(int code);

// A character typed (Unicode, control characters included): the keystroke that types its
// code page 437 byte, or none when the code page lacks it. Ctrl-C is Ctrl-Break.
std::optional<vpc::keystroke> decode_character(char32_t ch);

// One unit of input as get_wch gives it.
struct key_input {
    bool is_key_code;   // get_wch said KEY_CODE_YES
    uint32_t value;
};

// Turns the stream of input into keystrokes. An Esc is held until it is known whether a
// letter came with it (Alt with the letter) or the start of a sequence that curses did not
// know (a key the PC lacks, dropped whole).
class key_decoder {
public:
    std::optional<vpc::keystroke> feed(key_input input);
    // No more input arrived right now: completes what is held.
    std::optional<vpc::keystroke> end_of_input();
    // The rest of an escape sequence is still to come; worth waiting a moment for.
    bool inside_sequence() const { return state_ == state::control_sequence; }
    bool holds_input() const { return state_ != state::ground; }

private:
    enum class state { ground, escape, control_sequence, single_shift };
    state state_ = state::ground;
};

}  // namespace terminal
