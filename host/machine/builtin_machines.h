// The built-in machines: plausible real PCs, hardware only (their DOS drives come from the
// command line).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "host/vpc/machine.h"

namespace machines {

struct builtin_machine_info {
    std::string_view name;
    std::string_view description;   // one line for --help
};

// In the order --help lists them.
std::span<const builtin_machine_info> builtin_machines();

std::optional<vpc::machine_config> builtin_machine(std::string_view name);

}  // namespace machines
