// DOS drives: the current drive, the IOCTL answers and absolute sector reads from disk images.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/vpc/pc_state.h"
#include "pc/pc.h"

namespace vpc {

namespace {

constexpr int drive_letters = 26;
constexpr int min_logical_drives = 5;   // DOS reports at least A: to E:
constexpr uint16_t sector_size = 512;

constexpr uint16_t read_not_ready = 0x8002;         // no such drive, no medium

constexpr uint16_t attribute_remote = 0x1000;
// A local block device that supports removable-media and generic IOCTL calls.
constexpr uint16_t attribute_local = 0x0840;

constexpr uint8_t device_360k = 0;
constexpr uint8_t device_1200k = 1;
constexpr uint8_t device_720k = 2;
constexpr uint8_t device_8_inch = 3;
constexpr uint8_t device_fixed = 5;
constexpr uint8_t device_1440k = 7;
constexpr uint8_t device_other = 8;

// A BIOS drive type the program takes for an 8-inch drive.
constexpr uint8_t bios_drive_8_inch = 5;

uint8_t device_for_drive_type(uint8_t drive_type)
{
    switch (drive_type & 0x0F) {
    case bios_drive_360k: return device_360k;
    case bios_drive_1200k: return device_1200k;
    case bios_drive_720k: return device_720k;
    case bios_drive_1440k: return device_1440k;
    case bios_drive_8_inch: return device_8_inch;
    default: return device_other;
    }
}

// Larger capacity first: the medium a drive accepting several of them was built for.
int capacity_rank(uint8_t drive_type)
{
    static constexpr uint8_t by_capacity[] = {bios_drive_360k, bios_drive_720k, bios_drive_1200k,
                                              bios_drive_1440k};
    const auto* found = std::find(std::begin(by_capacity), std::end(by_capacity), drive_type);
    return found == std::end(by_capacity) ? -1 : static_cast<int>(found - by_capacity);
}

// The drive type of a described BIOS diskette unit, as DOS would have learnt it at start-up.
uint8_t unit_drive_type(const diskette_unit& unit)
{
    if (unit.drive_params)
        return *unit.drive_params;
    const auto largest = std::max_element(unit.media.begin(), unit.media.end(),
        [](uint8_t a, uint8_t b) { return capacity_rank(a) < capacity_rank(b); });
    return largest != unit.media.end() ? *largest : bios_drive_360k;
}

// The geometry and boot record values of a standard medium in each kind of device.
struct geometry {
    uint8_t device;
    uint16_t cylinders;
    uint8_t heads;
    uint8_t sectors_per_track;
    uint8_t media_byte;
    uint8_t sectors_per_cluster;
    uint16_t root_entries;
    uint16_t sectors_per_fat;
};

constexpr geometry geometries[] = {
    {device_360k, 40, 2, 9, 0xFD, 2, 112, 2},
    {device_1200k, 80, 2, 15, 0xF9, 1, 224, 7},
    {device_720k, 80, 2, 9, 0xF9, 2, 112, 3},
    {device_1440k, 80, 2, 18, 0xF0, 1, 224, 9},
    {device_fixed, 1023, 16, 63, 0xF8, 8, 512, 250},
};

void put_word(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

uint8_t virtual_pc::logical_drives() const
{
    int count = min_logical_drives;
    const int last = std::toupper(static_cast<unsigned char>(machine_.lastdrive));
    if (last >= 'A' && last <= 'Z')
        count = std::max(count, last - 'A' + 1);
    for (int i = 0; i < static_cast<int>(drives_.size()); ++i) {
        if (drives_[i].mapped)
            count = std::max(count, i + 1);
    }
    return static_cast<uint8_t>(std::min(count, drive_letters));
}

uint8_t virtual_pc::select_drive(uint8_t index)
{
    if (index < drives_.size() && drives_[physical_drive(index)].mapped)
        current_drive_ = index;
    return logical_drives();
}

// Drive number 0 is the current drive; a drive that is not mapped gives nothing. index is the
// physical drive's.
const drive_config* virtual_pc::mapped_drive(uint8_t drive_number, int* index) const
{
    const int i = physical_drive(drive_number == 0 ? current_drive_ : drive_number - 1);
    if (i >= drive_letters)
        return nullptr;
    const auto& config = machine_.drives[i];
    if (!mapped(config))
        return nullptr;
    *index = i;
    return &*config;
}

static bool removable(const drive_config& drive, int index)
{
    return drive.removable.value_or(index < 2);
}

bool virtual_pc::drive_is_remote(uint8_t drive_number, uint16_t* attributes) const
{
    int index = 0;
    const drive_config* drive = mapped_drive(drive_number, &index);
    if (!drive)
        return false;
    if (attributes)
        *attributes = drive->remote ? attribute_remote : attribute_local;
    return true;
}

bool virtual_pc::drive_is_removable(uint8_t drive_number, uint8_t* fixed) const
{
    int index = 0;
    const drive_config* drive = mapped_drive(drive_number, &index);
    if (!drive)
        return false;
    if (fixed)
        *fixed = removable(*drive, index) ? 0 : 1;
    return true;
}

bool virtual_pc::device_params(uint8_t drive_number, uint8_t* block) const
{
    int index = 0;
    const drive_config* drive = mapped_drive(drive_number, &index);
    if (!drive || !block)
        return false;

    const bool is_removable = removable(*drive, index);
    uint8_t device = is_removable ? device_1440k : device_fixed;
    if (drive->device_type)
        device = *drive->device_type;
    else if (is_removable && index < 2 && index < static_cast<int>(machine_.diskettes.size()))
        device = device_for_drive_type(unit_drive_type(machine_.diskettes[index]));

    // Byte 0 (special functions) is the caller's; the rest is the device and its standard
    // medium: attributes, cylinders, media type and the BIOS parameter block from byte 7.
    std::memset(block + 1, 0, 63);
    block[1] = device;
    const bool change_line =
        device == device_1200k || device == device_720k || device == device_1440k;
    put_word(block + 2, static_cast<uint16_t>((is_removable ? 0 : 1) | (change_line ? 2 : 0)));
    const auto* g = std::find_if(std::begin(geometries), std::end(geometries),
                                 [device](const geometry& x) { return x.device == device; });
    uint8_t* bpb = block + 7;
    put_word(bpb + 0, sector_size);
    if (g == std::end(geometries))
        return true;
    const uint32_t sectors = uint32_t{g->cylinders} * g->heads * g->sectors_per_track;
    put_word(block + 4, g->cylinders);
    bpb[2] = g->sectors_per_cluster;
    put_word(bpb + 3, 1);   // reserved sectors
    bpb[5] = 2;             // FATs
    put_word(bpb + 6, g->root_entries);
    put_word(bpb + 8, sectors <= 0xFFFF ? static_cast<uint16_t>(sectors) : 0);
    bpb[10] = g->media_byte;
    put_word(bpb + 11, g->sectors_per_fat);
    put_word(bpb + 13, g->sectors_per_track);
    put_word(bpb + 15, g->heads);
    if (sectors > 0xFFFF) {
        put_word(bpb + 21, static_cast<uint16_t>(sectors));
        put_word(bpb + 23, static_cast<uint16_t>(sectors >> 16));
    }
    return true;
}

uint16_t virtual_pc::absolute_read(uint8_t drive_index, uint8_t* buffer, uint16_t first_sector,
                                   uint16_t count)
{
    if (drive_index >= drive_letters || !buffer)
        return read_not_ready;
    const char letter = letter_of(drive_index);
    drive_index = static_cast<uint8_t>(physical_drive(drive_index));
    if (!drives_[drive_index].sectors)
        return read_not_ready;
    const uint16_t result = drives_[drive_index].sectors->read(first_sector, count, buffer);
    if (result == 0 && first_sector == 0 && count > 0) {
        sector_zero read;
        read.drive = letter;
        const auto& config = machine_.drives[drive_index];
        if (config && config->image)
            read.image = config->image->string();
        std::memcpy(read.bytes.data(), buffer, read.bytes.size());
        record_.boot_read = std::move(read);
    }
    return result;
}

}  // namespace vpc
