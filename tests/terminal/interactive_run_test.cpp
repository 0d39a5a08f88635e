// Whole interactive runs of diskmill-setup in a terminal, checked as a person would see them.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terminal/tmux_pane.h"

namespace {

using test::tmux_pane;

constexpr const char* welcome_prompt = "Press any key to continue";
constexpr const char* source_prompt = "Please enter the source drive";
constexpr const char* title = "Diskmill CONFIGURATION PROGRAM Ver. 1.70";
constexpr int title_column = 15;
constexpr int bright_white = 15;
constexpr int light_grey = 7;
constexpr int default_colour = -1;

std::string trimmed(std::string row)
{
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

// The labels of the keys in a screen log, and the exit code it ends with.
struct logged_run {
    std::vector<std::string> keys;
    int exit_code = -1;
};

logged_run read_screen_log(const std::filesystem::path& path)
{
    logged_run run;
    std::ifstream log(path);
    for (std::string line; std::getline(log, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (entry["event"] == "key")
            run.keys.push_back(entry["key"]);
        else
            run.exit_code = entry["code"];
    }
    return run;
}

// The last screen of a scripted run in the folder whose keys run out at the welcome screen.
nlohmann::json scripted_welcome(const tmux_pane& pane)
{
    const std::string log = (pane.folder() / "scripted.log").string();
    test::run_shell("cd " + test::shell_quoted(pane.folder().string()) + " && " +
                    test::shell_quoted(DISKMILL_SETUP_BINARY) + " --keys '' --screen-log " +
                    test::shell_quoted(log));
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    return nlohmann::json::parse(last);
}

class interactive_run : public testing::Test {
protected:
    void SetUp() override
    {
        if (!test::tmux_available())
            GTEST_SKIP() << "tmux is not installed";
    }

    // The run ended and left the terminal as the shell had it: modes, main screen, the text
    // printed before the run.
    static void expect_terminal_restored(const tmux_pane& pane)
    {
        EXPECT_TRUE(pane.wait_for("TTY=same", std::chrono::seconds(5))) << pane.text();
        EXPECT_EQ(pane.query("#{alternate_on}"), "0");
        EXPECT_NE(pane.text().find("BEFORE-RUN"), std::string::npos) << pane.text();
    }
};

TEST_F(interactive_run, welcome_screen_is_the_scripted_one_with_a_bright_white_title)
{
    const tmux_pane pane(80, 25, "xterm-256color");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    EXPECT_EQ(pane.query("#{alternate_on}"), "1");

    const nlohmann::json scripted = scripted_welcome(pane);
    const std::vector<std::string> rows = pane.rows();
    ASSERT_GE(rows.size(), 25u);
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(rows[row], trimmed(scripted["rows"][row])) << "row " << row;
    EXPECT_EQ(pane.query("#{cursor_y} #{cursor_x}"),
              std::to_string(int{scripted["cursor"][0]}) + " " +
                  std::to_string(int{scripted["cursor"][1]}));

    const auto looks = pane.looks();
    ASSERT_EQ(rows[0].substr(title_column, std::string(title).size()), title);
    for (size_t k = 0; k < std::string(title).size(); ++k) {
        const test::cell_look& look = looks[0][title_column + k];
        EXPECT_EQ(look.foreground, bright_white) << "title column " << k;
        EXPECT_FALSE(look.bold);
        EXPECT_TRUE(look.background == 0 || look.background == default_colour);
    }
    const test::cell_look& body = looks[4][0];   // "This program configures ..."
    EXPECT_TRUE(body.foreground == light_grey || body.foreground == default_colour);
    EXPECT_FALSE(body.bold);
}

TEST_F(interactive_run, eight_colour_terminal_shows_bright_as_bold_and_esc_quits)
{
    const tmux_pane pane(80, 25, "xterm");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    const auto looks = pane.looks();
    for (size_t k = 0; k < std::string(title).size(); ++k) {
        const test::cell_look& look = looks[0][title_column + k];
        EXPECT_TRUE(look.bold) << "title column " << k;
        EXPECT_TRUE(look.foreground == light_grey || look.foreground == default_colour);
    }
    EXPECT_FALSE(looks[4][0].bold);

    pane.send_keys("Escape");
    EXPECT_TRUE(pane.wait_for("EXIT=0")) << pane.text();
    expect_terminal_restored(pane);
}

TEST_F(interactive_run, typed_answer_is_echoed_and_ctrl_c_ends_the_run_with_code_1)
{
    const tmux_pane pane(80, 25, "xterm-256color", "--screen-log keys.log");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    pane.send_keys("Space");
    ASSERT_TRUE(pane.wait_for(source_prompt)) << pane.text();
    pane.type("B:\\SRC\u00E9");
    ASSERT_TRUE(pane.wait_for("B:\\SRC\u00E9\u2588", std::chrono::seconds(5))) << pane.text();
    // The line editor's block cursor after the text blinks; the text does not.
    const std::vector<std::string> rows = pane.rows();
    const auto looks = pane.looks();
    int echoes = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        const size_t column = rows[row].find("B:\\SRC");   // ASCII before it: bytes are columns
        if (column == std::string::npos)
            continue;
        EXPECT_FALSE(looks[row][column].blink);
        EXPECT_TRUE(looks[row][column + 7].blink);
        ++echoes;
    }
    EXPECT_EQ(echoes, 1);

    pane.send_keys("C-c");
    ASSERT_TRUE(pane.wait_for("EXIT=1")) << pane.text();
    expect_terminal_restored(pane);
    EXPECT_EQ(pane.text().find(source_prompt), std::string::npos)
        << "the run's screen stays behind";

    // The screen log records each key as it was pressed, then the end of the run.
    const logged_run logged = read_screen_log(pane.folder() / "keys.log");
    const std::vector<std::string> expected = {"<Space>", "B", ":",        "\\",     "S",
                                               "R",       "C", "\u00E9", "<Break>"};
    EXPECT_EQ(logged.keys, expected);
    EXPECT_EQ(logged.exit_code, 1);
}

TEST_F(interactive_run, cursor_editing_function_and_alt_keys_reach_the_program)
{
    const tmux_pane pane(80, 25, "xterm-256color", "--screen-log keys.log");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    pane.send_keys("Space");
    ASSERT_TRUE(pane.wait_for(source_prompt)) << pane.text();
    // The line editor takes none of these as text. Esc and Ctrl-C arrive in one piece, so
    // the Esc must not swallow the key after it.
    pane.send_keys("Up Down Left Right Home End PPage NPage IC DC F1 F10 F11 F12 M-x M-q "
                   "BSpace Tab Escape C-c");
    ASSERT_TRUE(pane.wait_for("EXIT=1")) << pane.text();

    const std::vector<std::string> expected = {
        "<Space>", "<Up>",  "<Down>", "<Left>",  "<Right>", "<Home>", "<End>",
        "<PgUp>",  "<PgDn>", "<Ins>", "<Del>",   "<F1>",    "<F10>",  "<F11>",
        "<F12>",   "<Alt-X>", "<Alt-Q>", "<BS>", "<Tab>",   "<Esc>",  "<Break>"};
    EXPECT_EQ(read_screen_log(pane.folder() / "keys.log").keys, expected);
}

TEST_F(interactive_run, screen_log_that_cannot_be_written_ends_with_code_4_after_the_terminal)
{
    const tmux_pane pane(80, 25, "xterm-256color", "--screen-log /dev/full");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    pane.send_keys("Space");
    ASSERT_TRUE(pane.wait_for("EXIT=4")) << pane.text();
    expect_terminal_restored(pane);
    // Said on the shell's screen, not on the run's, which is gone.
    EXPECT_NE(pane.text().find("diskmill-setup: --screen-log /dev/full: cannot be written: No "
                               "space left on device"),
              std::string::npos)
        << pane.text();
}

TEST_F(interactive_run, a_key_beyond_the_answer_rings_the_terminal_bell)
{
    const tmux_pane pane(80, 25, "xterm-256color");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    pane.send_keys("Space");
    ASSERT_TRUE(pane.wait_for(source_prompt)) << pane.text();
    pane.type(std::string(31, 'x'));
    ASSERT_TRUE(pane.wait_for(std::string(31, 'x'), std::chrono::seconds(5))) << pane.text();
    EXPECT_EQ(pane.query("#{window_bell_flag}"), "0");
    pane.type("y");   // one more than the answer holds
    EXPECT_TRUE(pane.wait_until([&] { return pane.query("#{window_bell_flag}") == "1"; },
                                std::chrono::seconds(5)));
}

TEST_F(interactive_run, terminal_grown_again_is_redrawn_in_full)
{
    const tmux_pane pane(80, 25, "xterm-256color");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    const std::vector<std::string> full = pane.rows();

    pane.resize(60, 20);
    ASSERT_TRUE(pane.wait_until([&] { return pane.rows().size() == 20; })) << pane.text();
    const std::vector<std::string> small = pane.rows();
    EXPECT_EQ(small[4], full[4].substr(0, 60));
    // tmux keeps the cells beyond a smaller window; a terminal loses them. Clear the pane so
    // that only a redraw in full brings them back.
    pane.send_keys("-R");

    pane.resize(80, 25);
    EXPECT_TRUE(pane.wait_until([&] { return pane.rows() == full; })) << pane.text();
}

struct refusal_case {
    std::string name;
    int columns;
    int rows;
    std::string term;
    std::string reason;
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

class interactive_run_refused : public interactive_run,
                                public testing::WithParamInterface<refusal_case> {};

TEST_P(interactive_run_refused, before_anything_is_drawn)
{
    const refusal_case& c = GetParam();
    const tmux_pane pane(c.columns, c.rows, c.term);
    ASSERT_TRUE(pane.wait_for("EXIT=2")) << pane.text();
    EXPECT_NE(pane.text().find("diskmill-setup: " + c.reason +
                               "; an interactive run needs a terminal of at least 80 x 25"),
              std::string::npos)
        << pane.text();
    expect_terminal_restored(pane);
}

INSTANTIATE_TEST_SUITE_P(
    table, interactive_run_refused,
    testing::Values(refusal_case{"narrow", 79, 25, "xterm-256color", "the terminal is 79 x 25"},
                    refusal_case{"short", 80, 24, "xterm", "the terminal is 80 x 24"},
                    refusal_case{"unknown_type", 80, 25, "no-such-terminal",
                                 "the terminal type \"no-such-terminal\" is not known"},
                    refusal_case{"no_cursor_addressing", 80, 25, "dumb",
                                 "the terminal type \"dumb\" cannot place the cursor"}),
    [](const testing::TestParamInfo<refusal_case>& info) { return info.param.name; });

struct signal_case {
    int signal;
    int exit_code;   // as the shell reports it
};

void PrintTo(const signal_case& c, std::ostream* out) { *out << sigabbrev_np(c.signal); }

class interactive_run_signal : public interactive_run,
                               public testing::WithParamInterface<signal_case> {};

TEST_P(interactive_run_signal, ends_the_run_and_restores_the_terminal)
{
    const tmux_pane pane(80, 25, "xterm-256color");
    ASSERT_TRUE(pane.wait_for(welcome_prompt)) << pane.text();
    const int pid = pane.program_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, GetParam().signal), 0);
    EXPECT_TRUE(pane.wait_for("EXIT=" + std::to_string(GetParam().exit_code))) << pane.text();
    expect_terminal_restored(pane);
}

INSTANTIATE_TEST_SUITE_P(table, interactive_run_signal,
                         testing::Values(signal_case{SIGTERM, 1}, signal_case{SIGHUP, 1},
                                         signal_case{SIGINT, 1},
                                         signal_case{SIGSEGV, 128 + SIGSEGV},
                                         signal_case{SIGABRT, 128 + SIGABRT}),
                         [](const testing::TestParamInfo<signal_case>& info) {
                             return std::string(sigabbrev_np(info.param.signal));
                         });

TEST(interactive_refusal, needs_a_terminal_on_standard_input_and_output)
{
    const test::command_result result =
        test::run_shell(test::shell_quoted(DISKMILL_SETUP_BINARY) + " </dev/null");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("standard input and output are not a terminal; an interactive "
                                 "run needs a terminal of at least 80 x 25"),
              std::string::npos)
        << result.output;
}

}  // namespace
