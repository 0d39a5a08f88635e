#include "host/terminal/curses_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace terminal {

namespace {

bool has_capability(const char* name)
{
    const char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

void append_capability(std::string& out, const char* name)
{
    if (has_capability(name))
        out += tigetstr(const_cast<char*>(name));
}

void set_up_colours(colour_depth depth)
{
    if (depth == colour_depth::none)
        return;
    // Pair 0 is light grey on black, the PC's normal attribute, whatever the terminal's own
    // default colours.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int pair = 1; pair < pair_count(depth); ++pair) {
        const pair_colours colours = colours_of_pair(static_cast<short>(pair), depth);
        init_pair(static_cast<short>(pair), colours.foreground, colours.background);
    }
}

}  // namespace

std::optional<window_size> terminal_size()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return std::nullopt;
    return window_size{size.ws_row, size.ws_col};
}

bool curses_terminal::open(std::string* error)
{
    set_escdelay(escape_delay_ms);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        const char* type = std::getenv("TERM");
        *error = std::string("the terminal type \"") + (type ? type : "") + "\" is not known";
        return false;
    }
    set_term(screen_);
    if (!has_capability("cup")) {
        const char* type = std::getenv("TERM");
        close();
        *error = std::string("the terminal type \"") + (type ? type : "") +
                 "\" cannot place the cursor";
        return false;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    if (has_colors())
        start_color();
    depth_ = depth_for(has_colors(), COLORS, COLOR_PAIRS);
    set_up_colours(depth_);
    curs_set(1);
    return true;
}

void curses_terminal::close()
{
    if (screen_ == nullptr)
        return;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    std::fflush(stdout);
}

std::string curses_terminal::restore_sequence() const
{
    std::string bytes;
    append_capability(bytes, "sgr0");
    append_capability(bytes, "cnorm");
    append_capability(bytes, "rmkx");
    append_capability(bytes, "rmcup");
    return bytes;
}

std::optional<key_input> curses_terminal::read_input()
{
    wint_t value = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR)
        return std::nullopt;
    return key_input{status == KEY_CODE_YES, static_cast<uint32_t>(value)};
}

void curses_terminal::resize()
{
    if (const auto size = terminal_size())
        resizeterm(size->rows, size->columns);
}

void curses_terminal::bell() { beep(); }

}  // namespace terminal
