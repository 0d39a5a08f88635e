// The front end of a run in the page: keys from the browser's keyboard events, the screen
// shown whenever the program waits, the real clock for the tick counter, the page's bell.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/common/tick_clock.h"
#include "host/vpc/front_end.h"
#include "web/src/page_bridge.h"

namespace web {

// The exit code of a run that the user stopped, as a terminal run ended by a signal.
constexpr int exit_stopped = 1;

// The keystroke a key label of the page stands for: a key script item, or "<Shift-Tab>",
// which key scripts cannot write. False for anything else.
bool page_keystroke(std::string_view label, vpc::keystroke* key);

class page_front_end : public vpc::front_end {
public:
    bool wait_for_key(vpc::virtual_pc& pc) override;
    void poll_keys(vpc::virtual_pc& pc) override;
    uint32_t read_ticks(vpc::virtual_pc& pc) override;
    void bell(vpc::virtual_pc& pc) override;

    // Shows the screen as it is now.
    void present(vpc::virtual_pc& pc, bool waiting_for_key);

private:
    // Ends the run (vpc::program_exit) when the user stopped it.
    void attend_stop();
    // Puts the keys typed meanwhile into the buffer; gives whether there was one.
    bool take_input(vpc::virtual_pc& pc);

    terminal::tick_clock clock_;
    terminal::tick_pacing pacing_;
    std::array<uint8_t, screen_bytes> cells_{};
    uint64_t shown_version_ = 0;
    bool shown_waiting_ = false;
    bool shown_any_ = false;
};

}  // namespace web
