// What an image holds, told by its content: a container format, a partition table with the
// partitions DOS would give letters, or one volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/fat/sector_store.h"

namespace fat {

// The name of the container format the image is in ("VHD", "qcow2", ...), or empty when it
// is none that is known. head is the image's first bytes, tail its last sector (when the
// image has one).
std::string container_format(const uint8_t* head, std::size_t head_size, const uint8_t* tail,
                             std::size_t tail_size);

struct partition {
    unsigned number = 0;   // as DOS numbers them, from 1
    uint64_t first = 0;    // sector of the image
    uint64_t sectors = 0;
    uint8_t type = 0;
};

// Whether sector 0 is a partition table; the FAT partitions of a table in DOS's order: the
// active (or else the first) primary, the logical drives of the extended partition, then the
// other primaries.
bool read_partition_table(sector_store& store, std::vector<partition>* partitions);

// Whether a boot sector starts as DOS's do: a jump to its code.
bool starts_with_jump(const uint8_t* boot);

}  // namespace fat
