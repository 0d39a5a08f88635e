#include "dos/scripted_keys.h"

#include <cstring>

#include "dos/interrupts.h"
#include "dos/run_state.h"
#include "dos/screen_log_format.h"
#include "pc/pc.h"

namespace dos {

namespace {

constexpr uint16_t video_segment = 0xB800;
constexpr uint8_t break_bit = 0x80;
// Ctrl-Break reaches a DOS line input as Ctrl-C, as DOS's own Ctrl-Break handler makes it.
constexpr uint16_t ctrl_c_keystroke = 0x2E03;
constexpr uint16_t enter_keystroke = 0x1C0D;
constexpr uint16_t backspace_keystroke = 0x0E08;
constexpr uint32_t no_key_waiting = 0x10000;   // for keyboard_hook: set the zero flag

int16_t read_source(void* context, uint8_t* buffer, uint16_t count)
{
    return dos_read(*static_cast<int16_t*>(context), buffer, count);
}

struct buffered_key {
    uint8_t ascii;
    uint8_t scan;
    bool break_key;
};

struct scripted_state {
    bool active;
    int16_t keys_handle;
    int16_t log_handle;
    keys::key_script_reader reader;
    keys::script_key upcoming;   // read from the script, not yet delivered
    bool upcoming_read;
    bool script_ended;
    // Delivered, not yet taken: the keyboard buffer of a scripted run.
    buffered_key buffer[16];
    uint8_t buffered;
    uint16_t ticks;
    bool exit_recorded;
    // The DOS line input: the last key DOS took, and where the cursor stood then.
    bool line_key_echoes;
    uint8_t line_key_row;
    uint8_t line_key_column;
    bool ran_out_in_line_input;
    bool backspace_next;   // the line input took Enter and did not end: make room first
};

scripted_state state;

void put_word(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void write_screen(int16_t handle)
{
    uint16_t ax = 0x4000;
    asm volatile("pushw %%ds\n\t"
                 "movw %[segment], %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 : "+a"(ax)
                 : "b"(handle), "c"(screen_log_format::screen_bytes), "d"(0),
                   [segment] "r"(video_segment)
                 : "cc", "memory");
}

void write_record(uint8_t event, uint8_t code, const char* label, uint8_t label_length)
{
    if (state.log_handle < 0)
        return;
    uint8_t head[sizeof(screen_log_format::record_head) + screen_log_format::longest_label];
    head[0] = event;
    head[1] = code;
    cursor_position(&head[2], &head[3]);
    put_word(head + 4, bells());
    put_word(head + 6, deepest_stack());
    head[8] = label_length;
    std::memcpy(head + 9, label, label_length);
    dos_write(state.log_handle, head, static_cast<uint16_t>(9 + label_length));
    write_screen(state.log_handle);
}

bool upcoming_key()
{
    if (!state.upcoming_read && !state.script_ended) {
        // An <Expect> is read and passed over: the run under DOS does not look at the screen.
        keys::script_step step;
        do
            step = keys::next_script_key(state.reader, state.upcoming);
        while (step == keys::script_step::expect);
        state.upcoming_read = step == keys::script_step::key;
        state.script_ended = !state.upcoming_read;
    }
    return state.upcoming_read;
}

// The next key of the script enters the buffer; the log shows the screen that waited for it.
void deliver()
{
    write_record(screen_log_format::event_key, 0, state.upcoming.label, state.upcoming.label_length);
    state.upcoming_read = false;
    if (state.buffered < sizeof state.buffer / sizeof state.buffer[0])
        state.buffer[state.buffered++] = {state.upcoming.ascii, state.upcoming.scan,
                                          state.upcoming.break_key};
}

buffered_key take()
{
    const buffered_key key = state.buffer[0];
    --state.buffered;
    std::memmove(state.buffer, state.buffer + 1, state.buffered * sizeof state.buffer[0]);
    if (upcoming_key() && state.upcoming.ahead)
        deliver();
    if (key.break_key) {
        bios_set_break_flag(static_cast<uint8_t>(bios_break_flag() | break_bit));
    }
    return key;
}

// false when the script has run out.
bool fill_buffer()
{
    while (state.buffered == 0) {
        if (!upcoming_key())
            return false;
        deliver();
    }
    return true;
}

uint16_t keystroke_for_dos(const buffered_key& key)
{
    if (key.break_key)
        return ctrl_c_keystroke;
    return static_cast<uint16_t>(key.scan << 8 | key.ascii);
}

// DOS rings the bell and echoes nothing for a character beyond a full line; the cursor then
// stays where it was when DOS took the key.
void count_line_input_bell()
{
    if (!state.line_key_echoes)
        return;
    state.line_key_echoes = false;
    uint8_t row, column;
    cursor_position(&row, &column);
    if (row == state.line_key_row && column == state.line_key_column)
        count_bell();
}

}  // namespace

const char* check_key_script(int16_t handle)
{
    state.keys_handle = handle;
    keys::start_key_script(state.reader, {read_source, &state.keys_handle});
    keys::script_key key;
    keys::script_step step;
    while ((step = keys::next_script_key(state.reader, key)) == keys::script_step::key ||
           step == keys::script_step::expect) {
    }
    return step == keys::script_step::end ? nullptr : state.reader.message;
}

void start_scripted_run(int16_t keys_handle, int16_t log_handle)
{
    state.active = true;
    state.keys_handle = keys_handle;
    state.log_handle = log_handle;
    registers rewind;
    rewind.ax = 0x4200;
    rewind.bx = static_cast<uint16_t>(keys_handle);
    interrupt_fails(0x21, rewind);
    keys::start_key_script(state.reader, {read_source, &state.keys_handle});
    if (log_handle >= 0)
        dos_write(log_handle, reinterpret_cast<const uint8_t*>(screen_log_format::magic),
                  sizeof screen_log_format::magic);
    while (upcoming_key() && state.upcoming.ahead)
        deliver();
}

bool scripted() { return state.active; }

bios_keystroke script_read_keystroke()
{
    if (!fill_buffer())
        end_run(exit_keys_ran_out);
    const buffered_key key = take();
    if (key.break_key)
        return {0, 0};
    return {key.ascii, key.scan};
}

bool script_key_waiting() { return state.buffered != 0; }

uint16_t script_ticks() { return state.ticks++; }

void script_line_input(bool begins)
{
    state.line_key_echoes = false;
    if (begins)
        state.ran_out_in_line_input = false;
}

bool script_ran_out_in_line_input() { return state.ran_out_in_line_input; }

void finish_scripted_run(uint8_t code)
{
    if (!state.active)
        return;
    if (!state.exit_recorded) {
        write_record(screen_log_format::event_exit, code, "", 0);
        state.exit_recorded = true;
    }
    if (state.log_handle >= 0)
        dos_close(state.log_handle);
    state.log_handle = -1;
}

}  // namespace dos

using namespace dos;

// keyboard_hook: INT 16h function 00h, 01h, 10h or 11h from DOS during a scripted line input.
// Gives the keystroke in the low word, and no_key_waiting for a status call with none.
uint32_t script_keyboard_interrupt(uint32_t function)
{
    const bool status_only = (function & 0x0F) == 0x01;
    if (status_only) {
        if (state.buffered == 0 || state.ran_out_in_line_input)
            return no_key_waiting;
        return keystroke_for_dos(state.buffer[0]);
    }
    count_line_input_bell();
    if (state.ran_out_in_line_input || !fill_buffer()) {
        // Enter ends DOS's line input; the line input then ends the run. A line input that
        // refuses Enter on a full line (DOSBox's does) gets a Backspace before the next one.
        if (!state.ran_out_in_line_input) {
            write_record(screen_log_format::event_exit, exit_keys_ran_out, "", 0);
            state.exit_recorded = true;
            state.ran_out_in_line_input = true;
            state.backspace_next = false;
        }
        state.backspace_next = !state.backspace_next;
        return state.backspace_next ? enter_keystroke : backspace_keystroke;
    }
    const buffered_key key = take();
    if (!key.break_key && key.ascii >= 0x20) {
        state.line_key_echoes = true;
        cursor_position(&state.line_key_row, &state.line_key_column);
    }
    return keystroke_for_dos(key);
}
