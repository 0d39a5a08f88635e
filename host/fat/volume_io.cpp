#include "host/fat/volume_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fat {

bool volume_io::read(uint64_t sector, uint32_t count, uint8_t* bytes)
{
    if (sector > sectors_ || count > sectors_ - sector || !store_->read(first_ + sector, count, bytes))
        return false;
    for (auto it = pending_.lower_bound(sector); it != pending_.end() && it->first < sector + count; ++it)
        std::memcpy(bytes + (it->first - sector) * sector_bytes, it->second.bytes.data(), sector_bytes);
    return true;
}

void volume_io::write(uint64_t sector, const uint8_t* bytes, write_order order)
{
    auto [it, added] = pending_.try_emplace(sector, pending{order, sequence_, {}});
    if (added)
        ++sequence_;
    std::memcpy(it->second.bytes.data(), bytes, sector_bytes);
}

bool volume_io::commit()
{
    struct ordered {
        write_order order;
        uint64_t sequence;
        sector_write write;
    };
    std::vector<ordered> queue;
    queue.reserve(pending_.size());
    bool inside = true;
    for (const auto& [sector, p] : pending_) {
        inside = inside && sector < sectors_;
        queue.push_back({p.order, p.sequence, {first_ + sector, p.order, p.bytes.data()}});
    }
    std::sort(queue.begin(), queue.end(), [](const ordered& a, const ordered& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    std::vector<sector_write> writes;
    writes.reserve(queue.size());
    for (const ordered& q : queue)
        writes.push_back(q.write);
    const bool done = inside && store_->commit(writes);
    pending_.clear();
    return done;
}

}  // namespace fat
