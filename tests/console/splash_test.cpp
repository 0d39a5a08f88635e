#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/splash.h"
#include "pc/pc.h"
#include "tests/support/program_pc.h"

namespace {

int non_blank_cells(const test::screen& screen)
{
    int count = 0;
    for (const std::string& row : screen.rows())
        for (char ch : row)
            count += ch != ' ';
    return count;
}

// Each one-tick pause reads the counter twice with the same picture; gives, for each pause,
// the number of cells on the screen while it lasted.
std::vector<int> pauses(const std::vector<int>& cells_at_reads)
{
    std::vector<int> result;
    for (std::size_t i = 0; i + 1 < cells_at_reads.size(); i += 2) {
        EXPECT_EQ(cells_at_reads[i], cells_at_reads[i + 1]) << "reading " << i;
        result.push_back(cells_at_reads[i]);
    }
    EXPECT_EQ(cells_at_reads.size() % 2, 0u);
    return result;
}

// Cells k (from 0) of a glyph with phase p that are followed by a pause, as cell counts so
// far when the glyph's first cell is cell number offset.
void expect_pauses_after(std::vector<int>& pauses, int offset, int cells, int phase)
{
    for (int k = 0; k < cells; ++k) {
        const int step = ((k - phase) % 8 + 8) % 8;
        if (step == 0 || step == 2)
            pauses.push_back(offset + k + 1);
    }
}

TEST(draw_glyph, places_cells_and_pauses_by_phase)
{
    struct {
        int phase;
        int cells;
        std::vector<int> pause_after;   // cell numbers from 0
    } const cases[] = {
        {0, 20, {0, 2, 8, 10, 16, 18}},
        {7, 18, {1, 7, 9, 15, 17}},
        {3, 6, {3, 5}},
        {5, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<glyph_cell> list;
        for (int k = 0; k < c.cells; ++k)
            list.push_back(static_cast<glyph_cell>(((k % 8 + 1) << 8) | (k / 8 + 1)));
        list.push_back(0);
        const splash_glyph glyph{list.data(), 15, 25, 0xB2, 0x0B, static_cast<uint8_t>(c.phase)};

        test::program_pc machine;
        std::vector<int> cells_at_reads;
        machine.front.on_tick_read = [&](vpc::virtual_pc& pc) {
            cells_at_reads.push_back(non_blank_cells(test::screen(pc)));
        };
        machine.run([&] { draw_glyph(glyph); });

        std::vector<int> expected;
        for (int k : c.pause_after)
            expected.push_back(k + 1);
        EXPECT_EQ(pauses(cells_at_reads), expected) << "phase " << c.phase;
        const test::screen screen = machine.screen();
        for (int k = 0; k < c.cells; ++k) {
            const int row = 15 - (k / 8 + 1);
            const int column = 25 + k % 8 + 1;
            EXPECT_EQ(screen.ch(row, column), 0xB2);
            EXPECT_EQ(screen.attr(row, column), 0x0B);
        }
        EXPECT_EQ(non_blank_cells(screen), c.cells);
    }
}

TEST(draw_text_at, writes_from_the_position_and_leaves_the_cursor_after_the_text)
{
    struct {
        const char* text;
        uint16_t position;
        int cursor_column;
    } const cases[] = {
        {"ab", 0x0305, 7},
        {"", 0x1402, 2},
    };
    for (const auto& c : cases) {
        test::program_pc machine;
        machine.run([&] { draw_text_at(c.text, c.position, 0x1E); });
        const int row = c.position >> 8;
        const int column = c.position & 0xFF;
        const std::string text = c.text;
        EXPECT_EQ(machine.screen().text(row), text.empty() ? "" : std::string(column, ' ') + text);
        for (int i = 0; c.text[i] != 0; ++i)
            EXPECT_EQ(machine.screen().attr(row, column + i), 0x1E);
        EXPECT_EQ(machine.pc.cursor_row(), row);
        EXPECT_EQ(machine.pc.cursor_column(), c.cursor_column);
    }
}

struct glyph_place {
    int base_column;
    uint8_t attr;
    int phase;
};

const glyph_place places[] = {
    {15, 0x0A, 0}, {25, 0x0B, 3}, {35, 0x0C, 2}, {45, 0x0D, 5}, {55, 0x0E, 7},
};

TEST(draw_splash, draws_five_glyphs_and_five_centred_lines_then_waits)
{
    test::program_pc machine;
    std::vector<int> cells_at_reads;
    machine.front.on_tick_read = [&](vpc::virtual_pc& pc) {
        cells_at_reads.push_back(non_blank_cells(test::screen(pc)));
    };
    machine.run([] {
        for (uint8_t row = 0; row < 25; ++row) {
            bios_set_cursor(row, 0);
            bios_write_cells('x', 0x70, 80);
        }
        draw_splash();
    });
    const test::screen screen = machine.screen();

    // Glyphs: every cell above the text lies within one glyph's bounds, in its colour and
    // its one fill character.
    int glyph_cells[5] = {};
    std::map<int, uint8_t> fill;
    for (int row = 0; row <= 18; ++row) {
        for (int column = 0; column < 80; ++column) {
            const uint8_t ch = screen.ch(row, column);
            const uint8_t attr = screen.attr(row, column);
            if (ch == ' ') {
                EXPECT_EQ(attr, 7) << row << "," << column;
                continue;
            }
            int owner = -1;
            for (int g = 0; g < 5; ++g) {
                if (row >= 3 && row <= 14 && column > places[g].base_column &&
                    column <= places[g].base_column + 8)
                    owner = g;
            }
            ASSERT_NE(owner, -1) << "stray cell at " << row << "," << column;
            EXPECT_EQ(attr, places[owner].attr) << row << "," << column;
            if (fill.count(owner) == 0)
                fill[owner] = ch;
            EXPECT_EQ(ch, fill[owner]) << row << "," << column;
            ++glyph_cells[owner];
        }
    }
    for (int g = 0; g < 5; ++g) {
        EXPECT_GE(glyph_cells[g], 24) << "glyph " << g;
        EXPECT_LE(glyph_cells[g], 36) << "glyph " << g;
    }

    // Text: five lines on rows 19 to 23, centred, in bright white; row 24 stays blank.
    std::size_t last_length = 0;
    int last_start = 0;
    for (int row = 19; row <= 23; ++row) {
        const std::string line = screen.text(row);
        const std::size_t start = line.find_first_not_of(' ');
        ASSERT_NE(start, std::string::npos) << "row " << row;
        const std::size_t length = line.size() - start;
        EXPECT_EQ(start, (80 - length) / 2) << "row " << row;
        for (int column = 0; column < 80; ++column) {
            const bool in_text = column >= static_cast<int>(start) &&
                                 column < static_cast<int>(start + length);
            EXPECT_EQ(screen.attr(row, column), in_text ? 15 : 7) << row << "," << column;
        }
        last_start = static_cast<int>(start);
        last_length = length;
    }
    EXPECT_EQ(screen.text(24), "");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_column(), last_start + static_cast<int>(last_length));

    // Timing: the glyph pauses by phase, then the finished picture stays for 18 ticks.
    const int final_cells = non_blank_cells(screen);
    ASSERT_GE(cells_at_reads.size(), 19u);
    const std::vector<int> final_wait(cells_at_reads.end() - 19, cells_at_reads.end());
    EXPECT_EQ(final_wait, std::vector<int>(19, final_cells));
    const std::vector<int> glyph_reads(cells_at_reads.begin(), cells_at_reads.end() - 19);

    std::vector<int> expected;
    int offset = 0;
    for (int g = 0; g < 5; ++g) {
        expect_pauses_after(expected, offset, glyph_cells[g], places[g].phase);
        offset += glyph_cells[g];
    }
    EXPECT_EQ(pauses(glyph_reads), expected);
}

}  // namespace
