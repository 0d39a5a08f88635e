#include "host/cli/builtin_machines.h"

#include <array>

#include "pc/pc.h"

namespace cli {

namespace {

constexpr std::array<builtin_machine_info, 4> infos = {{
    {"xt", "PC/XT, model byte 0xFE, DOS 3.30, two 360K drives (no drive-parameter services)"},
    {"at", "PC/AT, model byte 0xFC, DOS 6.22, a 1.44M A: and a 1.2M B: (the default)"},
    {"ps2-30", "PS/2 Model 30, model byte 0xFA, DOS 4.00, one 720K drive"},
    {"ps2-80", "PS/2 Model 80, model byte 0xF8, DOS 5.00, one 1.44M drive"},
}};

// Each drive reports its type and formats its own media and the lower one of its size; the
// disk-type service says "diskette with change line" (2).
constexpr uint8_t change_line_diskette = 2;
const vpc::diskette_unit drive_144m{bios_drive_1440k, {bios_drive_1440k, bios_drive_720k},
                                    change_line_diskette};
const vpc::diskette_unit drive_12m{bios_drive_1200k, {bios_drive_1200k, bios_drive_360k},
                                   change_line_diskette};
const vpc::diskette_unit drive_720k{bios_drive_720k, {bios_drive_720k}, change_line_diskette};
// An XT BIOS knows none of these services: the unit is there, every question fails.
const vpc::diskette_unit drive_360k_xt{std::nullopt, {}, std::nullopt};

vpc::machine_config machine(std::string_view name, uint8_t model, uint8_t dos_major,
                            uint8_t dos_minor, uint32_t free_memory,
                            std::vector<vpc::diskette_unit> diskettes)
{
    vpc::machine_config config;
    config.name = std::string(name);
    config.model_byte = model;
    config.dos_major = dos_major;
    config.dos_minor = dos_minor;
    config.free_memory = free_memory;
    config.diskettes = std::move(diskettes);
    return config;
}

}  // namespace

std::span<const builtin_machine_info> builtin_machines() { return infos; }

std::optional<vpc::machine_config> builtin_machine(std::string_view name)
{
    if (name == "xt")
        return machine(name, 0xFE, 3, 30, 560000, {drive_360k_xt, drive_360k_xt});
    if (name == "at")
        return machine(name, 0xFC, 6, 22, 600000, {drive_144m, drive_12m});
    if (name == "ps2-30")
        return machine(name, 0xFA, 4, 0, 580000, {drive_720k});
    if (name == "ps2-80")
        return machine(name, 0xF8, 5, 0, 600000, {drive_144m});
    return std::nullopt;
}

}  // namespace cli
