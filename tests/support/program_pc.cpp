#include "tests/support/program_pc.h"

#include "host/vpc/run.h"

namespace test {

int program_pc::run(const std::function<void()>& entry)
{
    front.start(pc);
    return vpc::run_program(pc, entry);
}

}  // namespace test
