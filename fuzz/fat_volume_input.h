// The input of the FAT volume fuzz target: a few file operations and a disk image given as
// its sectors that are not all zeros, so that a 1.44M diskette is a few kilobytes.
//
//   byte 0                operation count (low 6 bits)
//   4 bytes each          operations: kind, three arguments
//   2 bytes               image size in sectors, little-endian (0 stands for 8192; at most 8192)
//   then, to the end      sectors: 2-byte sector number (taken modulo the size), up to 512 bytes
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace fat_fuzz {

constexpr uint32_t max_sectors = 8192;

struct operation {
    uint8_t kind;
    uint8_t a, b, c;
};

struct input {
    std::vector<operation> operations;
    uint32_t sectors = 0;
    std::map<uint32_t, std::array<uint8_t, 512>> given;   // the sectors the input gives, the rest zeros
};

inline input decode(const uint8_t* data, std::size_t size)
{
    input in;
    std::size_t at = 0;
    const std::size_t count = size > 0 ? data[at++] & 0x3F : 0;
    for (std::size_t i = 0; i < count && at + 4 <= size; ++i, at += 4)
        in.operations.push_back({data[at], data[at + 1], data[at + 2], data[at + 3]});
    uint32_t sectors = max_sectors;
    if (at + 2 <= size) {
        sectors = data[at] | uint32_t{data[at + 1]} << 8;
        at += 2;
        if (sectors == 0 || sectors > max_sectors)
            sectors = max_sectors;
    }
    in.sectors = sectors;
    while (at + 2 <= size) {
        const uint32_t sector = (data[at] | uint32_t{data[at + 1]} << 8) % sectors;
        at += 2;
        const std::size_t length = std::min<std::size_t>(512, size - at);
        // A short last record overwrites the start of the sector.
        std::memcpy(in.given[sector].data(), data + at, length);
        at += length;
    }
    return in;
}

inline std::vector<uint8_t> encode(const std::vector<operation>& operations, const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>(operations.size() & 0x3F));
    for (const operation& op : operations)
        out.insert(out.end(), {op.kind, op.a, op.b, op.c});
    const uint32_t sectors = static_cast<uint32_t>(image.size() / 512);
    out.push_back(static_cast<uint8_t>(sectors == max_sectors ? 0 : sectors));
    out.push_back(static_cast<uint8_t>(sectors == max_sectors ? 0 : sectors >> 8));
    for (uint32_t s = 0; s < sectors; ++s) {
        const uint8_t* sector = image.data() + std::size_t{s} * 512;
        if (std::all_of(sector, sector + 512, [](uint8_t b) { return b == 0; }))
            continue;
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(s >> 8));
        out.insert(out.end(), sector, sector + 512);
    }
    return out;
}

}  // namespace fat_fuzz
