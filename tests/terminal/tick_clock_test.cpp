#include <gtest/gtest.h>

#include "host/common/tick_clock.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using terminal::start_of_tick;
using terminal::ticks_in;

TEST(ticks, count_at_the_pc_rate)
{
    EXPECT_EQ(ticks_in(0ns), 0u);
    EXPECT_EQ(ticks_in(-5s), 0u);
    EXPECT_EQ(ticks_in(1s), 18u);
    EXPECT_EQ(ticks_in(10s), 182u);
    EXPECT_EQ(ticks_in(3600s), 65543u);     // 65543.4 in an hour
    EXPECT_EQ(ticks_in(86400s), 1573042u);  // a day, the BIOS's 0x1800B0 and a bit
    EXPECT_EQ(ticks_in(std::chrono::hours(24 * 365 * 30)), 17224817299ull);
}

TEST(ticks, each_starts_exactly_at_its_boundary)
{
    for (uint64_t tick : {1ull, 2ull, 17ull, 18ull, 19ull, 1000ull, 65536ull, 1573040ull,
                          123456789ull}) {
        SCOPED_TRACE(tick);
        const auto start = start_of_tick(tick);
        EXPECT_EQ(ticks_in(start), tick);
        EXPECT_EQ(ticks_in(start - 1ns), tick - 1);
    }
    // About 54.9 ms apart.
    EXPECT_EQ((start_of_tick(1) - start_of_tick(0)) / 1us, 54925);
}

struct pacing_case {
    std::string name;
    std::vector<uint32_t> readings;
    std::vector<bool> sleeps;
};

void PrintTo(const pacing_case& c, std::ostream* out) { *out << c.name; }

class tick_pacing_readings : public testing::TestWithParam<pacing_case> {};

TEST_P(tick_pacing_readings, sleep_from_the_third_reading_of_one_value)
{
    terminal::tick_pacing pacing;
    std::vector<bool> sleeps;
    for (uint32_t value : GetParam().readings)
        sleeps.push_back(pacing.reading(value));
    EXPECT_EQ(sleeps, GetParam().sleeps);
}

INSTANTIATE_TEST_SUITE_P(
    table, tick_pacing_readings,
    testing::Values(
        pacing_case{"a_loop_on_one_value", {5, 5, 5, 5}, {false, false, true, true}},
        // A wait that starts in the tick in which the last one ended: its start and its
        // first check share the value, and the wait still ends at the next tick.
        pacing_case{"wait_after_wait",
                    {5, 6, 6, 6, 7, 7, 7},
                    {false, false, false, true, false, false, true}},
        pacing_case{"a_counter_on_the_move", {1, 2, 3, 3, 4}, {false, false, false, false, false}},
        pacing_case{"the_counter_wraps", {0x1800AF, 0, 0, 0}, {false, false, false, true}}),
    [](const testing::TestParamInfo<pacing_case>& info) { return info.param.name; });

}  // namespace
