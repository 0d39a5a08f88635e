#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/screens.h"
#include "tests/support/program_pc.h"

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

TEST(screen_table, every_line_fits_the_row_and_closes_its_highlight)
{
    for (screen_id id = 0; id < screen_count; ++id) {
        for (uint16_t n = 0; n < screen_table[id].line_count; ++n) {
            const std::string line = screen_table[id].lines[n];
            EXPECT_LE(width_of(line), 79) << "screen " << id << " line " << n + 1;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\x02') % 2, 0)
                << "screen " << id << " line " << n + 1;
            EXPECT_EQ(line.find('\n'), std::string::npos);
        }
    }
}

TEST(show_screen, an_empty_or_unknown_screen_shows_nothing_but_discards_type_ahead)
{
    for (const screen_id id : {screen_id{0}, screen_id{8}, screen_id{18}, screen_id{0xFFFF}}) {
        program_pc machine("<Ahead>y<Ahead>n");
        machine.run([id] { show_screen(id, "C:"); });
        EXPECT_TRUE(machine.pc.keyboard_empty()) << id;
        const screen shown = machine.screen();
        EXPECT_TRUE(shown.blank()) << id;
        EXPECT_EQ(shown.cursor_row(), 0);
        EXPECT_EQ(shown.cursor_column(), 0);
    }
}

TEST(show_screen, the_placeholder_takes_the_argument_inside_the_highlight)
{
    program_pc machine;
    machine.run([] { show_screen(screen_destination, "C:"); });

    const screen shown = machine.screen();
    EXPECT_EQ(shown.text(7), "destination is drive C:.");
    for (int column = 0; column < 24; ++column)
        EXPECT_EQ(shown.attr(7, column), 15) << column;
    EXPECT_EQ(shown.attr(7, 24), 7);
    EXPECT_EQ(shown.attr(0, 0), 7);
    EXPECT_EQ(shown.cursor_row(), 8);
    EXPECT_EQ(shown.cursor_column(), 0);
}

TEST(show_screen, an_argument_without_a_placeholder_is_ignored)
{
    program_pc machine;
    machine.run([] { show_screen(screen_completion, "C:"); });

    const screen shown = machine.screen();
    EXPECT_EQ(shown.text(0), "                   Diskmill IS NOW CONFIGURED.");
    EXPECT_FALSE(shown.shows("C:"));
}

TEST(show_screen, the_welcome_screen_ends_at_row_22_without_scrolling)
{
    program_pc machine;
    machine.run([] { show_screen(screen_welcome); });

    const screen shown = machine.screen();
    EXPECT_EQ(shown.text(0), "               Diskmill CONFIGURATION PROGRAM Ver. 1.70");
    EXPECT_EQ(shown.text(10), "don't need to configure Diskmill, press ESCape now.");
    EXPECT_EQ(shown.attr(9, static_cast<int>(shown.text(9).size()) - 1), 15) << "\"If you\" is highlighted";
    EXPECT_EQ(shown.cursor_row(), 22);
    EXPECT_EQ(shown.cursor_column(), 0);
}

}  // namespace
}  // namespace test
