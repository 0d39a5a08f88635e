// The virtual PC: an 80 x 25 text screen, a BIOS keyboard buffer with its break flag, a tick
// counter, diskette hardware and DOS drives on host folders and disk images. The functions
// of pc/pc.h are answered by the virtual PC that is active for the run (see run.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/vpc/drive_files.h"
#include "host/vpc/front_end.h"
#include "host/vpc/machine.h"
#include "host/vpc/run_record.h"

namespace fat {
class image_set;
}

namespace vpc {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

struct cell {
    uint8_t ch = ' ';
    uint8_t attr = 7;
};

using screen_cells = std::array<std::array<cell, screen_columns>, screen_rows>;

struct keystroke {
    uint8_t ascii = 0;
    uint8_t scan = 0;
    bool sets_break = false;   // Ctrl-Break: the BIOS sets bit 7 of the break flag
};

class virtual_pc {
public:
    virtual_pc(machine_config machine, front_end& front);
    ~virtual_pc();
    virtual_pc(const virtual_pc&) = delete;
    virtual_pc& operator=(const virtual_pc&) = delete;

    const machine_config& machine() const { return machine_; }
    front_end& front() { return front_; }

    // ---- screen, as a front end or a test sees it
    const cell& at(int row, int column) const { return screen_[row][column]; }
    const screen_cells& screen() const { return screen_; }
    // The screen as it stood when the program last asked for a keystroke, and whether it ever
    // did: many ends clear the screen after the key that chose them.
    const screen_cells& screen_at_last_key() const { return screen_at_key_; }
    bool asked_for_key() const { return asked_for_key_; }
    // What the run did, in host terms.
    const run_record& record() const { return record_; }
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    uint32_t beeps() const { return beeps_; }
    // Every change to the screen or the cursor bumps this, so a front end can tell when to
    // redraw.
    uint64_t screen_version() const { return screen_version_; }

    // ---- keyboard, fed by the front end
    void push_key(keystroke key);
    bool keyboard_empty() const { return keyboard_.empty(); }

    // ---- BIOS services
    void set_cursor(uint8_t row, uint8_t column);
    void clear_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
    void write_cells(uint8_t ch, uint8_t attr, uint16_t count);
    void teletype(uint8_t ch);
    keystroke read_keystroke();          // ends the run with code 3 when no key will come
    bool key_waiting();
    uint8_t break_flag() const { return break_flag_; }
    void set_break_flag(uint8_t value) { break_flag_ = value; }
    uint16_t tick_count();
    uint16_t equipment() const;
    uint8_t read_far_byte(uint16_t segment, uint16_t offset) const;
    bool drive_params(uint8_t unit, uint8_t* drive_type) const;
    bool set_media_type(uint8_t unit, uint8_t highest_cylinder, uint8_t sectors) const;
    bool disk_type(uint8_t unit, uint8_t* type) const;
    void sound_bell();

    // ---- DOS services (see pc/pc.h for their contracts)
    uint8_t current_drive() const { return current_drive_; }
    uint8_t select_drive(uint8_t index);
    uint8_t logical_drives() const;
    bool drive_is_remote(uint8_t drive_number, uint16_t* attributes) const;
    bool drive_is_removable(uint8_t drive_number, uint8_t* fixed) const;
    bool device_params(uint8_t drive_number, uint8_t* block) const;
    uint16_t absolute_read(uint8_t drive_index, uint8_t* buffer, uint16_t first_sector,
                           uint16_t count);
    int16_t open_read(const char* path);
    int16_t create(const char* path);
    int16_t create_new(const char* path);   // minus the DOS error code on failure
    int16_t read(int16_t handle, uint8_t* buffer, uint16_t count);
    int16_t write(int16_t handle, const uint8_t* buffer, uint16_t count);
    uint16_t close(int16_t handle);
    uint16_t remove(const char* path);
    uint16_t rename(const char* old_path, const char* new_path);
    uint16_t get_attributes(const char* path, uint8_t* attributes);
    void write_stdout(const char* bytes, uint16_t count);
    uint16_t read_stdin_line(char* buffer, uint16_t capacity);
    uint8_t* allocate(uint16_t bytes);

private:
    struct drive_state;

    void touch() { ++screen_version_; }
    // The files of the drive a path names, and the path's names below the drive's root; or
    // nullptr with the DOS error code.
    drive_files* files_for(const char* path, dos_names* names, uint16_t* error);
    int16_t open_file(const char* path, int mode);
    drive_file* file_at(int16_t handle);
    // The drive that a drive index reaches: on a machine with one diskette drive and no
    // mapping for B:, B: is A: under a second letter, as DOS has it.
    const drive_config* mapped_drive(uint8_t drive_number, int* index) const;
    int physical_drive(int index) const { return index == 1 && phantom_b_ ? 0 : index; }
    int16_t free_handle() const;   // -1 when every handle is taken
    // Keeps why a file service on path failed ("could not be created"), with the drive's reason.
    void note_failure(const std::string& path, const char* what, const std::string& reason);
    // The DOS path an open file's handle was opened by.
    const std::string& path_of(int16_t handle) const;
    // Whether the run created the file at path; it is no longer its own once forgotten.
    bool forget_created(const char* path);
    // The disk image whose volume gives the files of the drive a path names; empty for a
    // folder.
    std::string image_of(const char* path) const;

    machine_config machine_;
    front_end& front_;
    screen_cells screen_{};
    screen_cells screen_at_key_{};
    bool asked_for_key_ = false;
    run_record record_;
    // The DOS paths the run created files under, as parsed, until they are renamed.
    std::vector<std::string> created_;
    std::string last_reason_;   // of the last path that led to no drive's files, or the drive's
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    uint32_t beeps_ = 0;
    uint64_t screen_version_ = 0;
    std::deque<keystroke> keyboard_;
    uint8_t break_flag_ = 0;
    uint8_t current_drive_ = 2;
    bool phantom_b_ = false;
    uint32_t memory_left_ = 0;
    std::vector<std::vector<uint8_t>> memory_blocks_;
    // The disk images behind the drives, each opened and locked once for the run; declared
    // before the drives, so that they outlive them.
    std::unique_ptr<fat::image_set> images_;
    std::vector<drive_state> drives_;
    // Declared after the drives, so that open files go first.
    std::vector<std::unique_ptr<drive_file>> files_;
    std::vector<std::string> file_paths_;   // the DOS path each open file was opened by
};

}  // namespace vpc
