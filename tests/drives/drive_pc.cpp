#include "tests/drives/drive_pc.h"

#include "host/common/cp437.h"
#include "host/vpc/run.h"

namespace test {

namespace {
vpc::keystroke keystroke_for(char c)
{
    switch (c) {
    case '\r': return {0x0D, 0x1C};
    case '\x1b': return {0x1B, 0x01};
    case '\b': return {0x08, 0x0E};
    case key_break_mark: return {0, 0, true};
    case key_f1_mark: return {0, 0x3B};
    default: return {static_cast<uint8_t>(c), 0};
    }
}
}  // namespace

void queue_compact_keys(queued_keys& front, std::string_view keys)
{
    for (char c : keys)
        front.keys.push_back(keystroke_for(c));
}

drive_pc::drive_pc(vpc::machine_config machine, std::string_view typed)
    : pc(std::make_unique<vpc::virtual_pc>(std::move(machine), front))
{
    queue_compact_keys(front, typed);
}

int drive_pc::run(const std::function<void()>& entry) { return vpc::run_program(*pc, entry); }

std::string drive_pc::row(int r) const { return text(r, 0, vpc::screen_columns); }

std::string drive_pc::text(int r, int c, int count) const
{
    std::string s;
    for (int i = c; i < c + count && i < vpc::screen_columns; ++i)
        s += static_cast<char>(pc->at(r, i).ch);
    return s;
}

std::string drive_pc::shown(int r, int c, int count) const { return cp437::to_utf8(text(r, c, count)); }

}  // namespace test
