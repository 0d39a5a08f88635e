// What every DOS command file of this build shares: text output, the stack measure, the
// cursor, the bell count and the end of a run.
#include <cstring>

#include "dos/interrupts.h"
#include "dos/run_state.h"
#include "dos/scripted_keys.h"
#include "pc/pc.h"

volatile uint8_t in_line_input = 0;

namespace dos {

namespace {

uint16_t bell_count = 0;
bool ctrl_break_hooked = false;

}  // namespace

void hook_ctrl_break(far_pointer handler)
{
    old_ctrl_break = get_vector(0x1B);
    set_vector(0x1B, handler);
    ctrl_break_hooked = true;
}

uint16_t text_length(const char* text) { return static_cast<uint16_t>(std::strlen(text)); }

void write_handle(uint8_t handle, const char* text)
{
    dos_write(handle, reinterpret_cast<const uint8_t*>(text), text_length(text));
}

uint16_t deepest_stack()
{
    const auto* at = reinterpret_cast<const volatile uint8_t*>(stack_limit);
    const auto* top = reinterpret_cast<const volatile uint8_t*>(memory_top);
    while (at < top && *at == stack_mark)
        ++at;
    return static_cast<uint16_t>(top - at);
}

void cursor_position(uint8_t* row, uint8_t* column)
{
    registers r;
    r.ax = 0x0300;
    interrupt_fails(0x10, r);
    *row = static_cast<uint8_t>(r.dx >> 8);
    *column = static_cast<uint8_t>(r.dx);
}

void count_bell() { ++bell_count; }
uint16_t bells() { return bell_count; }

void end_run(uint8_t code)
{
    if (in_line_input && scripted())
        set_vector(0x16, old_keyboard);
    in_line_input = 0;
    if (ctrl_break_hooked)
        set_vector(0x1B, old_ctrl_break);
    finish_scripted_run(code);
    if (code == exit_keys_ran_out && scripted())
        write_handle(handle_stderr, "DMSETUP: key script ended while waiting for a key\r\n");
    registers r;
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    interrupt_fails(0x21, r);
    __builtin_unreachable();
}

}  // namespace dos

void ctrl_c_ends_run() { dos::end_run(exit_failed); }
