// The sectors of a disk image and the one way to change them: a commit of a set of sector
// writes that lands whole or (after a crash) not at all, as far as the storage can promise.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>

#include "host/fat/raw_file.h"

namespace fat {

constexpr uint32_t sector_bytes = 512;
using sector_data = std::array<uint8_t, sector_bytes>;

// Where a storage writes in place, the writes of one commit land in this order, so that a
// cut between two of them leaves lost clusters at worst, never an entry that points at
// clusters nobody owns.
enum class write_order : uint8_t { data, fat_allocated, directory, fat_freed };

struct sector_write {
    uint64_t sector;   // of the image
    write_order order;
    const uint8_t* bytes;
};

class sector_store {
public:
    virtual ~sector_store() = default;
    virtual uint64_t sectors() const = 0;
    virtual bool writable() const = 0;
    // Whole sectors of the image; false on an I/O error or a range past the end.
    virtual bool read(uint64_t first, uint32_t count, uint8_t* bytes) = 0;
    // writes are in the order given by their write_order, earlier first within one.
    virtual bool commit(std::span<const sector_write> writes) = 0;
};

// Writes in place. With barriers, each group of one write_order is made durable before the
// next is written (a block device); without, nothing is synced (an image in memory).
// overlay holds sectors that read in place of the image's (a committed transaction that a
// read-only image could not take in).
std::unique_ptr<sector_store> in_place_store(std::shared_ptr<raw_file> image, bool writable,
                                             bool barriers,
                                             std::map<uint64_t, sector_data> overlay = {});

// Writes each commit to a redo journal first, made durable with its commit record, then to
// the image, made durable too; the journal is emptied when the store goes. open_journal is called at the first commit and gives
// the journal's file (empty), or null when it cannot be made.
std::unique_ptr<sector_store> journaled_store(
    std::shared_ptr<raw_file> image, std::function<std::shared_ptr<raw_file>()> open_journal);

}  // namespace fat
