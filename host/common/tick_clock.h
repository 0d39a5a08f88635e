// The PC's timer tick, 1193182 / 65536 (about 18.2065) times a second, on the host's clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace terminal {

// Ticks in a day: the BIOS counter starts again from 0 at midnight.
constexpr uint32_t ticks_per_day = 0x1800B0;

// Whole ticks in a span of time.
uint64_t ticks_in(std::chrono::nanoseconds span);
// The earliest moment, counted from the same origin, at which ticks_in reaches ticks.
std::chrono::nanoseconds start_of_tick(uint64_t ticks);

// The tick counter of an interactive run: the time of day when the run starts, then the
// host's steady clock.
class tick_clock {
public:
    tick_clock();
    uint32_t now() const;
    // How long until the counter next changes.
    std::chrono::nanoseconds until_next_tick() const;

private:
    std::chrono::nanoseconds elapsed() const;

    std::chrono::steady_clock::time_point start_;
    std::chrono::nanoseconds since_midnight_;   // at start_
};

// When a program that reads the tick counter is waiting for it to move on. A wait for ticks
// reads the counter once to start and then again and again until it has changed. The second
// reading of one value in a row may still be the start of the next wait (in the tick in which
// the last one ended); from the third on, it is sure to be a wait's loop, which may then sleep
// until the next tick: each wait ends at the tick boundary, as on a PC.
class tick_pacing {
public:
    // The program read value. Gives whether it should sleep until the counter changes.
    bool reading(uint32_t value);

private:
    bool any_ = false;
    uint32_t last_ = 0;
    int repeats_ = 0;   // readings of last_ after the first
};

}  // namespace terminal
