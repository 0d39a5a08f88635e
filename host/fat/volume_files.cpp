// Reading and writing the data of open files.
#include <algorithm>
#include <cstring>

#include "host/fat/volume.h"
#include "pc/pc.h"

namespace fat {

namespace {

int32_t failure(uint16_t error) { return -static_cast<int32_t>(error); }

}  // namespace

uint16_t volume::cluster_at(node& file, cursor& at, uint32_t index, uint32_t* cluster, bool stop_at_end)
{
    if (file.broken || !layout_.valid_cluster(file.first_cluster))
        return dos_error_general_failure;
    if (at.generation != file.generation || at.cluster_index > index || !layout_.valid_cluster(at.cluster)) {
        at.generation = file.generation;
        at.cluster_index = 0;
        at.cluster = file.first_cluster;
    }
    while (at.cluster_index < index) {
        uint32_t next = 0;
        const auto link = fat_.follow(at.cluster, &next);
        if (link == fat_table::link::end && stop_at_end)
            break;
        // The chain was whole when the file was opened; it may have been cut since through
        // another file that shares its clusters.
        if (link != fat_table::link::next || at.cluster_index + 1 >= file.chain_length)
            return dos_error_general_failure;
        at.cluster = next;
        ++at.cluster_index;
    }
    *cluster = at.cluster;
    return 0;
}

int32_t volume::read_file(node& file, cursor& at, uint8_t* buffer, uint16_t count)
{
    if (file.broken)
        return failure(dos_error_general_failure);
    if (at.position >= file.size || count == 0)
        return 0;
    const uint32_t wanted = std::min<uint32_t>(count, file.size - at.position);
    const uint32_t cluster_bytes = layout_.cluster_bytes();
    uint32_t done = 0;
    uint8_t scratch[sector_bytes];
    while (done < wanted) {
        const uint32_t position = at.position + done;
        uint32_t cluster = 0;
        if (const uint16_t error = cluster_at(file, at, position / cluster_bytes, &cluster, false))
            return failure(error);
        const uint32_t in_cluster = position % cluster_bytes;
        const uint32_t sector = layout_.cluster_sector(cluster) + in_cluster / sector_bytes;
        const uint32_t in_sector = in_cluster % sector_bytes;
        const uint32_t chunk = std::min(wanted - done, cluster_bytes - in_cluster);
        if (in_sector == 0 && chunk >= sector_bytes) {
            const uint32_t whole = chunk / sector_bytes;
            if (!io_.read(sector, whole, buffer + done))
                return failure(dos_error_general_failure);
            done += whole * sector_bytes;
        } else {
            const uint32_t part = std::min(chunk, sector_bytes - in_sector);
            if (!io_.read(sector, 1, scratch))
                return failure(dos_error_general_failure);
            std::memcpy(buffer + done, scratch + in_sector, part);
            done += part;
        }
    }
    at.position += done;
    return static_cast<int32_t>(done);
}

uint16_t volume::truncate_file(node& file, uint32_t size)
{
    const uint32_t cluster_bytes = layout_.cluster_bytes();
    const uint32_t keep = size / cluster_bytes + (size % cluster_bytes != 0);
    entry_bytes entry;
    if (!read_entry(io_, file.slot, &entry))
        return dos_error_general_failure;
    uint32_t first_freed = file.first_cluster;
    if (keep == 0) {
        file.first_cluster = 0;
    } else {
        cursor walk;
        uint32_t last = 0;
        if (const uint16_t error = cluster_at(file, walk, keep - 1, &last, false))
            return error;
        first_freed = 0;
        if (fat_.follow(last, &first_freed) != fat_table::link::next)
            first_freed = 0;
        fat_.set(last, fat_.end_of_chain(), write_order::fat_freed);
    }
    file.size = size;
    file.chain_length = keep;
    ++file.generation;
    set_entry_cluster(entry, static_cast<uint16_t>(file.first_cluster));
    set_entry_size(entry, size);
    entry[11] |= attribute_archive;
    stamp(entry);
    if (!write_entry(io_, file.slot, entry))
        return dos_error_general_failure;
    free_chain(first_freed);
    return 0;
}

int32_t volume::write_file(node& file, cursor& at, const uint8_t* buffer, uint16_t count)
{
    if (read_only_)
        return failure(dos_error_write_protected);
    if (file.broken)
        return failure(dos_error_general_failure);
    if (count == 0) {
        if (at.position >= file.size)
            return 0;
        const uint16_t error = finish(truncate_file(file, at.position));
        return error ? failure(error) : 0;
    }

    const uint32_t cluster_bytes = layout_.cluster_bytes();
    const uint64_t end_wanted = std::min<uint64_t>(uint64_t{at.position} + count, 0xFFFFFFFFu);
    const uint64_t clusters_wanted = (end_wanted + cluster_bytes - 1) / cluster_bytes;
    if (at.position > file.size)
        return failure(dos_error_general_failure);

    // The clusters the file has, up to those the write needs, then new ones to make up the
    // rest as far as the volume has room.
    cursor walk = at;
    uint32_t have = 0;
    uint32_t last = 0;
    if (file.first_cluster != 0) {
        if (const uint16_t error = cluster_at(file, walk, static_cast<uint32_t>(clusters_wanted - 1), &last, true))
            return failure(error);
        have = walk.cluster_index + 1;
        if (have < clusters_wanted && uint64_t{have} * cluster_bytes < file.size)
            return failure(dos_error_general_failure);   // a file larger than its chain
    }
    while (have < clusters_wanted) {
        const uint32_t added = fat_.find_free();
        if (added == 0)
            break;
        fat_.set(added, fat_.end_of_chain(), write_order::fat_allocated);
        if (last != 0)
            fat_.set(last, added, write_order::fat_allocated);
        else
            file.first_cluster = added;
        last = added;
        ++have;
    }
    file.chain_length = std::max(file.chain_length, have);
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(end_wanted, uint64_t{have} * cluster_bytes));
    if (end <= at.position)
        return 0;   // the disk is full, and nothing was allocated

    uint32_t done = 0;
    const uint32_t wanted = end - at.position;
    uint8_t scratch[sector_bytes];
    walk = at;
    bool failed = false;
    while (done < wanted && !failed) {
        const uint32_t position = at.position + done;
        uint32_t cluster = 0;
        if (cluster_at(file, walk, position / cluster_bytes, &cluster, false) != 0) {
            failed = true;
            break;
        }
        const uint32_t in_cluster = position % cluster_bytes;
        const uint32_t sector = layout_.cluster_sector(cluster) + in_cluster / sector_bytes;
        const uint32_t in_sector = in_cluster % sector_bytes;
        const uint32_t part = std::min(wanted - done, sector_bytes - in_sector);
        if (part < sector_bytes && !io_.read(sector, 1, scratch)) {
            failed = true;
            break;
        }
        std::memcpy(scratch + in_sector, buffer + done, part);
        io_.write(sector, scratch, write_order::data);
        done += part;
    }

    entry_bytes entry;
    failed = failed || !read_entry(io_, file.slot, &entry);
    if (!failed) {
        file.size = std::max(file.size, end);
        set_entry_cluster(entry, static_cast<uint16_t>(file.first_cluster));
        set_entry_size(entry, file.size);
        entry[11] |= attribute_archive;
        stamp(entry);
        failed = !write_entry(io_, file.slot, entry);
    }
    if (const uint16_t error = finish(failed ? dos_error_general_failure : 0))
        return failure(error);
    at = walk;
    at.position = end;
    return static_cast<int32_t>(wanted);
}

}  // namespace fat
