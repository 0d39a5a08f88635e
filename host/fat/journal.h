// The redo journal beside an image file: the sectors of one transaction with their places, a
// checksum over all of it, and a commit record. A journal without a whole, matching commit
// record was cut while it was written, before the image was touched, and is dropped.
#pragma once

#include <optional>
#include <vector>

#include "host/fat/sector_store.h"

namespace fat {

struct journal_sector {
    uint64_t sector;
    sector_data bytes;
};

// Writes the transaction from the journal's start and syncs it.
bool write_journal(raw_file& journal, std::span<const sector_write> writes, uint64_t sequence);

// The committed transaction that the journal holds, or none when it holds none that is
// whole and fits an image of image_sectors.
std::optional<std::vector<journal_sector>> read_journal(raw_file& journal, uint64_t image_sectors);

// Puts the journal's committed transaction into the image and syncs it, then empties the
// journal. False on an I/O error, with the journal left as it was.
bool replay_journal(raw_file& journal, raw_file& image);

}  // namespace fat
