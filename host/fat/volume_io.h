// The sectors of one volume (a partition, or a whole image) and the writes of the DOS call
// under way: they read back at once and reach the image together at commit.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "host/fat/sector_store.h"

namespace fat {

class volume_io {
public:
    volume_io(std::shared_ptr<sector_store> store, uint64_t first_sector, uint64_t sectors)
        : store_(std::move(store)), first_(first_sector), sectors_(sectors)
    {
    }

    uint64_t sectors() const { return sectors_; }
    // Sectors of the volume, with the pending writes in them; false on an I/O error or a
    // range past the volume's end.
    bool read(uint64_t sector, uint32_t count, uint8_t* bytes);
    // A whole sector for the pending transaction; a later write of it replaces the bytes but
    // keeps its place in the order.
    void write(uint64_t sector, const uint8_t* bytes, write_order order);
    bool has_pending() const { return !pending_.empty(); }
    // Hands the pending writes to the storage; they are gone afterwards either way.
    bool commit();
    void discard() { pending_.clear(); }

private:
    struct pending {
        write_order order;
        uint64_t sequence;
        sector_data bytes;
    };

    std::shared_ptr<sector_store> store_;
    uint64_t first_;
    uint64_t sectors_;
    std::map<uint64_t, pending> pending_;
    uint64_t sequence_ = 0;
};

}  // namespace fat
