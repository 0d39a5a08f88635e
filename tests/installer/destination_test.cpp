// The destination question probes drive C: and must give the current drive back on every
// way out, Ctrl-Break included.
#include <gtest/gtest.h>

#include "host/vpc/run.h"
#include "installer/install_state.h"
#include "installer/questions.h"
#include "tests/support/queued_keys.h"

namespace {

struct destination_case {
    const char* what;
    std::vector<test::queued_key> keys;
    int exit_code;
};

TEST(destination_question, leaves_the_current_drive_as_found)
{
    const destination_case cases[] = {
        {"Enter", {test::ascii_key('\r')}, vpc::exit_returned},
        {"Ctrl-Break", {test::break_key()}, 1},
        {"a refused answer, then Ctrl-Break",
         {test::ascii_key('1'), test::ascii_key(':'), test::ascii_key('\r'), test::ascii_key(' '),
          test::break_key()},
         1},
    };
    for (const auto& c : cases) {
        vpc::machine_config machine;
        for (int drive : {0, 2}) {
            machine.drives[drive].emplace();
            machine.drives[drive]->folder = "/";
        }
        machine.current_drive = 'A';
        test::queued_keys front;
        front.keys.assign(c.keys.begin(), c.keys.end());
        vpc::virtual_pc pc(machine, front);

        const int code = vpc::run_program(pc, [] {
            installation = install_state{};
            ask_destination();
        });

        EXPECT_EQ(code, c.exit_code) << c.what;
        EXPECT_EQ(pc.current_drive(), 0) << c.what;
    }
}

}  // namespace
