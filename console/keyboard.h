// The input side of the console: keystrokes, type-ahead, yes/no, the bell and the line editor.
#pragma once

#include <cstdint>

// 1-255: the ASCII byte; 0x80 | scan code for a key without ASCII byte; -1 for Ctrl-Break.
using key_code = int16_t;

constexpr key_code key_break = -1;
constexpr key_code key_enter = 0x0D;
constexpr key_code key_escape = 0x1B;
constexpr key_code key_backspace = 0x08;
constexpr key_code key_left = 0xCB;

key_code read_key();
void flush_keys();
// 1 for Y or y, 0 for N or n; any other key beeps.
uint16_t ask_yes_no();
// Shows the press-any-key line and waits.
key_code press_any_key();
void beep();
// Reads one line of at most max characters at the cursor. Gives the count typed, or -1 when
// cancelled by Ctrl-Break (the buffer then holds an empty string).
int16_t edit_line(char* buffer, uint16_t max, bool show_cursor);
