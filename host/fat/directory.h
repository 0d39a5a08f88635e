// Directory entries: where a directory's sectors lie, and the search for a name in them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/fat/fat_table.h"
#include "host/fat/layout.h"
#include "host/fat/short_name.h"
#include "host/fat/volume_io.h"
#include "pc/pc.h"

namespace fat {

constexpr uint8_t attribute_read_only = dos_attribute_read_only;
constexpr uint8_t attribute_label = 0x08;
constexpr uint8_t attribute_directory = dos_attribute_directory;
constexpr uint8_t attribute_archive = 0x20;
constexpr uint8_t attribute_long_name = 0x0F;
constexpr uint8_t deleted_mark = 0xE5;
constexpr uint32_t entries_per_sector = 512 / 32;

using entry_bytes = std::array<uint8_t, 32>;

// One entry of a directory: its volume sector and its number in that sector.
struct entry_slot {
    uint32_t sector = 0;
    uint32_t index = 0;
    uint64_t key() const { return uint64_t{sector} * entries_per_sector + index; }
};

uint16_t entry_cluster(const entry_bytes& entry);
uint32_t entry_size(const entry_bytes& entry);
void set_entry_cluster(entry_bytes& entry, uint16_t cluster);
void set_entry_size(entry_bytes& entry, uint32_t size);

// The sectors of a directory in order: the fixed root area (first cluster 0) or a
// subdirectory's cluster chain, which ends early, as broken, where it loops or leaves the
// volume.
class directory_sectors {
public:
    directory_sectors(const volume_layout& layout, const fat_table& fat, uint32_t first_cluster);
    bool next(uint32_t* sector);
    bool broken() const { return broken_; }
    uint32_t last_cluster() const { return cluster_; }

private:
    const volume_layout& layout_;
    const fat_table& fat_;
    uint32_t cluster_;
    std::vector<bool> seen_;   // the clusters passed, from the second on
    uint32_t next_sector_ = 0;
    bool started_ = false;
    bool broken_ = false;
};

struct found_entry {
    entry_slot slot;
    entry_bytes bytes{};
    std::vector<entry_slot> long_name_parts;   // the parts of its long name, deleted with it
};

struct directory_search {
    bool failed = false;                   // unreadable, or a broken chain
    std::optional<found_entry> found;
    std::optional<entry_slot> free_slot;   // the first free entry before the directory's end
    uint32_t last_cluster = 0;             // of a subdirectory, to extend it
};

// Looks for the entry of name, skipping long-name parts, volume labels and deleted entries;
// name null looks only for a free entry.
directory_search search_directory(volume_io& io, const volume_layout& layout, const fat_table& fat,
                                  uint32_t first_cluster, const short_name* name);

bool read_entry(volume_io& io, entry_slot slot, entry_bytes* entry);
bool write_entry(volume_io& io, entry_slot slot, const entry_bytes& entry);
// Marks each of the entries deleted, as the parts of a long name go with their short entry;
// false when one could not be.
bool mark_deleted(volume_io& io, const std::vector<entry_slot>& slots);

}  // namespace fat
