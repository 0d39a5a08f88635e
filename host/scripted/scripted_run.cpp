#include "host/scripted/scripted_run.h"

#include "host/common/command_name.h"
#include "host/script/run_outcome.h"
#include "host/scripted/scripted_front_end.h"
#include "host/vpc/run.h"
#include "pc/exit_codes.h"

namespace script {

int run_with_keys(const vpc::machine_config& machine, key_script keys, screen_log* log,
                  std::ostream& err, const std::function<void()>& entry,
                  std::optional<run_outcome>* outcome)
{
    script::scripted_front_end front(std::move(keys), log);
    vpc::virtual_pc pc(machine, front);
    int code = vpc::run_program(pc, [&] {
        front.start(pc);
        entry();
    });
    // A program that returns instead of exiting ends with code 0, as a DOS program does.
    if (code == vpc::exit_returned)
        code = 0;
    code = front.finish(pc, code);
    record_run_end(pc, code, log, outcome);
    front.report(pc, code, err);
    return code;
}

}  // namespace script
