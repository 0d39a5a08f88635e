// The terminal in full-screen mode through curses, on standard input and output.
#pragma once

#include <curses.h>

#include <optional>
#include <string>

#include "host/terminal/colours.h"
#include "host/terminal/key_decode.h"

namespace terminal {

constexpr int escape_delay_ms = 25;

class curses_terminal {
public:
    curses_terminal() = default;
    ~curses_terminal() { close(); }
    curses_terminal(const curses_terminal&) = delete;
    curses_terminal& operator=(const curses_terminal&) = delete;

    // Enters full-screen mode: raw keys, no echo, the alternate screen where the terminal
    // has one. Gives false with the reason when the terminal type is unknown.
    bool open(std::string* error);
    // Leaves full-screen mode: the terminal as it was found. Safe to call twice.
    void close();
    bool is_open() const { return screen_ != nullptr; }

    colour_depth depth() const { return depth_; }
    int rows() const { return LINES; }
    int columns() const { return COLS; }

    // The bytes that leave full-screen mode without curses' help, for a crash handler.
    std::string restore_sequence() const;

    // One unit of input already at hand, without waiting (curses itself waits a moment after
    // an Esc for the rest of a key's sequence).
    std::optional<key_input> read_input();
    // Takes the window's new size from the terminal.
    void resize();
    void bell();

private:
    SCREEN* screen_ = nullptr;
    colour_depth depth_ = colour_depth::none;
};

// The size of the terminal on standard output, or none when it cannot be told.
struct window_size {
    int rows;
    int columns;
};
std::optional<window_size> terminal_size();

}  // namespace terminal
