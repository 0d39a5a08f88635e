// pc/pc.h answered by the PC BIOS and MS-DOS themselves, through their interrupts.
#include "pc/pc.h"

#include <cstring>

#include "dos/interrupts.h"
#include "dos/run_state.h"
#include "dos/scripted_keys.h"

using dos::interrupt_fails;
using dos::registers;

namespace {

constexpr uint16_t bios_data_segment = 0x40;
constexpr uint16_t break_flag_offset = 0x71;
constexpr uint8_t bell = 0x07;
constexpr uint16_t error_large_partition = 0x0207;   // INT 25h wants the packet form
constexpr uint8_t longest_dos_line = 255;

uint16_t heap_used = 0;

uint16_t low_word(const void* pointer)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

uint8_t high(uint16_t value) { return static_cast<uint8_t>(value >> 8); }

registers call_dos(uint16_t ax, bool* carry, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                   uint16_t di = 0)
{
    registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.di = di;
    *carry = interrupt_fails(0x21, r);
    return r;
}

// A handle, or -1.
int16_t handle_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    bool carry;
    const registers r = call_dos(ax, &carry, bx, cx, dx);
    return carry ? int16_t{-1} : static_cast<int16_t>(r.ax);
}

// The DOS error code of a call that set the carry flag; one that left AX 0 still failed.
uint16_t error_of(uint16_t ax) { return ax != 0 ? ax : dos_error_general_failure; }

// 0, or the DOS error code.
uint16_t status_call(uint16_t ax, uint16_t cx, const char* path, const char* second = nullptr)
{
    bool carry;
    const registers r = call_dos(ax, &carry, 0, cx, low_word(path), low_word(second));
    return carry ? error_of(r.ax) : 0;
}

bool stdout_is_console()
{
    static int8_t known = -1;
    if (known < 0) {
        bool carry;
        const registers r = call_dos(0x4400, &carry, dos::handle_stdout);
        known = !carry && (r.dx & 0x82) == 0x82;   // a character device, the console output
    }
    return known == 1;
}

}  // namespace

// ---- BIOS video ---------------------------------------------------------------------------

void bios_set_cursor(uint8_t row, uint8_t column)
{
    registers r;
    r.ax = 0x0200;
    r.dx = static_cast<uint16_t>(row << 8 | column);
    interrupt_fails(0x10, r);
}

void bios_get_cursor(uint8_t* row, uint8_t* column) { dos::cursor_position(row, column); }

void bios_clear_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr)
{
    registers r;
    r.ax = 0x0600;
    r.bx = static_cast<uint16_t>(attr << 8);
    r.cx = static_cast<uint16_t>(top << 8 | left);
    r.dx = static_cast<uint16_t>(bottom << 8 | right);
    interrupt_fails(0x10, r);
}

void bios_write_cells(uint8_t ch, uint8_t attr, uint16_t count)
{
    if (count == 0)
        return;
    registers r;
    r.ax = static_cast<uint16_t>(0x0900 | ch);
    r.bx = attr;
    r.cx = count;
    interrupt_fails(0x10, r);
}

void bios_teletype(uint8_t ch)
{
    if (ch == bell)
        dos::count_bell();
    registers r;
    r.ax = static_cast<uint16_t>(0x0E00 | ch);
    r.bx = 0x0007;
    interrupt_fails(0x10, r);
}

// ---- BIOS keyboard, timer, equipment ------------------------------------------------------

bios_keystroke bios_read_keystroke()
{
    if (dos::scripted())
        return dos::script_read_keystroke();
    registers r;
    interrupt_fails(0x16, r);
    return {static_cast<uint8_t>(r.ax), high(r.ax)};
}

bool bios_key_waiting()
{
    if (dos::scripted())
        return dos::script_key_waiting();
    registers r;
    r.ax = 0x0100;
    return (dos::call_interrupt(0x16, r) & dos::zero_flag) == 0;
}

uint8_t bios_break_flag() { return dos::peek(bios_data_segment, break_flag_offset); }

void bios_set_break_flag(uint8_t value) { dos::poke(bios_data_segment, break_flag_offset, value); }

uint16_t bios_tick_count()
{
    if (dos::scripted())
        return dos::script_ticks();
    registers r;
    interrupt_fails(0x1A, r);
    return r.dx;
}

uint16_t bios_equipment()
{
    registers r;
    interrupt_fails(0x11, r);
    return r.ax;
}

uint8_t read_far_byte(uint16_t segment, uint16_t offset) { return dos::peek(segment, offset); }

uint8_t rom_model_byte() { return read_far_byte(0xF000, 0xFFFE); }

// ---- BIOS diskette services ---------------------------------------------------------------

bool bios_drive_params(uint8_t unit, uint8_t* drive_type)
{
    registers r;
    r.ax = 0x0800;
    r.dx = unit;
    if (interrupt_fails(0x13, r))
        return false;
    *drive_type = static_cast<uint8_t>(r.bx);
    return true;
}

bool bios_set_media_type(uint8_t unit, uint8_t highest_cylinder, uint8_t sectors)
{
    registers r;
    r.ax = 0x1800;
    r.cx = static_cast<uint16_t>(highest_cylinder << 8 | (sectors & 0x3F));
    r.dx = unit;
    return !interrupt_fails(0x13, r);
}

bool bios_disk_type(uint8_t unit, uint8_t* disk_type)
{
    registers r;
    r.ax = 0x1500;
    r.dx = unit;
    if (interrupt_fails(0x13, r))
        return false;
    *disk_type = high(r.ax);
    return true;
}

// ---- MS-DOS drives ------------------------------------------------------------------------

dos_version_info dos_version()
{
    bool carry;
    const registers r = call_dos(0x3000, &carry);
    return {static_cast<uint8_t>(r.ax), high(r.ax)};
}

uint8_t get_current_drive()
{
    bool carry;
    return static_cast<uint8_t>(call_dos(0x1900, &carry).ax);
}

uint8_t select_drive(uint8_t index)
{
    bool carry;
    return static_cast<uint8_t>(call_dos(0x0E00, &carry, 0, 0, index).ax);
}

bool dos_drive_is_remote(uint8_t drive_number, uint16_t* device_attributes)
{
    bool carry;
    const registers r = call_dos(0x4409, &carry, drive_number);
    if (carry)
        return false;
    *device_attributes = r.dx;
    return true;
}

bool dos_drive_is_removable(uint8_t drive_number, uint8_t* fixed)
{
    bool carry;
    const registers r = call_dos(0x4408, &carry, drive_number);
    if (carry)
        return false;
    *fixed = static_cast<uint8_t>(r.ax);
    return true;
}

bool dos_get_device_params(uint8_t drive_number, uint8_t* block)
{
    bool carry;
    call_dos(0x440D, &carry, drive_number, 0x0860, low_word(block));
    return !carry;
}

uint16_t absolute_read(uint8_t drive_index, uint8_t* buffer, uint16_t first_sector, uint16_t count)
{
    // INT 25h leaves the flags on the stack and may change every register but the segments.
    const auto read = [](uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t* error) {
        bool carry;
        asm volatile("pushl %%ebp\n\t"
                     "int $0x25\n\t"
                     "setc %%bl\n\t"
                     "popfw\n\t"
                     "popl %%ebp"
                     : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                     :
                     : "si", "di", "cc", "memory");
        carry = static_cast<uint8_t>(bx) != 0;
        *error = carry ? error_of(ax) : 0;
    };
    uint16_t error = 0;
    read(drive_index, low_word(buffer), count, first_sector, &error);
    if (error == error_large_partition) {
        // DOS 4 and later, a volume past 32 MB: the request in a packet.
        struct [[gnu::packed]] {
            uint32_t sector;
            uint16_t count;
            uint16_t offset;
            uint16_t segment;
        } packet = {first_sector, count, low_word(buffer), dos::data_segment()};
        read(drive_index, low_word(&packet), 0xFFFF, 0, &error);
    }
    return error;
}

// ---- MS-DOS files -------------------------------------------------------------------------

int16_t dos_open_read(const char* path) { return handle_call(0x3D00, 0, 0, low_word(path)); }

int16_t dos_create(const char* path) { return handle_call(0x3C00, 0, 0, low_word(path)); }

int16_t dos_create_new(const char* path)
{
    bool carry;
    const registers r = call_dos(0x5B00, &carry, 0, 0, low_word(path));
    if (!carry)
        return static_cast<int16_t>(r.ax);
    return static_cast<int16_t>(-error_of(r.ax));
}

int16_t dos_read(int16_t handle, uint8_t* buffer, uint16_t count)
{
    return handle_call(0x3F00, static_cast<uint16_t>(handle), count, low_word(buffer));
}

int16_t dos_write(int16_t handle, const uint8_t* buffer, uint16_t count)
{
    return handle_call(0x4000, static_cast<uint16_t>(handle), count, low_word(buffer));
}

uint16_t dos_close(int16_t handle)
{
    bool carry;
    const registers r = call_dos(0x3E00, &carry, static_cast<uint16_t>(handle));
    return carry ? error_of(r.ax) : 0;
}

uint16_t dos_delete(const char* path) { return status_call(0x4100, 0, path); }

uint16_t dos_rename(const char* old_path, const char* new_path)
{
    return status_call(0x5600, 0, old_path, new_path);
}

uint16_t dos_get_attributes(const char* path, uint8_t* attributes)
{
    bool carry;
    const registers r = call_dos(0x4300, &carry, 0, 0, low_word(path));
    if (carry)
        return error_of(r.ax);
    *attributes = static_cast<uint8_t>(r.cx);
    return 0;
}

// ---- MS-DOS standard input and output -----------------------------------------------------

void dos_write_stdout(const char* bytes, uint16_t count)
{
    if (stdout_is_console()) {
        for (uint16_t i = 0; i < count; ++i) {
            if (bytes[i] == bell)
                dos::count_bell();
        }
    }
    dos_write(dos::handle_stdout, reinterpret_cast<const uint8_t*>(bytes), count);
}

// Function 0Ah, the line input of the console with DOS's own echo and editing; no template
// to recall. A read of handle 0 from the console echoes the line end as CR and LF, where
// function 0Ah echoes the CR only: the LF is written here.
uint16_t dos_read_stdin_line(char* buffer, uint16_t capacity)
{
    if (capacity == 0)
        return 0;
    uint8_t line[2 + longest_dos_line];
    line[0] = static_cast<uint8_t>(capacity < longest_dos_line ? capacity : longest_dos_line);
    line[1] = 0;

    const bool scripted = dos::scripted();
    uint32_t esp;
    asm volatile("movl %%esp, %0" : "=r"(esp));
    hook_stack = (esp - 384) & ~uint32_t{3};   // below the calls to DOS and what DOS pushes
    if (scripted) {
        dos::script_line_input(true);
        old_keyboard = dos::get_vector(0x16);
        dos::set_vector(0x16, {low_word(reinterpret_cast<const void*>(keyboard_hook)),
                               dos::data_segment()});
    }
    in_line_input = 1;
    bool carry;
    call_dos(0x0A00, &carry, 0, 0, low_word(line));
    in_line_input = 0;
    if (scripted) {
        dos::set_vector(0x16, old_keyboard);
        dos::script_line_input(false);
        if (dos::script_ran_out_in_line_input())
            dos::end_run(exit_keys_ran_out);
    }
    dos_write_stdout("\n", 1);

    const uint16_t length = line[1] < capacity ? line[1] : static_cast<uint16_t>(capacity - 1);
    std::memcpy(buffer, line + 2, length);
    buffer[length] = '\0';
    return length;
}

// ---- memory and exit ----------------------------------------------------------------------

// The heap lies between the program's data and the stack, in the same segment.
uint8_t* dos_allocate(uint16_t bytes)
{
    const uint32_t start = reinterpret_cast<uintptr_t>(__heap_start) + heap_used;
    if (start + bytes > stack_limit)
        return nullptr;
    heap_used = static_cast<uint16_t>(heap_used + bytes);
    return reinterpret_cast<uint8_t*>(start);
}

void dos_exit(uint8_t code) { dos::end_run(code); }
