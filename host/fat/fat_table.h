// The file allocation table of a volume, held in memory from its first copy; each change is
// written to every copy with the call's transaction.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "host/fat/layout.h"
#include "host/fat/volume_io.h"

namespace fat {

class fat_table {
public:
    bool load(volume_io& io, const volume_layout& layout);

    uint32_t entry(uint32_t cluster) const;
    // Changes one entry; order places its sectors in the commit.
    void set(uint32_t cluster, uint32_t value, write_order order);
    uint32_t end_of_chain() const { return kind_ == fat_kind::fat12 ? 0xFFF : 0xFFFF; }

    enum class link { next, end, broken };
    // What follows cluster in its chain: the next cluster, the end, or something that is
    // neither (free, reserved, bad, or outside the volume).
    link follow(uint32_t cluster, uint32_t* next) const;

    uint32_t free_clusters() const { return free_; }
    // A free cluster, searched from the last one allocated; 0 when the volume is full.
    uint32_t find_free();

    // Hands the changed sectors, for every copy, to the pending transaction.
    void stage(volume_io& io);
    // After the transaction: committed, or failed, and then the changed sectors are read
    // again as the image holds them.
    void committed() { changed_.clear(); }
    bool reload(volume_io& io);

private:
    void count_free();

    fat_kind kind_ = fat_kind::fat12;
    uint32_t clusters_ = 0;
    uint32_t first_sector_ = 0;
    uint32_t sectors_ = 0;
    unsigned copies_ = 0;
    std::vector<uint8_t> bytes_;
    std::map<uint32_t, write_order> changed_;   // sector of the FAT, order of its first change
    uint32_t free_ = 0;
    uint32_t hint_ = 2;
};

}  // namespace fat
