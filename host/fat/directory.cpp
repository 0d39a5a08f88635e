#include "host/fat/directory.h"

#include <cstring>

namespace fat {

uint16_t entry_cluster(const entry_bytes& entry)
{
    return static_cast<uint16_t>(entry[26] | entry[27] << 8);
}

uint32_t entry_size(const entry_bytes& entry)
{
    return entry[28] | uint32_t{entry[29]} << 8 | uint32_t{entry[30]} << 16 | uint32_t{entry[31]} << 24;
}

void set_entry_cluster(entry_bytes& entry, uint16_t cluster)
{
    entry[26] = static_cast<uint8_t>(cluster);
    entry[27] = static_cast<uint8_t>(cluster >> 8);
}

void set_entry_size(entry_bytes& entry, uint32_t size)
{
    for (int i = 0; i < 4; ++i)
        entry[28 + i] = static_cast<uint8_t>(size >> (8 * i));
}

directory_sectors::directory_sectors(const volume_layout& layout, const fat_table& fat, uint32_t first_cluster)
    : layout_(layout), fat_(fat), cluster_(first_cluster)
{
    if (first_cluster != 0 && !layout.valid_cluster(first_cluster))
        broken_ = true;
}

bool directory_sectors::next(uint32_t* sector)
{
    if (broken_)
        return false;
    if (cluster_ == 0) {
        if (next_sector_ >= layout_.root_sectors)
            return false;
        *sector = layout_.root_start + next_sector_++;
        return true;
    }
    if (!started_) {
        started_ = true;
    } else if (next_sector_ == layout_.sectors_per_cluster) {
        uint32_t next = 0;
        switch (fat_.follow(cluster_, &next)) {
        case fat_table::link::end:
            return false;
        case fat_table::link::broken:
            broken_ = true;
            return false;
        case fat_table::link::next:
            break;
        }
        if (seen_.empty()) {
            seen_.resize(layout_.cluster_count + 2);
            seen_[cluster_] = true;
        }
        if (seen_[next]) {
            broken_ = true;   // the chain loops
            return false;
        }
        seen_[next] = true;
        cluster_ = next;
        next_sector_ = 0;
    }
    *sector = layout_.cluster_sector(cluster_) + next_sector_++;
    return true;
}

directory_search search_directory(volume_io& io, const volume_layout& layout, const fat_table& fat,
                                  uint32_t first_cluster, const short_name* name)
{
    directory_search search;
    directory_sectors sectors(layout, fat, first_cluster);
    std::vector<entry_slot> long_name_run;
    uint8_t bytes[sector_bytes];
    for (uint32_t sector; sectors.next(&sector);) {
        if (!io.read(sector, 1, bytes)) {
            search.failed = true;
            return search;
        }
        for (uint32_t index = 0; index < entries_per_sector; ++index) {
            const uint8_t* entry = bytes + 32 * index;
            const entry_slot slot{sector, index};
            if (entry[0] == 0 || entry[0] == deleted_mark) {
                if (!search.free_slot)
                    search.free_slot = slot;
                if (entry[0] == 0)
                    return search;   // the end of the directory
                long_name_run.clear();
                continue;
            }
            if (entry[11] == attribute_long_name) {
                long_name_run.push_back(slot);
                continue;
            }
            if (name && (entry[11] & attribute_label) == 0 && from_entry_bytes(entry) == *name) {
                found_entry found;
                found.slot = slot;
                std::memcpy(found.bytes.data(), entry, 32);
                search.found = std::move(found);
                // The long name's parts are those right before the entry that carry its
                // checksum; they may lie in earlier sectors.
                const uint8_t sum = long_name_checksum(entry);
                for (auto it = long_name_run.rbegin(); it != long_name_run.rend(); ++it) {
                    entry_bytes part;
                    if (!read_entry(io, *it, &part) || part[13] != sum)
                        break;
                    search.found->long_name_parts.push_back(*it);
                }
                search.last_cluster = sectors.last_cluster();
                return search;
            }
            long_name_run.clear();
        }
    }
    search.failed = sectors.broken();
    search.last_cluster = sectors.last_cluster();
    return search;
}

bool read_entry(volume_io& io, entry_slot slot, entry_bytes* entry)
{
    uint8_t bytes[sector_bytes];
    if (!io.read(slot.sector, 1, bytes))
        return false;
    std::memcpy(entry->data(), bytes + 32 * slot.index, 32);
    return true;
}

bool write_entry(volume_io& io, entry_slot slot, const entry_bytes& entry)
{
    uint8_t bytes[sector_bytes];
    if (!io.read(slot.sector, 1, bytes))
        return false;
    std::memcpy(bytes + 32 * slot.index, entry.data(), 32);
    io.write(slot.sector, bytes, write_order::directory);
    return true;
}

bool mark_deleted(volume_io& io, const std::vector<entry_slot>& slots)
{
    for (const entry_slot& slot : slots) {
        entry_bytes bytes;
        if (!read_entry(io, slot, &bytes))
            return false;
        bytes[0] = deleted_mark;
        if (!write_entry(io, slot, bytes))
            return false;
    }
    return true;
}

}  // namespace fat
