// A virtual PC for running parts of the program directly: keys from a key script, a tick
// counter that advances by one at every reading, and the screen read back.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "host/vpc/machine.h"
#include "host/vpc/virtual_pc.h"
#include "tests/support/queued_keys.h"
#include "tests/support/screen.h"

namespace test {

struct program_pc {
    explicit program_pc(std::string_view keys = "") : program_pc(vpc::machine_config{}, keys) {}
    explicit program_pc(vpc::machine_config machine, std::string_view keys = "")
        : front(keys), pc(std::move(machine), front)
    {
    }

    // Runs entry as the program, the keys typed ahead already in the buffer; gives
    // run_program's exit code.
    int run(const std::function<void()>& entry);
    test::screen screen() const { return test::screen(pc); }

    queued_keys front;
    vpc::virtual_pc pc;
};

}  // namespace test
