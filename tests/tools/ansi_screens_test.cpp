// The screens for a terminal: the PC's colours as 24-bit escapes, code page 437 as UTF-8,
// blinking, the cursor and a caption that no text from the log can turn into escapes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/screen_fixture.h"
#include "tools/ansi_screens.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ansi(const std::vector<screen_log::record>& records)
{
    std::ostringstream out;
    screen_log::write_ansi(records, out);
    return out.str();
}

const std::string grey_on_black = "\x1b[0;38;2;170;170;170;48;2;0;0;0m";

TEST(ansi_screens, cells_show_their_colours_glyphs_blinking_and_the_cursor)
{
    screen_log::record r = test::blank_screen();
    test::put(r, 0, 0, "A\xc9", 0x1E);   // yellow on blue; a double box corner
    test::put(r, 0, 2, "\x01", 0xCF);    // a smiling face, bright white on red, blinking
    test::put(r, 1, 78, "\xdb", 0x07);
    r.key = "<Enter>";
    r.cursor_row = 1;
    r.cursor_column = 79;

    const auto lines = lines_of(ansi({r}));
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "---- screen 1 of 1: waiting for a key, the key \"<Enter>\"; cursor at row 1, column 79");
    // The background takes bits 4-6 only: 0xC is red (4) and blinking.
    EXPECT_EQ(lines[1], "\x1b[0;38;2;255;255;85;48;2;0;0;170mA\u2554"
                        "\x1b[0;38;2;255;255;255;48;2;170;0;0;5m\u263a" +
                            grey_on_black + std::string(77, ' ') + "\x1b[0m");
    EXPECT_EQ(lines[2], grey_on_black + std::string(78, ' ') + "\u2588" +
                            "\x1b[0;38;2;170;170;170;48;2;0;0;0;7m \x1b[0m");
    EXPECT_EQ(lines[25], grey_on_black + std::string(80, ' ') + "\x1b[0m");
}

TEST(ansi_screens, captions_count_the_bells_of_each_screen_and_tell_the_end)
{
    std::vector<screen_log::record> run(4, test::blank_screen());
    run[0].key = " ";
    run[1].key = "Y";
    run[1].beeps = 1;
    run[2].key = "N";
    run[2].beeps = 3;
    run[3].exit = true;
    run[3].code = 3;
    run[3].beeps = 3;
    run[3].cursor_row = 25;   // a cursor moved off the screen

    std::vector<std::string> captions;
    for (const std::string& line : lines_of(ansi(run)))
        if (line.starts_with("---- "))
            captions.push_back(line);
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "---- screen 1 of 4: waiting for a key, the key \" \"; cursor at row 0, column 0",
                            "---- screen 2 of 4: waiting for a key, the key \"Y\"; cursor at row 0, column 0; "
                            "the bell rang once",
                            "---- screen 3 of 4: waiting for a key, the key \"N\"; cursor at row 0, column 0; "
                            "the bell rang 2 times",
                            "---- screen 4 of 4: the run ended with exit code 3; cursor off the screen"}));
}

TEST(ansi_screens, key_labels_cannot_send_escapes_to_the_terminal)
{
    screen_log::record r = test::blank_screen();
    r.key = "\x1b]0;owned\x07<F1>\xc2\x9b" "2J\xff";
    const std::string out = ansi({r});
    EXPECT_NE(out.find("the key \"\\x1b]0;owned\\x07<F1>\\xc2\\x9b2J\\xff\""), std::string::npos) << out;
    // Every escape left is one of the colour escapes.
    for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1))
        EXPECT_EQ(out.substr(at, 3), "\x1b[0") << "at " << at;
    EXPECT_EQ(out.find('\x07'), std::string::npos);
}

}  // namespace
