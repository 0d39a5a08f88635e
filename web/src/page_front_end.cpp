#include "web/src/page_front_end.h"

#include <chrono>
#include <string>

#include "host/script/key_script.h"
#include "host/vpc/run.h"

namespace web {

bool page_keystroke(std::string_view label, vpc::keystroke* key)
{
    if (label == "<Shift-Tab>") {
        *key = vpc::keystroke{0, 0x0F, false};   // as the BIOS reports it
        return true;
    }
    try {
        const script::key_script items = script::parse_key_script(std::string(label));
        if (items.size() != 1 || items.begin()->ahead)
            return false;
        *key = items.begin()->key;
        return true;
    } catch (const script::key_script_error&) {
        return false;
    }
}

void page_front_end::attend_stop()
{
    // The program writes its files only in one step near its end, never at a wait, so
    // ending at a wait leaves nothing half written.
    if (stop_requested())
        throw vpc::program_exit{exit_stopped};
}

bool page_front_end::take_input(vpc::virtual_pc& pc)
{
    bool delivered = false;
    std::string label;
    while (take_key(label)) {
        vpc::keystroke key;
        if (page_keystroke(label, &key)) {
            pc.push_key(key);
            delivered = true;
        }
    }
    return delivered;
}

void page_front_end::present(vpc::virtual_pc& pc, bool waiting_for_key)
{
    if (shown_any_ && pc.screen_version() == shown_version_ && waiting_for_key == shown_waiting_)
        return;
    for (int row = 0; row < vpc::screen_rows; ++row) {
        for (int column = 0; column < vpc::screen_columns; ++column) {
            const vpc::cell& cell = pc.at(row, column);
            const int at = (row * vpc::screen_columns + column) * 2;
            cells_[at] = cell.ch;
            cells_[at + 1] = cell.attr;
        }
    }
    shown_any_ = true;
    shown_version_ = pc.screen_version();
    shown_waiting_ = waiting_for_key;
    show_screen(cells_.data(), pc.cursor_row(), pc.cursor_column(), waiting_for_key);
}

bool page_front_end::wait_for_key(vpc::virtual_pc& pc)
{
    for (;;) {
        attend_stop();
        if (take_input(pc)) {
            present(pc, false);
            return true;
        }
        present(pc, true);
        wait_for_event(-1);
    }
}

void page_front_end::poll_keys(vpc::virtual_pc& pc)
{
    attend_stop();
    take_input(pc);
}

uint32_t page_front_end::read_ticks(vpc::virtual_pc& pc)
{
    attend_stop();
    const uint32_t read = clock_.now();
    if (!pacing_.reading(read))
        return read;
    // The program waits for the next tick: show what it drew meanwhile and sleep till then,
    // taking keys as they come.
    present(pc, false);
    uint32_t now;
    while ((now = clock_.now()) == read) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(clock_.until_next_tick());
        wait_for_event(static_cast<int>(wait.count()));
        attend_stop();
        take_input(pc);
    }
    pacing_.reading(now);
    return now;
}

void page_front_end::bell(vpc::virtual_pc& pc)
{
    present(pc, false);
    ring_bell();
}

}  // namespace web
