// Where the formatter comes from and which drive receives the configured copy.
#include <cstring>

#include "console/ascii.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "pc/exit_codes.h"
#include "installer/install_state.h"
#include "installer/questions.h"
#include "installer/screens.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t answer_limit = 31;
constexpr uint8_t drive_c = 2;

// Whether the drive exists; it is left current when it does.
bool select_if_present(uint8_t index)
{
    select_drive(index);
    return get_current_drive() == index;
}

void set_dest_drive(char letter)
{
    installation.dest_drive[0] = letter;
    installation.dest_drive[1] = ':';
    installation.dest_drive[2] = '\0';
}

void refuse(const char* message)
{
    beep();
    con_printf(message, attr_yellow, attr_normal);
    read_key();
}

}  // namespace

void ask_source()
{
    clear_screen();
    show_screen(screen_source);
    const int16_t typed = edit_line(installation.source_path, answer_limit, true);
    if (typed < 0) {
        clear_screen();
        dos_exit(exit_failed);
    }
    if (typed == 0)
        std::strcpy(installation.source_path, "A:");
}

void ask_destination()
{
    char* const answer = installation.input_line;
    for (;;) {
        set_dest_drive('C');
        // Every pass probes from, and returns to, the drive that was current before it.
        const uint8_t remembered = get_current_drive();
        if (!select_if_present(drive_c)) {
            select_drive(remembered);
            set_dest_drive(static_cast<char>('A' + remembered));
        }

        clear_screen();
        show_screen(screen_destination, installation.dest_drive);
        const int16_t typed = edit_line(answer, answer_limit, true);
        if (typed < 0) {
            // The probe above may have left C: current; the user's drive is given back
            // on this way out too.
            select_drive(remembered);
            clear_screen();
            dos_exit(exit_failed);
        }
        if (typed == 0) {
            select_drive(remembered);
            return;
        }

        if (typed != 2 || !is_letter(static_cast<uint8_t>(answer[0])) || answer[1] != ':') {
            refuse("\n%e%aThe correct form is d:, where d is a drive letter. Press any key...%a");
            select_drive(remembered);
            continue;
        }

        set_dest_drive(static_cast<char>(upper_case(static_cast<uint8_t>(answer[0]))));
        const bool present = select_if_present(static_cast<uint8_t>(installation.dest_drive[0] - 'A'));
        if (present) {
            select_drive(remembered);
            return;
        }
        refuse("\n%e%aThat drive does not exist - press any key to try again...%a");
        select_drive(remembered);
    }
}

void same_drive_prompt()
{
    // Case is not folded: a source typed as a: never asks for a diskette change.
    if (installation.source_path[0] != installation.dest_drive[0])
        return;
    clear_screen();
    show_screen(screen_same_drive, installation.source_path);
    if (read_key() == key_escape) {
        clear_screen();
        dos_exit(exit_done);
    }
}
