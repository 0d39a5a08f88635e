// The screen log: one JSON object a line, written each time the program waits for a key and
// once when the run ends.
#pragma once

#include <ostream>
#include <string_view>

#include "host/vpc/virtual_pc.h"

namespace script {

class screen_log {
public:
    explicit screen_log(std::ostream& out) : out_(out) {}

    // {"event":"key","key":...}: the key about to be delivered, written as in a key script.
    void key(const vpc::virtual_pc& pc, std::string_view key_label);
    // {"event":"exit","code":...}
    void exit(const vpc::virtual_pc& pc, int code);

private:
    std::ostream& out_;
};

}  // namespace script
