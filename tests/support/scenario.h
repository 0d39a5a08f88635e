// Whole runs of the program by key script on temporary machines, for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/vpc/machine.h"
#include "tests/support/screen.h"
#include "tests/support/temp_dir.h"

namespace test {

// Every regular file below root, by relative path, with its bytes, and every symbolic link
// with its target: a picture of a folder to compare before and after a run.
std::vector<std::pair<std::string, std::string>> snapshot(const std::filesystem::path& root);

// The sample image from samples/ in the source tree.
std::string sample_image();

// A machine file-free machine: the built-in machine of that name with drive letter -> folder.
vpc::machine_config builtin_machine(std::string_view name);
void map_folder(vpc::machine_config& machine, char letter, const std::filesystem::path& folder);

struct run_outcome {
    int exit_code = -1;
    test::screen screen;      // as the run left it
    uint32_t beeps = 0;
    std::string screen_log;   // the JSON Lines screen log of the run
};

// Runs the installer on machine with the key script (the syntax of --keys). A script that
// does not parse fails the test.
run_outcome run_scripted(const vpc::machine_config& machine, std::string_view keys);

}  // namespace test
