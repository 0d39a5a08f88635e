// A virtual PC fed by key scripts, on a machine built by the test.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"
#include "tests/support/queued_keys.h"
#include "tests/support/temp_dir.h"

namespace test {

// A machine with no drives and no diskettes unless the test adds them.
inline vpc::machine_config bare_machine()
{
    vpc::machine_config machine;
    machine.name = "test";
    return machine;
}

inline vpc::drive_config folder_drive(const std::filesystem::path& folder)
{
    vpc::drive_config drive;
    drive.folder = folder;
    return drive;
}

// The exit code a call ends the program with, or -100 when it returns.
template <typename F>
int exit_code_of(F&& call)
{
    try {
        call();
    } catch (const vpc::program_exit& exit) {
        return exit.code;
    }
    return -100;
}

}  // namespace test
