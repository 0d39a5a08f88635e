#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "installer/install_state.h"
#include "installer/questions.h"
#include "installer/screens.h"
#include "pc/pc.h"

namespace {
constexpr uint8_t model_at = 0xFC;
constexpr uint8_t model_ps2_80 = 0xF8;
}  // namespace

void ask_machine_class()
{
    const uint8_t model = rom_model_byte();
    uint16_t proposal = (model == model_at || model == model_ps2_80) ? machine_class_at
                                                                      : machine_class_xt;
    for (;;) {
        installation.machine_class = proposal;
        clear_screen();
        show_screen(screen_machine_class);
        con_printf("\n");
        if (installation.machine_class != machine_class_xt)
            con_printf("You have a PC AT, IBM PS/2 or compatible.\n");
        else
            con_printf("You have a PC XT, IBM PS/2 model 25 or 30 or compatible.\n");
        con_printf("\n\n%aIs this correct? (Y or N) %a", attr_bright, attr_normal);
        if (ask_yes_no())
            return;
        proposal = installation.machine_class == machine_class_xt ? machine_class_at
                                                                  : machine_class_xt;
    }
}
