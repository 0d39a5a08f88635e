#include "drives/detect.h"

#include <cstring>

#include "pc/pc.h"

extra_drive_list extra_drives;

namespace {
// DOS 3.10 brought the removable-media query.
constexpr dos_version_info first_version_with_removable_query = {3, 10};
constexpr uint16_t remote_attribute = 0x1000;
constexpr uint8_t first_extra_drive = 2;   // C:
constexpr uint8_t drive_letter_count = 26;
constexpr uint8_t probed_units = 4;
constexpr uint8_t detected_step_rate = 3;

struct media_probe {
    uint8_t type;
    uint8_t sectors;
    uint8_t highest_cylinder;
};

// Largest medium first, so a drive is known by the best medium it can format.
constexpr media_probe media_probe_table[] = {
    {drive_type_1440k, 18, 79},
    {drive_type_1200k, 15, 79},
    {drive_type_720k, 9, 79},
    {drive_type_360k, 9, 39},
};

// DOS device type -> drive type code; fixed disks, tapes and other devices are no diskette.
constexpr uint8_t none = drive_type_unknown;
constexpr uint8_t device_type_map[12] = {
    drive_type_360k, drive_type_1200k, drive_type_720k, drive_type_8_inch, drive_type_8_inch,
    none,            none,             drive_type_1440k, none,             none,
    none,            none,
};

bool is_local_removable(uint8_t drive_number)
{
    uint16_t attributes = 0;
    if (!dos_drive_is_remote(drive_number, &attributes) || (attributes & remote_attribute))
        return false;
    uint8_t fixed = 0;
    return dos_drive_is_removable(drive_number, &fixed) && fixed == 0;
}

// Compares major, then minor, without building a byte-swapped word: on a 16-bit build the
// compiler would swap with an instruction the 386 lacks.
bool version_at_least(dos_version_info version, dos_version_info wanted)
{
    if (version.major != wanted.major)
        return version.major > wanted.major;
    return version.minor >= wanted.minor;
}

void fill_detected(drive_entry& entry, uint8_t letter, uint8_t unit, uint8_t type)
{
    entry.letter = letter;
    entry.unit = unit;
    entry.port = primary_port;
    entry.type = type;
    entry.step_rate = detected_step_rate;
    entry.flags = 0;
    entry.bios_unit = unit;
}
}  // namespace

void list_extra_drives()
{
    extra_drives.count = 0;
    const bool query_drives = version_at_least(dos_version(), first_version_with_removable_query);
    const uint8_t logical_drives = select_drive(get_current_drive());

    // A count beyond Z: names no drive that has a letter.
    const uint8_t last_drive = logical_drives < drive_letter_count ? logical_drives : drive_letter_count;
    for (uint8_t d = first_extra_drive; d < last_drive; ++d) {
        if (query_drives && !is_local_removable(static_cast<uint8_t>(d + 1)))
            continue;
        extra_drives.letters[extra_drives.count++] = static_cast<uint8_t>('A' + d);
    }
}

uint8_t probe_drive_type(uint8_t unit)
{
    uint8_t type = 0;
    if (bios_drive_params(unit, &type))
        return type & 0x0F;

    for (const media_probe& media : media_probe_table) {
        if (bios_set_media_type(unit, media.highest_cylinder, media.sectors))
            return media.type;
    }

    uint8_t disk_type = 0;
    if (bios_disk_type(unit, &disk_type) &&
        (disk_type == drive_type_360k || disk_type == drive_type_1200k))
        return disk_type;

    uint8_t block[64] = {};
    if (!dos_get_device_params(static_cast<uint8_t>(unit + 1), block))
        return 0;
    const uint8_t device_type = block[1];
    return device_type < sizeof device_type_map ? device_type_map[device_type] : 0;
}

void detect_drives(drive_entry* table)
{
    list_extra_drives();
    const uint16_t equipment = bios_equipment();
    if (table[0].letter != entry_empty)
        return;

    const uint8_t bios_drives = static_cast<uint8_t>(((equipment >> 6) & 3) + 1);
    for (uint8_t i = 0; i < bios_drives; ++i)
        fill_detected(table[i], static_cast<uint8_t>('A' + i), i, 1);

    for (uint8_t unit = 0; unit < probed_units; ++unit) {
        const uint8_t type = probe_drive_type(unit);
        if (type == drive_type_unknown)
            return;
        uint8_t letter = 0;
        if (unit < bios_drives) {
            letter = static_cast<uint8_t>('A' + unit);
        } else {
            const uint8_t j = static_cast<uint8_t>(unit - bios_drives);
            if (j >= extra_drives.count) {
                std::memset(&table[unit], entry_empty, sizeof table[unit]);
                return;
            }
            letter = extra_drives.letters[j];
        }
        fill_detected(table[unit], letter, unit, type);
    }
}
