#include "host/scripted/scripted_run.h"

#include "host/common/command_name.h"
#include "host/scripted/scripted_front_end.h"
#include "host/vpc/run.h"
#include "pc/exit_codes.h"

namespace script {

int run_with_keys(const vpc::machine_config& machine, key_script keys, screen_log* log,
                  std::ostream& err, const std::function<void()>& entry)
{
    script::scripted_front_end front(std::move(keys), log);
    vpc::virtual_pc pc(machine, front);
    front.start(pc);
    int code = vpc::run_program(pc, entry);
    // A program that returns instead of exiting ends with code 0, as a DOS program does.
    if (code == vpc::exit_returned)
        code = 0;
    if (log)
        log->exit(pc, code);
    if (code == exit_keys_ran_out)
        host::complain(err) << "key script ended while waiting for a key\n";
    return code;
}

}  // namespace script
