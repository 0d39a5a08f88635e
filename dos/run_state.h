// What the DOS build's parts share: the start-up's memory figures, the interrupt handlers of
// start.S, and the state of a run.
#pragma once

#include <cstdint>

#include "dos/interrupts.h"
#include "pc/exit_codes.h"

extern "C" {
// Set by the start-up: the end of the program's memory (at most 10000h) and the lowest byte
// the stack may reach.
extern uint32_t memory_top;
extern uint32_t stack_limit;
extern char __heap_start[];

// start.S
void ctrl_c_handler();
void ctrl_break_handler();
void keyboard_hook();
extern dos::far_pointer old_keyboard;
extern dos::far_pointer old_ctrl_break;
extern uint32_t hook_stack;   // the stack keyboard_hook switches to

// Nonzero while DOS reads a standard input line (function 0Ah).
extern volatile uint8_t in_line_input;

// Called by start.S.
[[noreturn]] void dos_main();
[[noreturn]] void ctrl_c_ends_run();
uint32_t script_keyboard_interrupt(uint32_t function);
}

// 3Ch: a file created or cut to nothing, for the screen log; the program itself only ever
// creates new files. A handle, or -1.
int16_t dos_create(const char* path);

namespace dos {

constexpr uint8_t stack_mark = 0x5A;       // what the start-up fills the stack with

constexpr uint8_t handle_stdout = 1;
constexpr uint8_t handle_stderr = 2;

void write_handle(uint8_t handle, const char* text);
uint16_t text_length(const char* text);

// The deepest the stack has reached so far, in bytes.
uint16_t deepest_stack();

// The BIOS cursor of page 0.
void cursor_position(uint8_t* row, uint8_t* column);

// The bell has sounded once more (the program's bells; DOS's line input bells are counted by
// the scripted keyboard).
void count_bell();
uint16_t bells();

// INT 1Bh goes to handler until the run ends.
void hook_ctrl_break(far_pointer handler);

// Puts the vectors back and ends the process with the exit code.
[[noreturn]] void end_run(uint8_t code);

}  // namespace dos
