// A run of the program by key script: virtual time, nothing drawn, the screen log if asked.
#pragma once

#include <functional>
#include <ostream>

#include "host/script/key_script.h"
#include "host/script/screen_log.h"
#include "host/vpc/machine.h"

namespace script {

// Runs entry on a virtual PC of the machine fed by the keys, writes the log's exit line and
// gives the exit code; says on err when the keys ran out. log may be null; a line it cannot
// write throws screen_log_error out of the run.
int run_with_keys(const vpc::machine_config& machine, script::key_script keys,
                  script::screen_log* log, std::ostream& err, const std::function<void()>& entry);

}  // namespace script
