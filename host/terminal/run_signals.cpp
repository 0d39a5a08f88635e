#include "host/terminal/run_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace terminal {

namespace {

constexpr std::array stop_signals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array crash_signals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What the handlers see. Only one run is active in a process.
volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t resize_requested = 0;
int wake_pipe[2] = {-1, -1};

volatile sig_atomic_t restore_armed = 0;
std::array<char, 512> restore_bytes{};
size_t restore_length = 0;
termios restore_modes{};

struct saved_action {
    int signal;
    struct sigaction action;
};
std::array<saved_action, stop_signals.size() + crash_signals.size() + 1> saved{};

// A crash handler runs on its own stack, so that a stack overflow can still restore.
std::array<char, 64 * 1024> crash_stack{};
stack_t saved_stack{};

void wake()
{
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

void on_stop(int signal)
{
    stop_requested = signal;
    wake();
}

void on_resize(int)
{
    resize_requested = 1;
    wake();
}

void on_crash(int signal)
{
    if (restore_armed) {
        restore_armed = 0;
        size_t written = 0;
        while (written < restore_length) {
            const ssize_t n = write(STDOUT_FILENO, restore_bytes.data() + written,
                                    restore_length - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &restore_modes);
    }
    // The default action takes over once this handler returns (the signal is blocked till
    // then); a fault repeats at the same instruction.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void install(size_t slot, int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    saved[slot].signal = signal;
    sigaction(signal, &action, &saved[slot].action);
}

}  // namespace

run_signals::run_signals()
{
    stop_requested = 0;
    resize_requested = 0;
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;

    stack_t stack{};
    stack.ss_sp = crash_stack.data();
    stack.ss_size = crash_stack.size();
    sigaltstack(&stack, &saved_stack);

    size_t slot = 0;
    for (int signal : stop_signals) {
        install(slot, signal, on_stop, 0);
        // A signal ignored when the run starts (nohup, say) stays ignored.
        if (saved[slot].action.sa_handler == SIG_IGN)
            sigaction(signal, &saved[slot].action, nullptr);
        ++slot;
    }
    for (int signal : crash_signals)
        install(slot++, signal, on_crash, SA_ONSTACK);
    // curses leaves the window size to a handler that is already there.
    install(slot++, SIGWINCH, on_resize, SA_RESTART);
}

run_signals::~run_signals()
{
    forget_restore();
    for (const saved_action& entry : saved)
        sigaction(entry.signal, &entry.action, nullptr);
    sigaltstack(&saved_stack, nullptr);
    for (int& fd : wake_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int run_signals::wake_fd() const { return wake_pipe[0]; }

void run_signals::drain()
{
    char bytes[64];
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

int run_signals::stop_signal() const { return stop_requested; }

bool run_signals::take_resize()
{
    const bool pending = resize_requested != 0;
    resize_requested = 0;
    return pending;
}

void run_signals::set_restore(std::string_view bytes, const termios& modes)
{
    restore_armed = 0;
    restore_length = std::min(bytes.size(), restore_bytes.size());
    std::memcpy(restore_bytes.data(), bytes.data(), restore_length);
    restore_modes = modes;
    restore_armed = 1;
}

void run_signals::forget_restore() { restore_armed = 0; }

}  // namespace terminal
