// Terminal input as BIOS keystrokes: curses key codes, typed characters and the escape
// sequences curses leaves undecoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// know: the common sequences of the cursor, editing and function keys still give their
// keys (a terminal type that does not match the terminal sends them), any other sequence is
// a key the PC lacks and is dropped whole.
class key_decoder {
public:
    // The keystrokes the input completes: none, one, or an Esc held back and the key after it.
    std::vector<vpc::keystroke> feed(key_input input);
    // No more input arrived right now: completes what is held.
    std::optional<vpc::keystroke> end_of_input();
    // The rest of an escape sequence is still to come; worth waiting a moment for.
    bool inside_sequence() const
    {
        return state_ == state::control_sequence || state_ == state::linux_function;
    }
    bool holds_input() const { return state_ != state::ground; }

private:
    std::optional<vpc::keystroke> step(key_input input);

    enum class state { ground, escape, control_sequence, single_shift, linux_function };
    state state_ = state::ground;
    std::string parameters_;   // of the control sequence so far
};

}  // namespace terminal
