#include "host/script/scripted_front_end.h"

#include <utility>

namespace script {

scripted_front_end::scripted_front_end(std::vector<key_item> items, screen_log* log)
    : items_(std::move(items)), log_(log)
{
}

void scripted_front_end::start(vpc::virtual_pc& pc)
{
    while (next_ < items_.size() && items_[next_].ahead)
        deliver(pc);
}

bool scripted_front_end::wait_for_key(vpc::virtual_pc& pc)
{
    if (next_ == items_.size())
        return false;
    deliver(pc);
    return true;
}

void scripted_front_end::key_taken(vpc::virtual_pc& pc)
{
    if (next_ < items_.size() && items_[next_].ahead)
        deliver(pc);
}

uint32_t scripted_front_end::read_ticks(vpc::virtual_pc&) { return ticks_++; }

void scripted_front_end::deliver(vpc::virtual_pc& pc)
{
    const key_item& item = items_[next_++];
    if (log_)
        log_->key(pc, item.label);
    pc.push_key(item.key);
}

}  // namespace script
