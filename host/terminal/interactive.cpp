#include "host/terminal/interactive.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

#include "host/common/command_name.h"
#include "host/terminal/curses_terminal.h"
#include "host/terminal/run_signals.h"
#include "host/terminal/terminal_front_end.h"
#include "host/vpc/run.h"
#include "pc/exit_codes.h"

namespace terminal {

namespace {

int refuse(std::ostream& err, const std::string& why)
{
    host::complain(err) << why << "; an interactive run needs a terminal of at least "
                        << vpc::screen_columns << " x " << vpc::screen_rows
                        << " on standard input and output (or give --keys)\n";
    return exit_usage;
}

// The code page's glyphs reach the terminal as UTF-8: the user's locale, or C.UTF-8 when
// that is not a UTF-8 one.
void use_utf8_locale()
{
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

int run_interactive(const vpc::machine_config& machine, script::screen_log* log,
                    std::ostream& err, const std::function<void()>& entry,
                    std::optional<script::run_outcome>* outcome)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return refuse(err, "standard input and output are not a terminal");
    const auto size = terminal_size();
    if (!size)
        return refuse(err, "the size of the terminal cannot be told");
    if (size->rows < vpc::screen_rows || size->columns < vpc::screen_columns)
        return refuse(err, "the terminal is " + std::to_string(size->columns) + " x " +
                      std::to_string(size->rows));

    use_utf8_locale();
    termios found{};
    tcgetattr(STDIN_FILENO, &found);
    // The handlers come first, so that curses leaves these signals to them.
    run_signals signals;
    curses_terminal term;
    terminal_front_end front(term, signals, log);
    // A machine that cannot be built (a disk image that cannot be opened) is reported before
    // anything is drawn.
    vpc::virtual_pc pc(machine, front);
    std::string error;
    if (!term.open(&error))
        return refuse(err, error);
    signals.set_restore(term.restore_sequence(), found);
    front.start();

    const int code = vpc::run_program(pc, entry);

    signals.forget_restore();
    term.close();
    script::record_run_end(pc, code, log, outcome);
    return code;
}

}  // namespace terminal
