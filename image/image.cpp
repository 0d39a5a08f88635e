#include "image/image.h"

#include <cstring>

#include "console/keyboard.h"
#include "console/screen.h"
#include "image/path_field.h"
#include "pc/exit_codes.h"
#include "installer/install_state.h"
#include "installer/screens.h"
#include "pc/pc.h"

const uint8_t boot_marker[12] = "BOOT$SECTOR";
const uint8_t config_marker[13] = "DISK$INSTALL";

namespace {

constexpr uint16_t source_path_limit = sizeof installation.source_path - 1;

// The source cannot be opened or read: the run cannot do what it was asked, so it fails.
[[noreturn]] void report_unreadable_file()
{
    read_key();
    clear_screen();
    dos_exit(exit_failed);
}

// An image this program cannot configure: shown the same way wherever it is found out.
[[noreturn]] void reject_image()
{
    clear_screen();
    show_screen(screen_no_config_block);
    press_any_key();
    dos_exit(exit_failed);
}

}  // namespace

uint8_t* find_signature(uint8_t* buffer, uint16_t length, const uint8_t* pattern,
                        uint16_t pattern_length)
{
    uint8_t* position = buffer;
    for (uint16_t remaining = length; pattern_length <= remaining; --remaining, ++position) {
        if (std::memcmp(position, pattern, pattern_length) == 0)
            return position;
    }
    return nullptr;
}

uint8_t* find_marked_area(const uint8_t* marker, uint16_t marker_length, uint16_t area_size)
{
    const uint16_t length = static_cast<uint16_t>(installation.image_length);
    uint8_t* const found = find_signature(installation.image_buffer, length, marker, marker_length);
    if (found == nullptr || (found - installation.image_buffer) + marker_length + area_size > length)
        return nullptr;
    return found + marker_length;
}

void form_source_path(char* path, const char* source_path)
{
    // source_path holds at most 31 characters, so the longest path (44) always fits.
    uint16_t length = static_cast<uint16_t>(strnlen(source_path, source_path_limit));
    std::memcpy(path, source_path, length);
    path[length] = '\0';
    if (length > 0 && path[length - 1] != ':' && path[length - 1] != '\\')
        append_to_path(path, &length, "\\");
    append_to_path(path, &length, image_file_name);
}

void load_image()
{
    char path[path_field_size];
    form_source_path(path, installation.source_path);

    const int16_t handle = dos_open_read(path);
    if (handle < 0) {
        show_screen(screen_no_image, installation.source_path);
        report_unreadable_file();
    }

    const int16_t count = dos_read(handle, installation.image_buffer, image_capacity);
    // A file that fills the buffer may go on: installing it cut short would give a broken
    // formatter, so one byte more decides.
    int16_t beyond = 0;
    if (count == static_cast<int16_t>(image_capacity)) {
        uint8_t probe = 0;
        beyond = dos_read(handle, &probe, 1);
    }
    if (count < 0 || beyond < 0) {
        show_screen(screen_no_image, installation.source_path);
        dos_close(handle);
        report_unreadable_file();
    }
    dos_close(handle);
    if (beyond > 0)
        reject_image();
    installation.image_length = count;
}

void patch_config_block()
{
    // A block cut off by the end of the image would be written partly past what is installed.
    uint8_t* const block = find_marked_area(config_marker, sizeof config_marker, config_block_size);
    if (block == nullptr)
        reject_image();

    installation.config_block = block;
    block[0] = static_cast<uint8_t>(installation.machine_class & 0xFF);
    std::memcpy(block + 1, installation.drive_table, sizeof installation.drive_table);
}
