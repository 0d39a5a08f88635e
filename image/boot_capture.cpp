#include "image/boot_capture.h"

#include <cstring>

#include "console/ascii.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "image/image.h"
#include "installer/install_state.h"
#include "installer/screens.h"
#include "pc/pc.h"

namespace {

// A failed read may leave anything in its buffer, so the sector lands here first and the
// image's own sector stays until a read succeeds.
uint8_t sector[boot_sector_size];

// Gives the chosen drive letter in upper case, or 0 when the user pressed Esc.
uint8_t choose_drive()
{
    for (;;) {
        const uint8_t ch = static_cast<uint8_t>(read_key() & 0xFF);
        if (ch == key_escape)
            return 0;
        if (is_letter(ch))
            return upper_case(ch);
        beep();
    }
}

}  // namespace

void capture_boot_sector()
{
    // A slot cut off by the end of the image counts as none: it could not be filled.
    installation.boot_slot = find_marked_area(boot_marker, sizeof boot_marker, boot_sector_size);
    if (installation.boot_slot == nullptr)
        return;

    clear_screen();
    show_screen(screen_boot_offer);
    if (!ask_yes_no())
        return;

    for (;;) {
        clear_screen();
        show_screen(screen_boot_drive);
        const uint8_t letter = choose_drive();
        if (letter == 0)
            return;
        const char echo[2] = {static_cast<char>(letter), ':'};
        dos_write_stdout(echo, sizeof echo);

        if (absolute_read(static_cast<uint8_t>(letter - 'A'), sector, 0, 1) == 0) {
            std::memcpy(installation.boot_slot, sector, boot_sector_size);
            break;
        }
        clear_screen();
        show_screen(screen_boot_unreadable);
        if (!ask_yes_no())
            break;
    }
    con_printf("\n%aDone - Replace the diskette if necessary and press any key...%a ",
               attr_yellow, attr_normal);
    read_key();
}
