#include "host/fat/fat_table.h"

#include <cstring>

namespace fat {

bool fat_table::load(volume_io& io, const volume_layout& layout)
{
    kind_ = layout.kind;
    clusters_ = layout.cluster_count;
    first_sector_ = layout.fat_start(0);
    sectors_ = layout.fat_sectors;
    copies_ = layout.fat_count;
    bytes_.assign(std::size_t{sectors_} * sector_bytes, 0);
    changed_.clear();
    if (!io.read(first_sector_, sectors_, bytes_.data()))
        return false;
    count_free();
    return true;
}

uint32_t fat_table::entry(uint32_t cluster) const
{
    if (kind_ == fat_kind::fat16)
        return bytes_[2 * cluster] | uint32_t{bytes_[2 * cluster + 1]} << 8;
    const std::size_t at = cluster + cluster / 2;
    const uint32_t pair = bytes_[at] | uint32_t{bytes_[at + 1]} << 8;
    return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
}

void fat_table::set(uint32_t cluster, uint32_t value, write_order order)
{
    if (cluster < 2 || cluster > clusters_ + 1)
        return;
    const uint32_t old = entry(cluster);
    std::size_t at;
    if (kind_ == fat_kind::fat16) {
        at = 2 * cluster;
        bytes_[at] = static_cast<uint8_t>(value);
        bytes_[at + 1] = static_cast<uint8_t>(value >> 8);
    } else {
        at = cluster + cluster / 2;
        value &= 0xFFF;
        if (cluster % 2 == 0) {
            bytes_[at] = static_cast<uint8_t>(value);
            bytes_[at + 1] = static_cast<uint8_t>((bytes_[at + 1] & 0xF0) | value >> 8);
        } else {
            bytes_[at] = static_cast<uint8_t>((bytes_[at] & 0x0F) | (value & 0x0F) << 4);
            bytes_[at + 1] = static_cast<uint8_t>(value >> 4);
        }
    }
    // An entry of FAT12 may straddle two sectors.
    changed_.try_emplace(static_cast<uint32_t>(at / sector_bytes), order);
    changed_.try_emplace(static_cast<uint32_t>((at + 1) / sector_bytes), order);
    if (old == 0 && value != 0)
        --free_;
    else if (old != 0 && value == 0)
        ++free_;
}

fat_table::link fat_table::follow(uint32_t cluster, uint32_t* next) const
{
    if (cluster < 2 || cluster > clusters_ + 1)
        return link::broken;
    const uint32_t value = entry(cluster);
    const uint32_t end_marks = kind_ == fat_kind::fat12 ? 0xFF8 : 0xFFF8;
    if (value >= end_marks)
        return link::end;
    if (value < 2 || value > clusters_ + 1)
        return link::broken;
    *next = value;
    return link::next;
}

uint32_t fat_table::find_free()
{
    if (free_ == 0)
        return 0;
    for (uint32_t i = 0; i < clusters_; ++i) {
        const uint32_t cluster = 2 + (hint_ - 2 + i) % clusters_;
        if (entry(cluster) == 0) {
            hint_ = cluster;
            return cluster;
        }
    }
    return 0;
}

void fat_table::stage(volume_io& io)
{
    for (const auto& [sector, order] : changed_) {
        if (sector >= sectors_)
            continue;
        for (unsigned copy = 0; copy < copies_; ++copy)
            io.write(first_sector_ + copy * sectors_ + sector, bytes_.data() + std::size_t{sector} * sector_bytes, order);
    }
}

bool fat_table::reload(volume_io& io)
{
    bool read = true;
    for (const auto& [sector, order] : changed_) {
        if (sector < sectors_)
            read = read && io.read(first_sector_ + sector, 1, bytes_.data() + std::size_t{sector} * sector_bytes);
    }
    changed_.clear();
    count_free();
    return read;
}

void fat_table::count_free()
{
    // Runs of zero bytes are runs of free entries: a stretch of 24 bytes (16 FAT12 or 12
    // FAT16 entries, whole ones from an even entry on) is counted at once, so that mounting
    // a large, mostly empty volume costs little.
    const uint32_t per_stretch = kind_ == fat_kind::fat12 ? 16 : 12;
    constexpr std::size_t stretch_bytes = 24;
    const auto all_zero = [this](std::size_t at) {
        uint64_t words[3];
        std::memcpy(words, bytes_.data() + at, sizeof words);
        return (words[0] | words[1] | words[2]) == 0;
    };
    free_ = 0;
    uint32_t cluster = 2;
    while (cluster <= clusters_ + 1) {
        const std::size_t at = kind_ == fat_kind::fat12 ? cluster + cluster / 2 : 2 * std::size_t{cluster};
        if (cluster % per_stretch == 0 && cluster + per_stretch <= clusters_ + 2 &&
            at + stretch_bytes <= bytes_.size() && all_zero(at)) {
            free_ += per_stretch;
            cluster += per_stretch;
            continue;
        }
        free_ += entry(cluster) == 0;
        ++cluster;
    }
}

}  // namespace fat
