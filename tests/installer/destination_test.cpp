// The destination question probes drive C: and must give the current drive back on every
// way out, Ctrl-Break included.
#include <gtest/gtest.h>

#include "host/vpc/run.h"
#include "installer/install_state.h"
#include "installer/questions.h"
#include "tests/support/program_pc.h"

namespace {

struct destination_case {
    const char* what;
    const char* keys;   // a key script
    int exit_code;
};

TEST(destination_question, leaves_the_current_drive_as_found)
{
    const destination_case cases[] = {
        {"Enter", "<Enter>", vpc::exit_returned},
        {"Ctrl-Break", "<Break>", 1},
        {"a refused answer, then Ctrl-Break", "1:<Enter> <Break>", 1},
    };
    for (const auto& c : cases) {
        vpc::machine_config machine;
        for (int drive : {0, 2}) {
            machine.drives[drive].emplace();
            machine.drives[drive]->folder = "/";
        }
        machine.current_drive = 'A';
        test::program_pc machine_pc(machine, c.keys);

        const int code = machine_pc.run([] {
            installation = install_state{};
            ask_destination();
        });

        EXPECT_EQ(code, c.exit_code) << c.what;
        EXPECT_EQ(machine_pc.pc.current_drive(), 0) << c.what;
    }
}

}  // namespace
