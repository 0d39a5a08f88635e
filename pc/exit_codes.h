// The exit codes of diskmill-setup, all of them. The program ends with its own two through
// dos_exit; the host around it (the command line, key scripts, the screen log) gives the
// others, which the program never does.
#pragma once

#include <cstdint>

// The copy was written, or the user left with Esc at the welcome screen or at the diskette
// change prompt.
constexpr uint8_t exit_done = 0;
// The run could not do what it was asked: no memory, Ctrl-Break at a typed answer, a source
// that cannot be read, an image this version cannot configure, a copy that could not be
// written or put in place, or no other directory named.
constexpr uint8_t exit_failed = 1;

// The host's: a wrong command line, machine file or drive mapping, or no terminal for an
// interactive run (nothing is run)...
constexpr int exit_usage = 2;
// ...a key script that ended while the program waited for a key...
constexpr int exit_keys_ran_out = 3;
// ...a screen log that could not be written whole: the run stopped at the line that failed
// (or had ended), and the log is incomplete.
constexpr int exit_screen_log = 4;
