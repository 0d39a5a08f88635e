// The front end of an interactive run: keys from the terminal, the screen drawn whenever the
// program waits, the real clock for the tick counter, the terminal's bell.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "host/script/screen_log.h"
#include "host/terminal/curses_terminal.h"
#include "host/terminal/key_decode.h"
#include "host/terminal/run_signals.h"
#include "host/terminal/screen_painter.h"
#include "host/common/tick_clock.h"
#include "host/vpc/front_end.h"

namespace terminal {

// The exit code of a run ended by a signal or by the terminal going away.
constexpr int exit_interrupted = 1;

class terminal_front_end : public vpc::front_end {
public:
    // log may be null.
    terminal_front_end(curses_terminal& term, run_signals& signals, script::screen_log* log);
    // Call once the terminal is open, before the run.
    void start();

    bool wait_for_key(vpc::virtual_pc& pc) override;
    void poll_keys(vpc::virtual_pc& pc) override;
    uint32_t read_ticks(vpc::virtual_pc& pc) override;
    void bell(vpc::virtual_pc& pc) override;

private:
    // Ends the run (vpc::program_exit) when a signal asked for it; takes a new window size.
    void attend_signals(vpc::virtual_pc& pc);
    // Puts the keys of the input at hand into the buffer; gives whether there was one.
    bool take_input(vpc::virtual_pc& pc);
    void deliver(vpc::virtual_pc& pc, vpc::keystroke key);
    // Sleeps until input or a signal arrives, or the timeout (none: no limit) passes.
    void wait_for_input(std::optional<std::chrono::nanoseconds> timeout);
    void paint(vpc::virtual_pc& pc) { painter_->paint(pc); }

    curses_terminal& term_;
    run_signals& signals_;
    script::screen_log* log_;
    std::optional<screen_painter> painter_;
    key_decoder decoder_;
    tick_clock clock_;
    tick_pacing pacing_;
};

}  // namespace terminal
