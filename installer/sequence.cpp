#include "installer/sequence.h"

#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/splash.h"
#include "drives/configure.h"
#include "image/boot_capture.h"
#include "image/image.h"
#include "image/install.h"
#include "pc/exit_codes.h"
#include "installer/install_state.h"
#include "installer/questions.h"
#include "installer/screens.h"
#include "pc/pc.h"

void run_installer()
{
    // A fresh record for every run, also when one process drives many runs.
    installation = install_state{};

    installation.image_buffer = dos_allocate(image_capacity);
    if (installation.image_buffer == nullptr) {
        con_printf("\nYou need at least 48K of memory to install Diskmill\n");
        dos_exit(exit_failed);
    }

    clear_screen();
    draw_splash();
    clear_screen();
    show_screen(screen_welcome);
    if (read_key() == key_escape) {
        clear_screen();
        dos_exit(exit_done);
    }

    ask_source();
    ask_destination();
    load_image();
    same_drive_prompt();
    ask_machine_class();
    configure_drives();
    capture_boot_sector();

    clear_screen();
    patch_config_block();
    clear_screen();
    install_image();

    clear_screen();
    show_screen(screen_completion);
    read_key();
    clear_screen();
    dos_exit(exit_done);
}
