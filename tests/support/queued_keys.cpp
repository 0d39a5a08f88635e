#include "tests/support/queued_keys.h"

#include <string>

#include <gtest/gtest.h>

#include "host/script/key_script.h"

namespace test {

void queued_keys::type(std::string_view keys)
{
    try {
        for (const script::key_item& item : script::parse_key_script(std::string(keys)))
            keys_.push_back({item.key, item.ahead});
    } catch (const script::key_script_error& error) {
        ADD_FAILURE() << "key script \"" << keys << "\": " << error.what();
    }
}

void queued_keys::start(vpc::virtual_pc& pc) { push_typed_ahead(pc); }

bool queued_keys::wait_for_key(vpc::virtual_pc& pc)
{
    if (keys_.empty())
        return false;
    pc.push_key(keys_.front().key);
    keys_.pop_front();
    return true;
}

void queued_keys::key_taken(vpc::virtual_pc& pc) { push_typed_ahead(pc); }

void queued_keys::push_typed_ahead(vpc::virtual_pc& pc)
{
    while (!keys_.empty() && keys_.front().ahead) {
        pc.push_key(keys_.front().key);
        keys_.pop_front();
    }
}

uint32_t queued_keys::read_ticks(vpc::virtual_pc& pc)
{
    if (on_tick_read)
        on_tick_read(pc);
    if (!tick_readings.empty()) {
        ticks = tick_readings.front();
        tick_readings.pop_front();
    }
    return ticks++;
}

}  // namespace test
