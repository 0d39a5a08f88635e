// Where the parts of a FAT12 or FAT16 volume lie, from its BIOS parameter block or, on the
// old diskettes that have none, from the media byte and the image size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fat {

enum class fat_kind { fat12, fat16 };

struct volume_layout {
    fat_kind kind = fat_kind::fat12;
    uint8_t media = 0;
    uint32_t total_sectors = 0;   // of the file system
    uint8_t sectors_per_cluster = 0;
    uint16_t reserved_sectors = 0;
    uint8_t fat_count = 0;
    uint32_t fat_sectors = 0;     // of one copy
    uint16_t root_entries = 0;
    uint32_t root_start = 0;
    uint32_t root_sectors = 0;
    uint32_t data_start = 0;
    uint32_t cluster_count = 0;   // data clusters, numbered 2 .. cluster_count + 1

    uint32_t fat_start(unsigned copy) const { return reserved_sectors + copy * fat_sectors; }
    uint32_t cluster_sector(uint32_t cluster) const
    {
        return data_start + (cluster - 2) * sectors_per_cluster;
    }
    uint32_t cluster_bytes() const { return sectors_per_cluster * 512u; }
    bool valid_cluster(uint32_t cluster) const { return cluster >= 2 && cluster <= cluster_count + 1; }
};

// The layout from a boot sector's parameter block, for a volume of at most volume_sectors
// sectors. None with *why set when the block is not one of a FAT12 or FAT16 volume this
// library takes (why names what is wrong: "FAT32", a sector size, an absurd field).
std::optional<volume_layout> layout_from_boot_sector(const uint8_t* boot, uint64_t volume_sectors,
                                                     std::string* why);

// The layout of a standard diskette of image_bytes whose FAT starts with media, for the
// diskettes whose boot sector holds no parameter block.
std::optional<volume_layout> standard_diskette_layout(uint64_t image_bytes, uint8_t media);

}  // namespace fat
