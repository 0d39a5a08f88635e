// The signals of an interactive run. Signals that end the run (SIGTERM, SIGHUP, SIGINT) and
// window size changes are noted and wake whoever waits on wake_fd(); the run ends at its next
// wait. Crash signals put the terminal back as it was found and then take their default
// action.
#pragma once

#include <termios.h>

#include <string_view>

namespace terminal {

class run_signals {
public:
    run_signals();    // installs the handlers
    ~run_signals();   // puts back the ones found
    run_signals(const run_signals&) = delete;
    run_signals& operator=(const run_signals&) = delete;

    // Readable while a signal has been noted and not yet drained.
    int wake_fd() const;
    void drain();

    // The signal that asked the run to end, or 0.
    int stop_signal() const;
    // Whether the window size changed since the last call.
    bool take_resize();

    // What a crash writes to standard output (bytes that leave full-screen mode) and the
    // terminal modes it restores. Until given, or after forget_restore, a crash restores
    // nothing.
    void set_restore(std::string_view bytes, const termios& modes);
    void forget_restore();
};

}  // namespace terminal
