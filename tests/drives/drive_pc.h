// A virtual PC for running drive functions directly: keys from a queue, one tick per read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/vpc/machine.h"
#include "host/vpc/virtual_pc.h"
#include "tests/support/queued_keys.h"

namespace test {

// Keys in a compact notation: every character is its own keystroke, '\r' is Enter,
// '\x1b' Escape, '\b' Backspace; the markers below stand for keys without a character.
constexpr char key_break_mark = '\x01';   // Ctrl-Break
constexpr char key_f1_mark = '\x02';      // F1, an extended key

// Queues keys given in the compact notation.
void queue_compact_keys(queued_keys& front, std::string_view keys);

struct drive_pc {
    drive_pc(vpc::machine_config machine, std::string_view keys);

    // Runs entry as the program; gives run_program's exit code.
    int run(const std::function<void()>& entry);
    // The 80 characters of a row.
    std::string row(int r) const;
    // The text of a row from column c, count characters.
    std::string text(int r, int c, int count) const;
    // The same cells as UTF-8, for comparing with readable expectations.
    std::string shown(int r, int c, int count) const;

    queued_keys front;
    std::unique_ptr<vpc::virtual_pc> pc;
};

}  // namespace test
