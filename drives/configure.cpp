#include "drives/configure.h"

#include <cstring>

#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "drives/detect.h"
#include "drives/entry_editor.h"
#include "installer/install_state.h"
#include "installer/screens.h"

namespace {
constexpr uint8_t title_column = 25;
constexpr uint8_t question_row = 19;
constexpr uint8_t question_column = 5;

void show_table_page()
{
    clear_screen();
    set_cursor(0, title_column);
    con_printf("%aDISKETTE CONFIGURATION%a\n\nThe following diskette drives are present on your computer:",
               attr_title, attr_normal);
    show_drive_table(installation.drive_table);
}

bool wants_changes()
{
    set_cursor(question_row, question_column);
    con_printf("%e\x02" "Are there any changes?\x02 (Y or N)");
    return ask_yes_no() == 1;
}

// Entry index 0-7. ENTER only repeats the prompt; every other wrong key beeps.
uint8_t ask_entry_number()
{
    for (;;) {
        set_cursor(question_row, question_column);
        con_printf("%e%aWhich number?%a ", attr_prompt, attr_normal);
        const key_code key = read_key();
        if (key >= '1' && key <= '8') {
            con_printf("%c", key);
            return static_cast<uint8_t>(key - '1');
        }
        if (key != key_enter)
            beep();
    }
}

bool has_high_density_drive()
{
    for (const drive_entry& entry : installation.drive_table) {
        if (entry.type == drive_type_1200k || entry.type == drive_type_1440k)
            return true;
    }
    return false;
}
}  // namespace

void configure_drives()
{
    clear_screen();
    std::memset(installation.drive_table, entry_empty, sizeof installation.drive_table);
    show_screen(screen_explicit_config);
    if (ask_yes_no() == 0)
        return;

    clear_screen();
    show_screen(screen_table_columns);
    press_any_key();
    detect_drives(installation.drive_table);

    // The loop ends only right after the table was drawn, so every filled entry leaves
    // normalised.
    for (;;) {
        show_table_page();
        if (!wants_changes())
            break;
        const uint8_t n = ask_entry_number();
        set_cursor(question_row, 0);
        con_printf("%e%aFor drive number %d:%a", attr_title, n + 1, attr_normal);
        edit_drive_entry(installation.drive_table[n]);
    }

    if (has_high_density_drive())
        installation.machine_class = machine_class_high_density;
}
