// The interactive run: the virtual PC's screen drawn in the terminal, the terminal's keys as
// BIOS keystrokes, real time for the tick counter.
#pragma once

#include <functional>
#include <ostream>

#include "host/script/screen_log.h"
#include "host/vpc/machine.h"

namespace terminal {

// Runs entry in the terminal on standard input and output and gives its exit code. When
// standard input or output is not a terminal of at least 80 x 25, says so on err and gives
// exit_usage before anything is drawn. log may be null.
int run_interactive(const vpc::machine_config& machine, script::screen_log* log,
                    std::ostream& err, const std::function<void()>& entry);

}  // namespace terminal
