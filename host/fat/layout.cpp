#include "host/fat/layout.h"

#include <bit>

namespace fat {

namespace {

constexpr uint32_t max_fat12_clusters = 4084;
constexpr uint32_t max_fat16_clusters = 65524;

uint16_t word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t dword(const uint8_t* at) { return word(at) | uint32_t{word(at + 2)} << 16; }

struct bpb_fields {
    uint8_t sectors_per_cluster;
    uint16_t reserved_sectors;
    uint8_t fat_count;
    uint16_t root_entries;
    uint32_t total_sectors;
    uint8_t media;
    uint32_t fat_sectors;
};

std::optional<volume_layout> layout_from_fields(const bpb_fields& f, uint64_t volume_sectors, std::string* why)
{
    const auto refuse = [why](const char* what) -> std::optional<volume_layout> {
        *why = what;
        return std::nullopt;
    };
    if (f.sectors_per_cluster == 0 || !std::has_single_bit(f.sectors_per_cluster))
        return refuse("its sectors per cluster are not a power of two");
    if (f.reserved_sectors == 0)
        return refuse("it has no reserved sector");
    if (f.fat_count == 0 || f.fat_count > 4)
        return refuse("its count of FATs is not 1 to 4");
    if (f.root_entries == 0)
        return refuse("it has no root directory entries");
    if (f.media != 0xF0 && f.media < 0xF8)
        return refuse("its media byte is not one of DOS's");
    if (f.total_sectors == 0)
        return refuse("it has no sectors");
    if (f.total_sectors > volume_sectors)
        return refuse("its file system is larger than the disk space it lies in");

    volume_layout l;
    l.media = f.media;
    l.total_sectors = f.total_sectors;
    l.sectors_per_cluster = f.sectors_per_cluster;
    l.reserved_sectors = f.reserved_sectors;
    l.fat_count = f.fat_count;
    l.fat_sectors = f.fat_sectors;
    l.root_entries = f.root_entries;
    l.root_start = l.reserved_sectors + l.fat_count * l.fat_sectors;
    l.root_sectors = (uint32_t{f.root_entries} * 32 + 511) / 512;
    l.data_start = l.root_start + l.root_sectors;
    if (l.data_start >= l.total_sectors)
        return refuse("its FATs and root directory leave no room for data");
    l.cluster_count = (l.total_sectors - l.data_start) / l.sectors_per_cluster;
    if (l.cluster_count == 0)
        return refuse("it has no data cluster");
    if (l.cluster_count > max_fat16_clusters)
        return refuse("it is a FAT32 volume, which is not supported");
    l.kind = l.cluster_count <= max_fat12_clusters ? fat_kind::fat12 : fat_kind::fat16;
    const uint64_t entries = uint64_t{l.fat_sectors} * 512 * 8 / (l.kind == fat_kind::fat12 ? 12 : 16);
    if (entries < uint64_t{l.cluster_count} + 2)
        return refuse("its FAT is too small for its clusters");
    return l;
}

// The diskettes of DOS 1 and 2 without a parameter block, and those of later DOS in case a
// boot sector was wiped: image size, media byte and the values DOS assumes for them.
struct standard_diskette {
    uint64_t bytes;
    uint8_t media;
    uint8_t sectors_per_cluster;
    uint16_t root_entries;
    uint16_t fat_sectors;
};

constexpr standard_diskette standard_diskettes[] = {
    {160 * 1024, 0xFE, 1, 64, 1},    // single-sided, 8 sectors a track
    {180 * 1024, 0xFC, 1, 64, 2},    // single-sided, 9 sectors
    {320 * 1024, 0xFF, 2, 112, 1},   // double-sided, 8 sectors
    {360 * 1024, 0xFD, 2, 112, 2},   // double-sided, 9 sectors
    {720 * 1024, 0xF9, 2, 112, 3},
    {1200 * 1024, 0xF9, 1, 224, 7},
    {1440 * 1024, 0xF0, 1, 224, 9},
    {2880 * 1024, 0xF0, 2, 240, 9},
};
static_assert(standard_diskettes[3].bytes / 512 == 720);

}  // namespace

std::optional<volume_layout> layout_from_boot_sector(const uint8_t* boot, uint64_t volume_sectors, std::string* why)
{
    const uint16_t bytes_per_sector = word(boot + 11);
    if (bytes_per_sector != 512) {
        *why = "its sector size is " + std::to_string(bytes_per_sector) + " bytes, not 512";
        return std::nullopt;
    }
    const uint16_t fat_sectors = word(boot + 22);
    if (fat_sectors == 0) {
        *why = "it is a FAT32 volume, which is not supported";
        return std::nullopt;
    }
    const uint16_t small_total = word(boot + 19);
    const bpb_fields fields{boot[13], word(boot + 14), boot[16], word(boot + 17),
                            small_total != 0 ? small_total : dword(boot + 32), boot[21], fat_sectors};
    return layout_from_fields(fields, volume_sectors, why);
}

std::optional<volume_layout> standard_diskette_layout(uint64_t image_bytes, uint8_t media)
{
    for (const auto& d : standard_diskettes) {
        if (d.bytes == image_bytes && d.media == media) {
            std::string why;
            return layout_from_fields({d.sectors_per_cluster, 1, 2, d.root_entries,
                                       static_cast<uint32_t>(d.bytes / 512), d.media, d.fat_sectors},
                                      d.bytes / 512, &why);
        }
    }
    return std::nullopt;
}

}  // namespace fat
