#include "host/common/tick_clock.h"

#include <ctime>

namespace terminal {

namespace {

// Wide enough for a day's nanoseconds times the timer's rate.
__extension__ using wide = unsigned __int128;

// One tick is 65536 periods of the timer's 1193182 Hz input clock.
constexpr wide timer_hz = 1193182;
constexpr wide periods_per_tick = 65536;
constexpr wide ns_per_second = 1000000000;

std::chrono::nanoseconds time_since_midnight()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return std::chrono::seconds(seconds) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

uint64_t ticks_in(std::chrono::nanoseconds span)
{
    if (span.count() <= 0)
        return 0;
    const wide ns = static_cast<uint64_t>(span.count());
    return static_cast<uint64_t>(ns * timer_hz / (periods_per_tick * ns_per_second));
}

std::chrono::nanoseconds start_of_tick(uint64_t ticks)
{
    const wide scaled = ticks * periods_per_tick * ns_per_second;
    const wide ns = (scaled + timer_hz - 1) / timer_hz;
    return std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

tick_clock::tick_clock()
    : start_(std::chrono::steady_clock::now()), since_midnight_(time_since_midnight())
{
}

std::chrono::nanoseconds tick_clock::elapsed() const
{
    return since_midnight_ + (std::chrono::steady_clock::now() - start_);
}

uint32_t tick_clock::now() const
{
    return static_cast<uint32_t>(ticks_in(elapsed()) % ticks_per_day);
}

std::chrono::nanoseconds tick_clock::until_next_tick() const
{
    const std::chrono::nanoseconds at = elapsed();
    return start_of_tick(ticks_in(at) + 1) - at;
}

bool tick_pacing::reading(uint32_t value)
{
    repeats_ = any_ && value == last_ ? repeats_ + 1 : 0;
    any_ = true;
    last_ = value;
    return repeats_ >= 2;
}

}  // namespace terminal
