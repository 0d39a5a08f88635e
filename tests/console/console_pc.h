// A virtual PC for console tests: keys from a queue, a tick counter that advances by one at
// every reading, and the screen read back as text.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"

namespace test {

struct queued_key {
    vpc::keystroke key;
    bool ahead = false;   // enters the buffer as soon as the key before it has been taken
};

inline queued_key ascii_key(uint8_t ascii) { return {{ascii, 0, false}}; }
inline queued_key extended_key(uint8_t scan) { return {{0, scan, false}}; }
inline queued_key break_key() { return {{0, 0, true}}; }
inline queued_key typed_ahead(queued_key key)
{
    key.ahead = true;
    return key;
}

class console_front_end : public vpc::front_end {
public:
    std::deque<queued_key> keys;
    // Readings given here come first; after them the counter goes on from the last one + 1.
    std::deque<uint32_t> tick_readings;
    uint32_t ticks = 0;
    // Called at every reading of the tick counter, before it is answered.
    std::function<void(vpc::virtual_pc&)> on_tick_read;

    bool wait_for_key(vpc::virtual_pc& pc) override
    {
        if (keys.empty())
            return false;
        pc.push_key(keys.front().key);
        keys.pop_front();
        return true;
    }

    void key_taken(vpc::virtual_pc& pc) override
    {
        while (!keys.empty() && keys.front().ahead) {
            pc.push_key(keys.front().key);
            keys.pop_front();
        }
    }

    uint32_t read_ticks(vpc::virtual_pc& pc) override
    {
        if (on_tick_read)
            on_tick_read(pc);
        if (!tick_readings.empty()) {
            ticks = tick_readings.front();
            tick_readings.pop_front();
        }
        return ticks++;
    }
};

struct console_pc {
    console_front_end front;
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
