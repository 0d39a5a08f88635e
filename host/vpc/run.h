// Runs a program on a virtual PC in-process. The program's exit ends the run, not the
// process, so one process (a test, a fuzzer) can drive many runs.
#pragma once

#include <functional>

#include "host/vpc/virtual_pc.h"
#include "pc/exit_codes.h"

namespace vpc {

// Thrown by dos_exit (and by a keystroke wait that can never end) to unwind the program
// back to run_program; never escapes it.
struct program_exit {
    int code;
};

constexpr int exit_returned = -1;   // the entry returned without calling dos_exit

// Makes pc the machine behind pc/pc.h and calls entry. Gives the program's exit code (0 or
// 1 from the installer), exit_keys_ran_out when the front end had no key for a keystroke
// the program waited for, or exit_returned.
int run_program(virtual_pc& pc, const std::function<void()>& entry);

// The virtual PC that answers pc/pc.h during run_program.
virtual_pc& active_pc();

}  // namespace vpc
