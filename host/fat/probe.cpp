#include "host/fat/probe.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

namespace fat {

namespace {

struct container_magic {
    std::size_t offset;
    std::string_view bytes;
    const char* format;
};

constexpr container_magic container_magics[] = {
    {0, "conectix", "VHD"},
    {0, "vhdxfile", "VHDX"},
    {0, "QFI\xFB", "qcow2"},
    {0, "KDMV", "VMDK"},
    {0, "# Disk DescriptorFile", "VMDK"},
    {0x40, std::string_view("\x7F\x10\xDA\xBE", 4), "VirtualBox VDI"},
    {0, "IMD ", "ImageDisk (IMD)"},
    {0, std::string_view("TD\0", 3), "Teledisk (TD0)"},
    {0, std::string_view("td\0", 3), "Teledisk (TD0, compressed)"},
    {0, "CQ\x14", "CopyQM"},
    {0, "HXCPICFE", "HxC floppy emulator (HFE)"},
    {0, "SCP", "SuperCard Pro (SCP)"},
    {0, "86BF", "86Box floppy (86F)"},
    {0, "\x1F\x8B", "gzip"},
    {0, std::string_view("\xFD" "7zXZ\0", 6), "xz"},
    {0, "BZh", "bzip2"},
    {0, "\x28\xB5\x2F\xFD", "zstd"},
    {0, "PK\x03\x04", "zip"},
    {0, "7z\xBC\xAF\x27\x1C", "7-Zip"},
};

constexpr uint8_t fat_partition_types[] = {0x01, 0x04, 0x06, 0x0E, 0x0B, 0x0C};
constexpr uint8_t extended_partition_types[] = {0x05, 0x0F};
// An extended partition holds at most this many logical drives; a longer chain loops.
constexpr int max_logical_drives = 128;

bool is_fat_type(uint8_t type)
{
    return std::find(std::begin(fat_partition_types), std::end(fat_partition_types), type) !=
           std::end(fat_partition_types);
}

bool is_extended_type(uint8_t type)
{
    return std::find(std::begin(extended_partition_types), std::end(extended_partition_types), type) !=
           std::end(extended_partition_types);
}

uint32_t dword(const uint8_t* at)
{
    return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

struct table_entry {
    bool active;
    uint8_t type;
    uint32_t first;
    uint32_t sectors;
};

// The four entries of a partition table sector, or false when it is none: no signature, or
// a boot flag that is neither 0 nor 0x80.
bool table_entries(const uint8_t* sector, table_entry entries[4])
{
    if (sector[510] != 0x55 || sector[511] != 0xAA)
        return false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* e = sector + 0x1BE + 16 * i;
        if (e[0] != 0 && e[0] != 0x80)
            return false;
        entries[i] = {e[0] == 0x80, e[4], dword(e + 8), dword(e + 12)};
        if (entries[i].sectors == 0 || entries[i].first == 0)
            entries[i].type = 0;
    }
    return true;
}

}  // namespace

std::string container_format(const uint8_t* head, std::size_t head_size, const uint8_t* tail,
                             std::size_t tail_size)
{
    for (const auto& magic : container_magics) {
        if (magic.offset + magic.bytes.size() <= head_size &&
            std::memcmp(head + magic.offset, magic.bytes.data(), magic.bytes.size()) == 0)
            return magic.format;
    }
    // A fixed VHD is the raw disk with a footer sector at its end.
    if (tail_size == 512 && std::memcmp(tail, "conectix", 8) == 0)
        return "VHD";
    return {};
}

bool starts_with_jump(const uint8_t* boot)
{
    return (boot[0] == 0xEB && boot[2] == 0x90) || boot[0] == 0xE9;
}

bool read_partition_table(sector_store& store, std::vector<partition>* partitions)
{
    partitions->clear();
    uint8_t sector[sector_bytes];
    table_entry primary[4];
    if (!store.read(0, 1, sector) || !table_entries(sector, primary))
        return false;

    if (std::all_of(std::begin(primary), std::end(primary), [](const table_entry& e) { return e.type == 0; }))
        return false;   // a boot sector with an empty table: no partitioned disk
    std::vector<partition> primaries;
    std::vector<partition> logicals;
    int active = -1;
    const table_entry* extended = nullptr;
    for (const table_entry& e : primary) {
        if (is_fat_type(e.type)) {
            if (e.active && active < 0)
                active = static_cast<int>(primaries.size());
            primaries.push_back({0, e.first, e.sectors, e.type});
        } else if (is_extended_type(e.type) && !extended) {
            extended = &e;
        }
    }
    if (extended) {
        // Each link of the chain: a logical partition counted from its own table's sector,
        // and the next table counted from the extended partition's start.
        std::set<uint64_t> seen;
        uint64_t table = extended->first;
        for (int i = 0; i < max_logical_drives && seen.insert(table).second; ++i) {
            table_entry link[4];
            if (!store.read(table, 1, sector) || !table_entries(sector, link))
                break;
            if (is_fat_type(link[0].type))
                logicals.push_back({0, table + link[0].first, link[0].sectors, link[0].type});
            if (!is_extended_type(link[1].type))
                break;
            table = uint64_t{extended->first} + link[1].first;
        }
    }
    if (active > 0)
        std::rotate(primaries.begin(), primaries.begin() + active, primaries.begin() + active + 1);
    if (!primaries.empty())
        partitions->push_back(primaries.front());
    partitions->insert(partitions->end(), logicals.begin(), logicals.end());
    if (primaries.size() > 1)
        partitions->insert(partitions->end(), primaries.begin() + 1, primaries.end());
    for (std::size_t i = 0; i < partitions->size(); ++i)
        (*partitions)[i].number = static_cast<unsigned>(i + 1);
    return true;
}

}  // namespace fat
