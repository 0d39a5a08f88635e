// A virtual PC for console tests: keys from a queue, a tick counter that advances by one at
// every reading, and the screen read back as text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"
#include "tests/support/queued_keys.h"

namespace test {

struct console_pc {
    queued_keys front;
    vpc::virtual_pc pc{vpc::machine_config{}, front};

    int run(const std::function<void()>& entry) { return vpc::run_program(pc, entry); }

    // Columns from..79 of the row, trailing blanks removed.
    std::string text(int row, int from = 0) const
    {
        std::string line;
        for (int column = from; column < vpc::screen_columns; ++column)
            line += static_cast<char>(pc.at(row, column).ch);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    uint8_t attr(int row, int column) const { return pc.at(row, column).attr; }
};

}  // namespace test
