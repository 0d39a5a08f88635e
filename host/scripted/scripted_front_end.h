// The front end of a scripted run: keys from a parsed key script, virtual time, a silent bell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/script/key_script.h"
#include "host/script/screen_log.h"
#include "host/vpc/front_end.h"

namespace script {

class scripted_front_end : public vpc::front_end {
public:
    // log may be null.
    explicit scripted_front_end(key_script keys, screen_log* log = nullptr);
    // The position in the script points into the script it holds.
    scripted_front_end(const scripted_front_end&) = delete;
    scripted_front_end& operator=(const scripted_front_end&) = delete;

    // Puts the keys that the script types ahead before its first plain key into the buffer,
    // as if typed before the program started. Call once, before the run.
    void start(vpc::virtual_pc& pc);

    bool wait_for_key(vpc::virtual_pc& pc) override;
    void key_taken(vpc::virtual_pc& pc) override;
    // Each read is one tick later than the one before, so waits for ticks end at once.
    uint32_t read_ticks(vpc::virtual_pc& pc) override;

    std::size_t keys_left() const { return left_; }

private:
    bool next_is_ahead() const { return left_ > 0 && next_->ahead; }
    void deliver(vpc::virtual_pc& pc);

    key_script keys_;
    key_script::iterator next_;
    std::size_t left_;
    screen_log* log_;
    uint32_t ticks_ = 0;
};

}  // namespace script
