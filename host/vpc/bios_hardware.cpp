// BIOS answers about the hardware: timer, equipment list, memory bytes and diskette services.
#include <algorithm>

#include "host/vpc/virtual_pc.h"
#include "pc/pc.h"

namespace vpc {

namespace {

constexpr int max_diskette_units = 4;

}  // namespace

uint16_t virtual_pc::tick_count() { return static_cast<uint16_t>(front_.read_ticks(*this)); }

// Bits 4-5 say the initial video mode is 80 x 25 colour; bit 0 and bits 6-7 tell the
// diskette drives.
uint16_t virtual_pc::equipment() const
{
    const int described =
        static_cast<int>(std::min<std::size_t>(machine_.diskettes.size(), max_diskette_units));
    const int diskettes =
        std::min<int>(machine_.equipment_diskettes.value_or(described), max_diskette_units);
    uint16_t word = 0x0020;
    if (diskettes > 0)
        word = static_cast<uint16_t>(word | 0x0001 | ((diskettes - 1) << 6));
    return word;
}

// The model byte, the BIOS data bytes the program knows of, and zero everywhere else.
uint8_t virtual_pc::read_far_byte(uint16_t segment, uint16_t offset) const
{
    const uint32_t address = ((uint32_t{segment} << 4) + offset) & 0xFFFFF;
    switch (address) {
    case 0xFFFFE:
        return machine_.model_byte;
    case 0x410:
        return static_cast<uint8_t>(equipment());
    case 0x411:
        return static_cast<uint8_t>(equipment() >> 8);
    case 0x471:
        return break_flag_;
    default:
        return 0;
    }
}

namespace {

const diskette_unit* described_unit(const machine_config& machine, uint8_t unit)
{
    if (unit >= max_diskette_units || unit >= machine.diskettes.size())
        return nullptr;
    return &machine.diskettes[unit];
}

// The drive type whose medium the set-media-type call names, or 0.
uint8_t medium_type(uint8_t highest_cylinder, uint8_t sectors)
{
    struct medium {
        uint8_t cylinder, sectors, type;
    };
    static constexpr medium media[] = {{79, 18, bios_drive_1440k},
                                       {79, 15, bios_drive_1200k},
                                       {79, 9, bios_drive_720k},
                                       {39, 9, bios_drive_360k}};
    for (const medium& m : media) {
        if (m.cylinder == highest_cylinder && m.sectors == sectors)
            return m.type;
    }
    return 0;
}

}  // namespace

bool virtual_pc::drive_params(uint8_t unit, uint8_t* drive_type) const
{
    const diskette_unit* described = described_unit(machine_, unit);
    if (!described || !described->drive_params)
        return false;
    if (drive_type)
        *drive_type = *described->drive_params;
    return true;
}

bool virtual_pc::set_media_type(uint8_t unit, uint8_t highest_cylinder, uint8_t sectors) const
{
    const diskette_unit* described = described_unit(machine_, unit);
    const uint8_t type = medium_type(highest_cylinder, sectors);
    return described && type != 0 &&
           std::find(described->media.begin(), described->media.end(), type) !=
               described->media.end();
}

bool virtual_pc::disk_type(uint8_t unit, uint8_t* type) const
{
    const diskette_unit* described = described_unit(machine_, unit);
    if (!described || !described->disk_type)
        return false;
    if (type)
        *type = *described->disk_type;
    return true;
}

}  // namespace vpc
