// A front end for tests that run the virtual PC directly: keys from a queue, a tick counter
// that advances by one at every reading, and counts of bells and polls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "host/vpc/front_end.h"
#include "host/vpc/virtual_pc.h"

namespace test {

struct queued_key {
    queued_key() = default;
    queued_key(vpc::keystroke key, bool ahead = false) : key(key), ahead(ahead) {}

    vpc::keystroke key{};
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

class queued_keys : public vpc::front_end {
public:
    // A key that is not typed ahead is delivered only when the program waits and the buffer
    // is empty.
    std::deque<queued_key> keys;
    // Readings given here come first; after them the counter goes on from the last one + 1.
    std::deque<uint32_t> tick_readings;
    uint32_t ticks = 0;
    // Called at every reading of the tick counter, before it is answered.
    std::function<void(vpc::virtual_pc&)> on_tick_read;
    int bells = 0;
    int polls = 0;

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

    void poll_keys(vpc::virtual_pc&) override { ++polls; }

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

    void bell(vpc::virtual_pc&) override { ++bells; }

    // Queues each character as its own keystroke, without a scan code.
    void type(std::string_view text)
    {
        for (char c : text)
            keys.push_back(ascii_key(static_cast<uint8_t>(c)));
    }
};

}  // namespace test
