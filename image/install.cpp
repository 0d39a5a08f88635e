#include "image/install.h"

#include <cstring>

#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "image/image.h"
#include "image/path_field.h"
#include "pc/exit_codes.h"
#include "installer/install_state.h"
#include "installer/screens.h"
#include "pc/pc.h"

// The copy is never written over the previous one. It goes into a new file under a name that
// did not exist; then the previous copy is renamed aside to another such name, the new copy
// renamed into place, and the previous one deleted. Whatever fails on the way is undone, so
// at every moment there is one complete DISKMILL.COM, old or new, except between the two
// renames, where both are complete under their temporary names.

namespace {

constexpr uint16_t directory_limit = 60;

// The extension of the new copy while it is written, and of the previous copy while the new
// one takes its place. When a name is taken, the extension's last character becomes 1 to 9.
const char new_copy_extension[] = "$$$";
const char old_copy_extension[] = "OLD";
constexpr uint16_t name_candidates = 10;

static_assert(sizeof new_copy_extension == 4 && sizeof old_copy_extension == 4,
              "a temporary name is as long as the installed one, so that one length check holds");

// path, ending in the installed name, with its extension replaced by candidate number k of
// extension.
void name_candidate(char* path, const char* extension, uint16_t k)
{
    const uint16_t length = static_cast<uint16_t>(std::strlen(path));
    char* const ext = path + length - 3;
    std::memcpy(ext, extension, 3);
    if (k > 0)
        ext[2] = static_cast<char>('0' + k);
}

[[noreturn]] void report_not_written()
{
    show_screen(screen_not_written, installation.dest_drive);
    read_key();
    clear_screen();
    dos_exit(exit_failed);
}

// Writes the image into a new file next to target: gives its path in temporary, or false when
// no new file can be created there.
bool write_new_copy(const char* target, char* temporary)
{
    int16_t handle = -dos_error_file_exists;
    for (uint16_t k = 0; k < name_candidates && handle == -dos_error_file_exists; ++k) {
        std::strcpy(temporary, target);
        name_candidate(temporary, new_copy_extension, k);
        handle = dos_create_new(temporary);
    }
    if (handle < 0)
        return false;

    const int16_t written = dos_write(handle, installation.image_buffer,
                                      static_cast<uint16_t>(installation.image_length));
    const uint16_t closed = dos_close(handle);
    if (written != installation.image_length || closed != 0) {
        dos_delete(temporary);
        report_not_written();
    }
    return true;
}

// Renames the previous copy at target aside: gives its new path in backup, or false when it
// cannot be moved.
bool move_aside(const char* target, char* backup)
{
    for (uint16_t k = 0; k < name_candidates; ++k) {
        std::strcpy(backup, target);
        name_candidate(backup, old_copy_extension, k);
        uint8_t attributes = 0;
        if (dos_get_attributes(backup, &attributes) != dos_error_file_not_found)
            continue;   // the name is taken
        return dos_rename(target, backup) == 0;
    }
    return false;
}

// Installs the image as target. Gives false, with the destination as it was, when the file
// cannot be created there; ends the run when the image was written but cannot be put in place.
bool install_at(const char* target)
{
    char temporary[path_field_size];
    char backup[path_field_size];
    if (!write_new_copy(target, temporary))
        return false;

    // Looked at only now that the new copy is there: a previous copy that is read-only, or a
    // folder of that name, cannot be replaced.
    uint8_t attributes = 0;
    const uint16_t found = dos_get_attributes(target, &attributes);
    const bool replaces = found == 0;
    const bool replaceable =
        found == dos_error_file_not_found ||
        (replaces && (attributes & (dos_attribute_read_only | dos_attribute_directory)) == 0);
    if (!replaceable || (replaces && !move_aside(target, backup))) {
        dos_delete(temporary);
        return false;
    }
    if (dos_rename(temporary, target) != 0) {
        // Both copies stay where they are when the previous one cannot be put back.
        if (!replaces || dos_rename(backup, target) == 0)
            dos_delete(temporary);
        report_not_written();
    }
    if (replaces)
        dos_delete(backup);
    return true;
}

}  // namespace

bool form_destination_path(char* path, const char* answer, const char* drive, const char* file_name)
{
    char root[4] = {drive[0], drive[1], '\\', '\0'};
    if (answer[0] == '\0')
        answer = root;

    uint16_t length = 0;
    path[0] = '\0';
    bool fits = true;
    if (answer[1] != ':')
        fits = append_to_path(path, &length, drive);
    fits = fits && append_to_path(path, &length, answer);
    if (fits && !ends_with_backslash(path, length))
        fits = append_to_path(path, &length, "\\");
    fits = fits && append_to_path(path, &length, file_name);
    if (!fits)
        path[0] = '\0';
    return fits;
}

void install_image()
{
    char answer[directory_limit + 1];
    char target[path_field_size];
    for (;;) {
        show_screen(screen_directory);
        const int16_t typed = edit_line(answer, directory_limit, true);
        con_printf("\n");
        if (typed < 0)
            dos_exit(exit_failed);

        // A path too long for its field is refused like a directory that does not exist.
        if (form_destination_path(target, answer, installation.dest_drive, image_file_name) &&
            install_at(target)) {
            con_printf("\nCopied to %s\n", target);
            press_any_key();
            return;
        }

        show_screen(screen_not_created);
        if (!ask_yes_no())
            dos_exit(exit_failed);
    }
}
