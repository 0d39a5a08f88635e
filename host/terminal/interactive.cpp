#include "host/terminal/interactive.h"

#include <cstdio>

namespace terminal {

// The terminal front end is not built yet: only scripted runs are possible.
int run_interactive(const vpc::machine_config&, script::screen_log*)
{
    std::fputs("diskmill-setup: interactive runs are not available yet; give --keys\n", stderr);
    return 2;
}

}  // namespace terminal
