// DMPROBE.COM: what a DOS machine answers to the services the program probes, written to
// standard output as a machine file of the Linux build. Each drive's folder is named by its
// letter, beside the file. The tests run it in DOSBox to describe DOSBox's machine to the
// virtual PC.
#include <cstring>

#include "dos/run_state.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t drive_letters = 26;
constexpr uint8_t probed_units = 4;
constexpr uint8_t removable_fixed_answer = 1;

// Largest medium first, as the program's detection asks for them.
struct medium {
    uint8_t type;
    uint8_t highest_cylinder;
    uint8_t sectors;
};
constexpr medium media[] = {{4, 79, 18}, {2, 79, 15}, {3, 79, 9}, {1, 39, 9}};

void out(const char* text) { dos::write_handle(dos::handle_stdout, text); }

void out_number(uint16_t value)
{
    char digits[6];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    char text[7];
    int i = 0;
    while (n > 0)
        text[i++] = digits[--n];
    text[i] = '\0';
    out(text);
}

void out_hex_byte(uint8_t value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const char text[] = {'0', 'x', hex[value >> 4], hex[value & 0xF], '\0'};
    out(text);
}

void out_letter(uint8_t index)
{
    const char text[] = {static_cast<char>('A' + index), '\0'};
    out(text);
}

void out_bool(bool value) { out(value ? "true" : "false"); }

struct unit_answers {
    bool drive_params;
    uint8_t drive_type;
    uint8_t accepted[4];
    uint8_t accepted_count;
    bool disk_type;
    uint8_t disk_type_value;
    bool any() const { return drive_params || accepted_count || disk_type; }
};

unit_answers ask_unit(uint8_t unit)
{
    unit_answers a{};
    a.drive_params = bios_drive_params(unit, &a.drive_type);
    for (const medium& m : media) {
        if (bios_set_media_type(unit, m.highest_cylinder, m.sectors))
            a.accepted[a.accepted_count++] = m.type;
    }
    a.disk_type = bios_disk_type(unit, &a.disk_type_value);
    return a;
}

}  // namespace

void dos_main()
{
    const dos_version_info version = dos_version();
    const uint8_t current = get_current_drive();
    uint8_t logical = select_drive(current);
    if (logical > drive_letters)
        logical = drive_letters;
    const uint16_t equipment = bios_equipment();

    out("# What DMPROBE found on this machine.\r\n");
    out("model_byte = ");
    out_hex_byte(rom_model_byte());
    out("\r\ndos_version = \"");
    out_number(version.major);
    out(".");
    if (version.minor < 10)
        out("0");
    out_number(version.minor);
    out("\"\r\nlastdrive = \"");
    out_letter(static_cast<uint8_t>(logical > 0 ? logical - 1 : 0));
    out("\"\r\ncurrent_drive = \"");
    out_letter(current);
    out("\"\r\nequipment_diskettes = ");
    out_number((equipment & 1) ? static_cast<uint16_t>(((equipment >> 6) & 3) + 1) : 0);
    out("\r\n");

    for (uint8_t d = 0; d < drive_letters; ++d) {
        select_drive(d);
        const bool exists = get_current_drive() == d;
        select_drive(current);
        if (!exists)
            continue;
        const uint8_t number = static_cast<uint8_t>(d + 1);
        uint8_t fixed = 0;
        uint16_t attributes = 0;
        if (!dos_drive_is_removable(number, &fixed) || !dos_drive_is_remote(number, &attributes)) {
            // A machine file cannot describe a drive that answers no IOCTL query.
            out("\r\n# ");
            out_letter(d);
            out(": can be selected but answers no IOCTL query: left out\r\n");
            continue;
        }
        out("\r\n[drives.");
        out_letter(d);
        out("]\r\npath = \"");
        out_letter(d);
        out("\"\r\nremovable = ");
        out_bool(fixed != removable_fixed_answer);
        out("\r\nremote = ");
        out_bool((attributes & 0x1000) != 0);
        out("\r\n");
        uint8_t block[64] = {};
        if (dos_get_device_params(number, block)) {
            out("device_type = ");
            out_number(block[1]);
            out("\r\n");
        } else {
            out("# the device parameters query failed\r\n");
        }
    }

    unit_answers units[probed_units];
    uint8_t described = 0;
    for (uint8_t u = 0; u < probed_units; ++u) {
        units[u] = ask_unit(u);
        if (units[u].any())
            described = static_cast<uint8_t>(u + 1);
    }
    for (uint8_t u = 0; u < described; ++u) {
        out("\r\n[[diskettes]]   # unit ");
        out_number(u);
        out("\r\n");
        if (units[u].drive_params) {
            out("drive_params = ");
            out_number(units[u].drive_type);
            out("\r\n");
        }
        out("media = [");
        for (uint8_t i = 0; i < units[u].accepted_count; ++i) {
            if (i)
                out(", ");
            out_number(units[u].accepted[i]);
        }
        out("]\r\n");
        if (units[u].disk_type) {
            out("disk_type = ");
            out_number(units[u].disk_type_value);
            out("\r\n");
        }
    }
    dos_exit(exit_done);
}
