// The PC services the program stands on: PC BIOS and MS-DOS, one function per service.
// The program reaches the machine only through these declarations; whatever platform
// stands behind them (on Linux, the virtual PC under host/) answers each one.
//
// Drive index counts from 0 (0 = A:), drive number from 1 (1 = A:).
#pragma once

#include <cstdint>

// ---- PC BIOS: video, display page 0 of the 80 x 25 colour text mode --------------------------

void bios_set_cursor(uint8_t row, uint8_t column);               // video 02h
void bios_get_cursor(uint8_t* row, uint8_t* column);             // video 03h
// Blanks the rectangle with spaces in attr; the cursor does not move (video 06h, line count 0).
void bios_clear_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
// count copies of ch in attr from the cursor rightwards; the cursor does not move (video 09h).
void bios_write_cells(uint8_t ch, uint8_t attr, uint16_t count);
// CR, LF (scrolls at row 24), BEL, BS; other bytes written and advanced (video 0Eh).
void bios_teletype(uint8_t ch);

// ---- PC BIOS: keyboard, timer, equipment, model byte ----------------------------------------

struct bios_keystroke {
    uint8_t ascii;
    uint8_t scan;
};
bios_keystroke bios_read_keystroke();   // keyboard 00h: waits for and removes one keystroke
bool bios_key_waiting();                // keyboard 01h: a keystroke waits, not removed
// The BIOS data byte at 0040:0071; bit 7 is set by the BIOS on Ctrl-Break.
uint8_t bios_break_flag();
void bios_set_break_flag(uint8_t value);
uint16_t bios_tick_count();             // time of day 00h, low 16 bits
uint16_t bios_equipment();              // INT 11h
uint8_t read_far_byte(uint16_t segment, uint16_t offset);
uint8_t rom_model_byte();               // the byte at F000:FFFE

// ---- PC BIOS: diskette services. Each gives true on success. --------------------------------

// Drive types as the drive-parameters service reports them (in its low four bits) and as the
// disk-type service reports the two 5.25-inch drives.
constexpr uint8_t bios_drive_360k = 1;
constexpr uint8_t bios_drive_1200k = 2;
constexpr uint8_t bios_drive_720k = 3;
constexpr uint8_t bios_drive_1440k = 4;

bool bios_drive_params(uint8_t unit, uint8_t* drive_type);                            // 08h
bool bios_set_media_type(uint8_t unit, uint8_t highest_cylinder, uint8_t sectors);    // 18h
bool bios_disk_type(uint8_t unit, uint8_t* disk_type);                                // 15h

// ---- MS-DOS ---------------------------------------------------------------------------------

struct dos_version_info {
    uint8_t major;
    uint8_t minor;
};
dos_version_info dos_version();          // 30h
uint8_t get_current_drive();             // 19h: drive index
uint8_t select_drive(uint8_t index);     // 0Eh: gives the number of logical drives

// IOCTL queries by drive number; each gives true on success.
bool dos_drive_is_remote(uint8_t drive_number, uint16_t* device_attributes);   // 4409h
bool dos_drive_is_removable(uint8_t drive_number, uint8_t* fixed);            // 4408h: 0 removable
// 440Dh category 08h minor 60h; block is 64 bytes, byte 0 (special functions) 0 on entry.
bool dos_get_device_params(uint8_t drive_number, uint8_t* block);

// INT 25h: 0 on success, otherwise a nonzero error code.
uint16_t absolute_read(uint8_t drive_index, uint8_t* buffer, uint16_t first_sector, uint16_t count);

// DOS error codes that the program tells apart (the AX of a failed call).
constexpr uint16_t dos_error_file_not_found = 0x02;
constexpr uint16_t dos_error_path_not_found = 0x03;
constexpr uint16_t dos_error_too_many_files = 0x04;
constexpr uint16_t dos_error_access_denied = 0x05;
constexpr uint16_t dos_error_invalid_handle = 0x06;
constexpr uint16_t dos_error_not_same_device = 0x11;
constexpr uint16_t dos_error_write_protected = 0x13;
constexpr uint16_t dos_error_general_failure = 0x1F;
constexpr uint16_t dos_error_file_exists = 0x50;

// File attribute bits (43h).
constexpr uint8_t dos_attribute_read_only = 0x01;
constexpr uint8_t dos_attribute_directory = 0x10;

// Files, binary transfer only. A handle is >= 0; failure gives -1.
int16_t dos_open_read(const char* path);                                  // 3Dh, read only
// 5Bh: a new file with normal attributes; fails when the name exists. The handle, or minus
// the DOS error code (-dos_error_file_exists when the name is taken).
int16_t dos_create_new(const char* path);
int16_t dos_read(int16_t handle, uint8_t* buffer, uint16_t count);        // 3Fh: count read or -1
int16_t dos_write(int16_t handle, const uint8_t* buffer, uint16_t count); // 40h: count written or -1
// 3Eh: 0, or the DOS error code when what was written could not be committed. The handle is
// released either way.
uint16_t dos_close(int16_t handle);
// 41h and 56h: 0 on success, else the DOS error code (2 file not found, 5 access denied, ...).
uint16_t dos_delete(const char* path);
uint16_t dos_rename(const char* old_path, const char* new_path);
// 4300h: 0 with the entry's attribute byte, else the DOS error code.
uint16_t dos_get_attributes(const char* path, uint8_t* attributes);

// Handle 1: bytes written to the console at the BIOS cursor as the teletype does, with no
// attribute change.
void dos_write_stdout(const char* bytes, uint16_t count);
// Handle 0: one line typed with the console's echo and editing, stored without its line end and
// NUL-terminated; at most capacity - 1 characters. Gives the number of characters stored.
uint16_t dos_read_stdin_line(char* buffer, uint16_t capacity);

// Memory allocation: the block, or nullptr when memory is short.
uint8_t* dos_allocate(uint16_t bytes);

// 4Ch: ends the program with the exit code. Never returns.
[[noreturn]] void dos_exit(uint8_t code);
