#include "host/machine/builtin_machines.h"

#include <vector>

#include "pc/pc.h"

namespace machines {

namespace {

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

struct builtin {
    builtin_machine_info info;
    uint8_t model_byte;
    uint8_t dos_major;
    uint8_t dos_minor;
    uint32_t free_memory;
    std::vector<vpc::diskette_unit> diskettes;
};

// The machines, in the order --help lists them.
const std::vector<builtin>& builtins()
{
    static const std::vector<builtin> machines = {
        {{"xt", "PC/XT, model byte 0xFE, DOS 3.30, two 360K drives (no drive-parameter services)"},
         0xFE, 3, 30, 560000, {drive_360k_xt, drive_360k_xt}},
        {{"at", "PC/AT, model byte 0xFC, DOS 6.22, a 1.44M A: and a 1.2M B: (the default)"},
         0xFC, 6, 22, 600000, {drive_144m, drive_12m}},
        {{"ps2-30", "PS/2 Model 30, model byte 0xFA, DOS 4.00, one 720K drive"},
         0xFA, 4, 0, 580000, {drive_720k}},
        {{"ps2-80", "PS/2 Model 80, model byte 0xF8, DOS 5.00, one 1.44M drive"},
         0xF8, 5, 0, 600000, {drive_144m}},
    };
    return machines;
}

const std::vector<builtin_machine_info>& infos()
{
    static const std::vector<builtin_machine_info> list = [] {
        std::vector<builtin_machine_info> names;
        for (const builtin& machine : builtins())
            names.push_back(machine.info);
        return names;
    }();
    return list;
}

}  // namespace

std::span<const builtin_machine_info> builtin_machines() { return infos(); }

std::optional<vpc::machine_config> builtin_machine(std::string_view name)
{
    for (const builtin& machine : builtins()) {
        if (machine.info.name != name)
            continue;
        vpc::machine_config config;
        config.name = std::string(name);
        config.model_byte = machine.model_byte;
        config.dos_major = machine.dos_major;
        config.dos_minor = machine.dos_minor;
        config.free_memory = machine.free_memory;
        config.diskettes = machine.diskettes;
        return config;
    }
    return std::nullopt;
}

}  // namespace machines
