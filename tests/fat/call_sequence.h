// A run of DOS calls that changes a volume in every way the library can, for the tests that
// cut a run short at each of its writes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/vpc/drive_files.h"

namespace fat_test {

// What a volume holds at the paths the run touches: path and bytes, absent paths left out.
using tree_state = std::map<std::string, std::string>;

tree_state read_state(vpc::drive_files& files);

// What has to be on the volume before the run.
uint16_t prepare_volume(vpc::drive_files& files);

class call_sequence {
public:
    std::size_t size() const;
    const char* name(std::size_t step) const;
    // One DOS call: 0 or its DOS error (a short write counts as one).
    uint16_t run(std::size_t step, vpc::drive_files& files);

private:
    std::unique_ptr<vpc::drive_file> open_;
};

}  // namespace fat_test
