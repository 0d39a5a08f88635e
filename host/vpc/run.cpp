#include "host/vpc/run.h"

#include <cassert>

namespace vpc {

namespace {
virtual_pc* active = nullptr;
}

virtual_pc& active_pc()
{
    assert(active && "a pc/pc.h service was called outside run_program");
    return *active;
}

int run_program(virtual_pc& pc, const std::function<void()>& entry)
{
    virtual_pc* const outer = active;
    active = &pc;
    int code = exit_returned;
    try {
        entry();
    } catch (const program_exit& exit) {
        code = exit.code;
    } catch (...) {
        active = outer;
        throw;
    }
    active = outer;
    return code;
}

}  // namespace vpc
