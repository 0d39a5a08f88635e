#include "host/fat/journal.h"

#include <cstring>

namespace fat {

namespace {

// Header sector, then the sector numbers (8 bytes each, padded to whole sectors), the
// sectors themselves, and the commit record sector.
constexpr char header_magic[8] = {'D', 'M', 'J', 'R', 'N', 'L', '0', '1'};
constexpr char commit_magic[8] = {'D', 'M', 'C', 'O', 'M', 'M', 'I', 'T'};
// A transaction is at most a few hundred sectors (one DOS call); anything far above is not
// one of ours.
constexpr uint32_t max_journal_sectors = 1u << 20;

void put64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t get64(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// FNV-1a over the bytes: enough to tell a whole journal from one cut or mixed with an
// older one.
uint64_t checksum(const uint8_t* bytes, std::size_t count)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::size_t table_sectors(uint32_t count)
{
    return (std::size_t{count} * 8 + sector_bytes - 1) / sector_bytes;
}

}  // namespace

bool write_journal(raw_file& journal, std::span<const sector_write> writes, uint64_t sequence)
{
    const auto count = static_cast<uint32_t>(writes.size());
    const std::size_t body = (1 + table_sectors(count) + count) * sector_bytes;
    std::vector<uint8_t> bytes(body + sector_bytes, 0);
    std::memcpy(bytes.data(), header_magic, 8);
    put64(bytes.data() + 8, count);
    put64(bytes.data() + 16, sequence);
    uint8_t* table = bytes.data() + sector_bytes;
    uint8_t* data = table + table_sectors(count) * sector_bytes;
    for (uint32_t i = 0; i < count; ++i) {
        put64(table + 8 * i, writes[i].sector);
        std::memcpy(data + std::size_t{i} * sector_bytes, writes[i].bytes, sector_bytes);
    }
    uint8_t* commit = bytes.data() + body;
    std::memcpy(commit, commit_magic, 8);
    put64(commit + 8, count);
    put64(commit + 16, sequence);
    put64(commit + 24, checksum(bytes.data(), body));
    return journal.write_at(0, bytes.data(), bytes.size()) && journal.sync();
}

std::optional<std::vector<journal_sector>> read_journal(raw_file& journal, uint64_t image_sectors)
{
    const uint64_t size = journal.size();
    uint8_t header[sector_bytes];
    if (size < 2 * sector_bytes || !journal.read_at(0, header, sector_bytes) ||
        std::memcmp(header, header_magic, 8) != 0)
        return std::nullopt;
    const uint64_t stored_count = get64(header + 8);
    if (stored_count > max_journal_sectors)
        return std::nullopt;
    const auto count = static_cast<std::size_t>(stored_count);   // at most max_journal_sectors
    const std::size_t body = (1 + table_sectors(static_cast<uint32_t>(count)) + count) * sector_bytes;
    if (size < body + sector_bytes)
        return std::nullopt;
    std::vector<uint8_t> bytes(body + sector_bytes);
    if (!journal.read_at(0, bytes.data(), bytes.size()))
        return std::nullopt;
    const uint8_t* commit = bytes.data() + body;
    if (std::memcmp(commit, commit_magic, 8) != 0 || get64(commit + 8) != count ||
        get64(commit + 16) != get64(header + 16) || get64(commit + 24) != checksum(bytes.data(), body))
        return std::nullopt;

    const uint8_t* table = bytes.data() + sector_bytes;
    const uint8_t* data = table + table_sectors(static_cast<uint32_t>(count)) * sector_bytes;
    std::vector<journal_sector> sectors(count);
    for (std::size_t i = 0; i < count; ++i) {
        sectors[i].sector = get64(table + 8 * i);
        if (sectors[i].sector >= image_sectors)
            return std::nullopt;
        std::memcpy(sectors[i].bytes.data(), data + i * sector_bytes, sector_bytes);
    }
    return sectors;
}

bool replay_journal(raw_file& journal, raw_file& image)
{
    const auto sectors = read_journal(journal, image.size() / sector_bytes);
    if (sectors) {
        for (const auto& s : *sectors) {
            if (!image.write_at(s.sector * sector_bytes, s.bytes.data(), sector_bytes))
                return false;
        }
        if (!image.sync())
            return false;
    }
    return journal.truncate(0) && journal.sync();
}

}  // namespace fat
