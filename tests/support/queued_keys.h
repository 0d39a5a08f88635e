// A front end for tests that run the virtual PC directly: keys written as key scripts (the
// notation of --keys), a tick counter that advances by one at every reading, and counts of
// bells and polls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "host/vpc/front_end.h"
#include "host/vpc/virtual_pc.h"

namespace test {

class queued_keys : public vpc::front_end {
public:
    explicit queued_keys(std::string_view keys = "") { type(keys); }

    // Queues the keys of a key script. A key that is not typed ahead (<Ahead>) is delivered
    // only when the program waits and the buffer is empty. A script that does not parse fails
    // the test.
    void type(std::string_view keys);
    // Puts the keys typed ahead before the first plain key into the buffer, as if typed before
    // the program started. Call once, before the run.
    void start(vpc::virtual_pc& pc);
    std::size_t keys_left() const { return keys_.size(); }

    // Readings given here come first; after them the counter goes on from the last one + 1.
    std::deque<uint32_t> tick_readings;
    uint32_t ticks = 0;
    // Called at every reading of the tick counter, before it is answered.
    std::function<void(vpc::virtual_pc&)> on_tick_read;
    int bells = 0;
    int polls = 0;

    bool wait_for_key(vpc::virtual_pc& pc) override;
    void key_taken(vpc::virtual_pc& pc) override;
    void poll_keys(vpc::virtual_pc&) override { ++polls; }
    uint32_t read_ticks(vpc::virtual_pc& pc) override;
    void bell(vpc::virtual_pc&) override { ++bells; }

private:
    struct queued_key {
        vpc::keystroke key;
        bool ahead = false;
    };

    void push_typed_ahead(vpc::virtual_pc& pc);

    std::deque<queued_key> keys_;
};

}  // namespace test
