#include "host/scripted/scripted_front_end.h"

#include <utility>

namespace script {

scripted_front_end::scripted_front_end(key_script keys, screen_log* log)
    : keys_(std::move(keys)), next_(keys_.begin()), left_(keys_.size()), log_(log)
{
}

void scripted_front_end::start(vpc::virtual_pc& pc)
{
    while (next_is_ahead())
        deliver(pc);
}

bool scripted_front_end::wait_for_key(vpc::virtual_pc& pc)
{
    if (left_ == 0)
        return false;
    deliver(pc);
    return true;
}

void scripted_front_end::key_taken(vpc::virtual_pc& pc)
{
    if (next_is_ahead())
        deliver(pc);
}

uint32_t scripted_front_end::read_ticks(vpc::virtual_pc&) { return ticks_++; }

void scripted_front_end::deliver(vpc::virtual_pc& pc)
{
    if (log_)
        log_->key(pc, next_->label);
    pc.push_key(next_->key);
    ++next_;
    --left_;
}

}  // namespace script
