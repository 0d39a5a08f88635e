#include "image/install.h"

#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "image/image.h"
#include "image/path_field.h"
#include "installer/install_state.h"
#include "installer/screens.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t directory_limit = 60;
constexpr uint16_t dos_file_not_found = 2;

const char installed_name[] = "DISKMILL.COM";
// The image is written under this name first, so that a failed write never replaces the
// user's previous copy with a truncated one.
const char temporary_name[] = "DISKMILL.$$$";

[[noreturn]] void report_not_written()
{
    show_screen(screen_not_written, installation.dest_drive);
    read_key();
    clear_screen();
    dos_exit(0);
}

// Writes the image to temporary and puts it in place of target. Gives false, with the
// destination as it was, when the file cannot be created there; ends the run when the
// image cannot be written completely.
bool write_image_file(const char* temporary, const char* target)
{
    const int16_t handle = dos_create(temporary);
    if (handle < 0)
        return false;

    const int16_t written = dos_write(handle, installation.image_buffer,
                                      static_cast<uint16_t>(installation.image_length));
    dos_close(handle);
    if (written != installation.image_length) {
        dos_delete(temporary);
        report_not_written();
    }

    const uint16_t deleted = dos_delete(target);
    if (deleted != 0 && deleted != dos_file_not_found) {
        // An old copy that cannot be replaced, such as a read-only one.
        dos_delete(temporary);
        return false;
    }
    if (dos_rename(temporary, target) != 0) {
        dos_delete(temporary);
        report_not_written();
    }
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
    char temporary[path_field_size];
    for (;;) {
        show_screen(screen_directory);
        const int16_t typed = edit_line(answer, directory_limit, true);
        con_printf("\n");
        if (typed < 0)
            dos_exit(1);

        // Both names have the same length, so both paths fit or neither does; a path too
        // long for its field is refused like a directory that does not exist.
        const bool formed =
            form_destination_path(target, answer, installation.dest_drive, installed_name) &&
            form_destination_path(temporary, answer, installation.dest_drive, temporary_name);
        if (formed && write_image_file(temporary, target)) {
            con_printf("\nCopied to %s\n", target);
            press_any_key();
            return;
        }

        show_screen(screen_not_created);
        if (!ask_yes_no())
            dos_exit(1);
    }
}
