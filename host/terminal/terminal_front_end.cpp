#include "host/terminal/terminal_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "host/script/key_names.h"
#include "host/vpc/run.h"

namespace terminal {

terminal_front_end::terminal_front_end(curses_terminal& term, run_signals& signals,
                                       script::screen_log* log)
    : term_(term), signals_(signals), log_(log)
{
}

void terminal_front_end::start() { painter_.emplace(term_.depth()); }

void terminal_front_end::attend_signals(vpc::virtual_pc& pc)
{
    signals_.drain();
    // The program writes its files only in one step near its end, never at a wait, so
    // ending at a wait leaves nothing half written.
    if (signals_.stop_signal() != 0)
        throw vpc::program_exit{exit_interrupted};
    if (signals_.take_resize()) {
        term_.resize();
        painter_->invalidate();
        paint(pc);
    }
}

void terminal_front_end::deliver(vpc::virtual_pc& pc, vpc::keystroke key)
{
    if (log_)
        log_->key(pc, script::key_label(key));
    pc.push_key(key);
}

bool terminal_front_end::take_input(vpc::virtual_pc& pc)
{
    bool delivered = false;
    for (;;) {
        std::optional<key_input> input = term_.read_input();
        if (!input && decoder_.inside_sequence()) {
            wait_for_input(std::chrono::milliseconds(escape_delay_ms));
            input = term_.read_input();
        }
        if (!input) {
            if (const auto key = decoder_.end_of_input()) {
                deliver(pc, *key);
                delivered = true;
            }
            return delivered;
        }
        if (input->is_key_code && input->value == KEY_RESIZE) {
            painter_->invalidate();
            continue;
        }
        for (const vpc::keystroke& key : decoder_.feed(*input)) {
            deliver(pc, key);
            delivered = true;
        }
    }
}

void terminal_front_end::wait_for_input(std::optional<std::chrono::nanoseconds> timeout)
{
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
    timespec limit{};
    if (timeout) {
        const auto ns = std::max<int64_t>(timeout->count(), 0);
        limit.tv_sec = static_cast<time_t>(ns / 1000000000);
        limit.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    const int ready = ppoll(fds, 2, timeout ? &limit : nullptr, nullptr);
    if (ready < 0 && errno != EINTR)
        throw vpc::program_exit{exit_interrupted};
    // The terminal went away: no key will ever come.
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        throw vpc::program_exit{exit_interrupted};
}

bool terminal_front_end::wait_for_key(vpc::virtual_pc& pc)
{
    for (;;) {
        attend_signals(pc);
        if (take_input(pc))
            return true;
        paint(pc);
        wait_for_input(std::nullopt);
    }
}

void terminal_front_end::poll_keys(vpc::virtual_pc& pc) { take_input(pc); }

uint32_t terminal_front_end::read_ticks(vpc::virtual_pc& pc)
{
    attend_signals(pc);
    const uint32_t read = clock_.now();
    if (!pacing_.reading(read))
        return read;
    // The program waits for the next tick: show what it drew meanwhile and sleep till then,
    // taking keys as they come.
    paint(pc);
    uint32_t now;
    while ((now = clock_.now()) == read) {
        wait_for_input(clock_.until_next_tick());
        attend_signals(pc);
        take_input(pc);
        paint(pc);
    }
    pacing_.reading(now);
    return now;
}

void terminal_front_end::bell(vpc::virtual_pc& pc)
{
    paint(pc);
    term_.bell();
}

}  // namespace terminal
