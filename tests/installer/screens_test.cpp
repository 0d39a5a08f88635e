#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/screens.h"
#include "tests/console/console_pc.h"

namespace test {
namespace {

// Visible width of a line: the intensity toggles take no column, and neither does a
// placeholder without its argument.
int width_of(const std::string& line)
{
    int width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x02')
            continue;
        if (line.compare(i, 2, "%s") == 0) {
            ++i;
            continue;
        }
        ++width;
    }
    return width;
}

TEST(ScreenTable, EveryScreenHasItsLinesEachFittingAndClosingItsHighlight)
{
    const uint16_t line_counts[screen_count] = {0, 22, 8, 8, 6, 3, 9, 8, 0, 6, 7, 8, 8, 11, 6, 20, 10, 5};
    for (screen_id id = 0; id < screen_count; ++id) {
        ASSERT_EQ(screen_table[id].line_count, line_counts[id]) << "screen " << id;
        for (uint16_t n = 0; n < screen_table[id].line_count; ++n) {
            const std::string line = screen_table[id].lines[n];
            EXPECT_LE(width_of(line), 79) << "screen " << id << " line " << n + 1;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\x02') % 2, 0)
                << "screen " << id << " line " << n + 1;
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
    }
}

TEST(ShowScreen, EmptyOrUnknownScreensShowNothingButDiscardTypeAhead)
{
    for (const screen_id id : {screen_id{0}, screen_id{8}, screen_id{18}, screen_id{0xFFFF}}) {
        console_pc machine;
        machine.pc.push_key({'y', 0x15, false});
        machine.pc.push_key({'n', 0x31, false});
        machine.run([id] { show_screen(id, "C:"); });
        EXPECT_TRUE(machine.pc.keyboard_empty()) << id;
        for (int row = 0; row < vpc::screen_rows; ++row)
            EXPECT_EQ(machine.text(row), "") << id;
        EXPECT_EQ(machine.pc.cursor_row(), 0);
        EXPECT_EQ(machine.pc.cursor_column(), 0);
    }
}

TEST(ShowScreen, PlaceholderTakesTheArgumentInsideTheHighlight)
{
    console_pc machine;
    machine.run([] { show_screen(screen_destination, "C:"); });

    EXPECT_EQ(machine.text(7), "destination is drive C:.");
    for (int column = 0; column < 24; ++column)
        EXPECT_EQ(machine.pc.at(7, column).attr, 15) << column;
    EXPECT_EQ(machine.pc.at(7, 24).attr, 7);
    EXPECT_EQ(machine.pc.at(0, 0).attr, 7);
    EXPECT_EQ(machine.pc.cursor_row(), 8);
    EXPECT_EQ(machine.pc.cursor_column(), 0);
}

TEST(ShowScreen, ArgumentWithoutPlaceholderIsIgnored)
{
    console_pc machine;
    machine.run([] { show_screen(screen_completion, "C:"); });

    EXPECT_EQ(machine.text(0), "                   Diskmill IS NOW CONFIGURED.");
    for (int row = 0; row < vpc::screen_rows; ++row)
        EXPECT_EQ(machine.text(row).find("C:"), std::string::npos) << row;
}

TEST(ShowScreen, WelcomeScreenEndsAtRow22WithoutScrolling)
{
    console_pc machine;
    machine.run([] { show_screen(screen_welcome); });

    EXPECT_EQ(machine.text(0), "               Diskmill CONFIGURATION PROGRAM Ver. 1.70");
    EXPECT_EQ(machine.text(10), "don't need to configure Diskmill, press ESCape now.");
    EXPECT_EQ(machine.pc.at(9, machine.text(9).size() - 1).attr, 15) << "\"If you\" is highlighted";
    EXPECT_EQ(machine.pc.cursor_row(), 22);
    EXPECT_EQ(machine.pc.cursor_column(), 0);
}

}  // namespace
}  // namespace test
