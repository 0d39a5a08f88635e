// Which of the program's screens a run ended at, told from the text on the screen.
#include <gtest/gtest.h>

#include "host/script/run_outcome.h"
#include "host/scripted/scripted_front_end.h"
#include "host/vpc/run.h"
#include "installer/screens.h"
#include "pc/pc.h"

namespace {

vpc::screen_cells screen_after(const std::function<void()>& show)
{
    script::scripted_front_end front({});
    vpc::virtual_pc pc(vpc::machine_config{}, front);
    vpc::run_program(pc, show);
    return pc.screen();
}

TEST(screen_shown, tells_every_screen_of_the_program_from_its_text)
{
    for (screen_id id = 1; id < screen_count; ++id) {
        if (screen_table[id].line_count == 0)
            continue;
        const auto cells = screen_after([id] {
            bios_clear_window(0, 0, 24, 79, 7);
            bios_set_cursor(0, 0);
            show_screen(id, "C:");
        });
        EXPECT_EQ(script::screen_shown(cells), std::optional<screen_id>(id)) << "screen " << id;
    }
}

TEST(screen_shown, takes_the_screen_printed_last_below_another)
{
    const auto cells = screen_after([] {
        bios_clear_window(0, 0, 24, 79, 7);
        bios_set_cursor(0, 0);
        show_screen(screen_not_created);
        show_screen(screen_directory);
    });
    EXPECT_EQ(script::screen_shown(cells), std::optional<screen_id>(screen_directory));
    EXPECT_EQ(script::screen_shown(screen_after([] { bios_clear_window(0, 0, 24, 79, 7); })),
              std::nullopt);
}

}  // namespace
