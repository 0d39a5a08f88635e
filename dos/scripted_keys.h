// A scripted run under DOS: the keyboard fed from a key script, virtual time, and the screen
// log written each time the program waits for a key.
#pragma once

#include <cstdint>

#include "keys/key_script_reader.h"
#include "pc/pc.h"

namespace dos {

// Reads the script through once: null, or the message of its first error.
const char* check_key_script(int16_t handle);

// Starts the scripted run: keys from the handle (from its start again), the log to log_handle
// (or -1). The keys the script types ahead of its first plain key are in the buffer at once.
void start_scripted_run(int16_t keys_handle, int16_t log_handle);

bool scripted();
bios_keystroke script_read_keystroke();
bool script_key_waiting();
uint16_t script_ticks();

// A DOS line input begins or ends.
void script_line_input(bool begins);
// The script ran out during the DOS line input just ended.
bool script_ran_out_in_line_input();

// The exit record, once; then the log is closed.
void finish_scripted_run(uint8_t code);

}  // namespace dos
