// pc/pc.h answered by the active virtual PC.
#include "pc/pc.h"

#include "host/vpc/run.h"

using vpc::active_pc;

void bios_set_cursor(uint8_t row, uint8_t column) { active_pc().set_cursor(row, column); }

void bios_get_cursor(uint8_t* row, uint8_t* column)
{
    *row = static_cast<uint8_t>(active_pc().cursor_row());
    *column = static_cast<uint8_t>(active_pc().cursor_column());
}

void bios_clear_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr)
{
    active_pc().clear_window(top, left, bottom, right, attr);
}

void bios_write_cells(uint8_t ch, uint8_t attr, uint16_t count)
{
    active_pc().write_cells(ch, attr, count);
}

void bios_teletype(uint8_t ch) { active_pc().teletype(ch); }

bios_keystroke bios_read_keystroke()
{
    const vpc::keystroke key = active_pc().read_keystroke();
    return {key.ascii, key.scan};
}

bool bios_key_waiting() { return active_pc().key_waiting(); }
uint8_t bios_break_flag() { return active_pc().break_flag(); }
void bios_set_break_flag(uint8_t value) { active_pc().set_break_flag(value); }
uint16_t bios_tick_count() { return active_pc().tick_count(); }
uint16_t bios_equipment() { return active_pc().equipment(); }

uint8_t read_far_byte(uint16_t segment, uint16_t offset)
{
    return active_pc().read_far_byte(segment, offset);
}

uint8_t rom_model_byte() { return read_far_byte(0xF000, 0xFFFE); }

bool bios_drive_params(uint8_t unit, uint8_t* drive_type)
{
    return active_pc().drive_params(unit, drive_type);
}

bool bios_set_media_type(uint8_t unit, uint8_t highest_cylinder, uint8_t sectors)
{
    return active_pc().set_media_type(unit, highest_cylinder, sectors);
}

bool bios_disk_type(uint8_t unit, uint8_t* disk_type)
{
    return active_pc().disk_type(unit, disk_type);
}

dos_version_info dos_version()
{
    const auto& machine = active_pc().machine();
    return {machine.dos_major, machine.dos_minor};
}

uint8_t get_current_drive() { return active_pc().current_drive(); }
uint8_t select_drive(uint8_t index) { return active_pc().select_drive(index); }

bool dos_drive_is_remote(uint8_t drive_number, uint16_t* device_attributes)
{
    return active_pc().drive_is_remote(drive_number, device_attributes);
}

bool dos_drive_is_removable(uint8_t drive_number, uint8_t* fixed)
{
    return active_pc().drive_is_removable(drive_number, fixed);
}

bool dos_get_device_params(uint8_t drive_number, uint8_t* block)
{
    return active_pc().device_params(drive_number, block);
}

uint16_t absolute_read(uint8_t drive_index, uint8_t* buffer, uint16_t first_sector, uint16_t count)
{
    return active_pc().absolute_read(drive_index, buffer, first_sector, count);
}

int16_t dos_open_read(const char* path) { return active_pc().open_read(path); }
int16_t dos_create_new(const char* path) { return active_pc().create_new(path); }

int16_t dos_read(int16_t handle, uint8_t* buffer, uint16_t count)
{
    return active_pc().read(handle, buffer, count);
}

int16_t dos_write(int16_t handle, const uint8_t* buffer, uint16_t count)
{
    return active_pc().write(handle, buffer, count);
}

uint16_t dos_close(int16_t handle) { return active_pc().close(handle); }
uint16_t dos_delete(const char* path) { return active_pc().remove(path); }

uint16_t dos_rename(const char* old_path, const char* new_path)
{
    return active_pc().rename(old_path, new_path);
}

uint16_t dos_get_attributes(const char* path, uint8_t* attributes)
{
    return active_pc().get_attributes(path, attributes);
}

void dos_write_stdout(const char* bytes, uint16_t count) { active_pc().write_stdout(bytes, count); }

uint16_t dos_read_stdin_line(char* buffer, uint16_t capacity)
{
    return active_pc().read_stdin_line(buffer, capacity);
}

uint8_t* dos_allocate(uint16_t bytes) { return active_pc().allocate(bytes); }

void dos_exit(uint8_t code) { throw vpc::program_exit{code}; }
