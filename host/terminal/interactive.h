// The interactive run: the virtual PC's screen drawn in the terminal, the terminal's keys as
// BIOS keystrokes, real time for the tick counter.
#pragma once

#include "host/script/screen_log.h"
#include "host/vpc/machine.h"

namespace terminal {

// Runs the installer in the terminal on standard input and output and gives its exit code.
// When standard input or output is not a terminal of at least 80 x 25, says so on standard
// error and gives 2 before anything is drawn. log may be null.
int run_interactive(const vpc::machine_config& machine, script::screen_log* log);

}  // namespace terminal
