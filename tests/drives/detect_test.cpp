#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "drives/detect.h"
#include "host/vpc/run.h"
#include "tests/support/program_pc.h"

namespace {

using table = std::array<drive_entry, drive_table_entries>;

table empty_table()
{
    table t;
    std::memset(t.data(), 0xFF, sizeof t);
    return t;
}

// The entry detection writes for a unit.
drive_entry found(char letter, uint8_t unit, uint8_t type)
{
    return {static_cast<uint8_t>(letter), unit, 0x3F0, type, 3, 0, unit};
}

// Machine descriptions, built up in the cases below.
vpc::diskette_unit params(uint8_t type) { return {type, {}, {}}; }
vpc::diskette_unit media(std::vector<uint8_t> accepted) { return {{}, std::move(accepted), {}}; }
vpc::diskette_unit disk_type(uint8_t answer) { return {{}, {}, answer}; }
vpc::diskette_unit silent() { return {}; }

vpc::drive_config dos_drive(bool removable, bool remote = false)
{
    vpc::drive_config d;
    d.folder = std::filesystem::temp_directory_path();
    d.removable = removable;
    d.remote = remote;
    return d;
}

vpc::drive_config diskette_device(uint8_t device_type)
{
    vpc::drive_config d = dos_drive(true);
    d.device_type = device_type;
    return d;
}

struct machine {
    vpc::machine_config config;

    machine& units(std::vector<vpc::diskette_unit> u) { config.diskettes = std::move(u); return *this; }
    machine& equipment(uint8_t count) { config.equipment_diskettes = count; return *this; }
    machine& dos(uint8_t major, uint8_t minor) { config.dos_major = major; config.dos_minor = minor; return *this; }
    machine& drive(char letter, vpc::drive_config d) { config.drives[letter - 'A'] = std::move(d); return *this; }
    machine& lastdrive(char letter) { config.lastdrive = letter; return *this; }
};

table detect_on(const vpc::machine_config& config, table start = empty_table())
{
    test::program_pc pc(config);
    EXPECT_EQ(pc.run([&] { detect_drives(start.data()); }), vpc::exit_returned);
    return start;
}

std::string describe(const table& t)
{
    std::string s;
    char byte[4];
    for (const drive_entry& e : t) {
        const auto* p = reinterpret_cast<const uint8_t*>(&e);
        for (int i = 0; i < 8; ++i) {
            std::snprintf(byte, sizeof byte, "%02x", p[i]);
            s += byte;
        }
        s += ' ';
    }
    return s;
}

struct detect_case {
    const char* what;
    vpc::machine_config machine;
    std::vector<drive_entry> expected;   // entries 0 on; the rest stay 0xFF
};

TEST(detect_drives, proposes_the_table_the_machine_answers)
{
    // A fixed C: and removable D: and E: beyond the BIOS drives, as on an AT with an
    // external drive box.
    const auto with_extra_drives = [](machine m) {
        return m.drive('C', dos_drive(false)).drive('D', dos_drive(true)).drive('E', dos_drive(true));
    };

    const detect_case cases[] = {
        {"drive parameters answer for both BIOS drives",
         machine().units({params(4), params(2)}).config,
         {found('A', 0, 4), found('B', 1, 2)}},
        {"only the low four bits of a drive parameter type count; 6 is stored as it is",
         machine().units({params(0x14), params(6)}).config,
         {found('A', 0, 4), found('B', 1, 6)}},
        {"every probe of unit 0 fails: the BIOS drives keep their 360K defaults",
         machine().equipment(2).config,
         {found('A', 0, 1), found('B', 1, 1)}},
        {"the largest medium the set-media-type service accepts names the drive",
         machine().units({media({1, 3, 2}), media({3, 1}), media({1}), media({4, 3})}).config,
         {found('A', 0, 2), found('B', 1, 3), found('C', 2, 1), found('D', 3, 4)}},
        {"disk type 1 and 2 answer; 3 goes on to DOS",
         machine().units({disk_type(1), disk_type(2), disk_type(3)}).equipment(3)
             .drive('C', diskette_device(2)).config,
         {found('A', 0, 1), found('B', 1, 2), found('C', 2, 3)}},
        {"DOS device types: 1.44M, 8-inch single and double density",
         machine().units({silent(), silent(), silent()}).equipment(4)
             .drive('A', diskette_device(7)).drive('B', diskette_device(3))
             .drive('C', diskette_device(4)).config,
         {found('A', 0, 4), found('B', 1, 5), found('C', 2, 5), found('D', 3, 1)}},
        {"a DOS fixed disk is no diskette",
         machine().units({params(4)}).equipment(2).drive('B', diskette_device(5)).config,
         {found('A', 0, 4), found('B', 1, 1)}},
        {"a DOS device type beyond the known ones counts as no drive",
         machine().units({params(3)}).equipment(2).drive('B', diskette_device(12)).config,
         {found('A', 0, 3), found('B', 1, 1)}},
        {"a BIOS drive after the first absent unit keeps its default",
         machine().units({params(4), silent(), params(2)}).equipment(3).config,
         {found('A', 0, 4), found('B', 1, 1), found('C', 2, 1)}},
        {"units beyond the BIOS count take local removable letters from C: on",
         with_extra_drives(machine().units({params(4), params(3), params(2)}).equipment(1)).config,
         {found('A', 0, 4), found('D', 1, 3), found('E', 2, 2)}},
        {"extra letters run out: that entry becomes all 0xFF",
         machine().units({params(4), params(3), params(2)}).equipment(1)
             .drive('C', dos_drive(false)).drive('D', dos_drive(true)).config,
         {found('A', 0, 4), found('D', 1, 3)}},
        {"no extra letters at all",
         machine().units({params(4), params(3)}).equipment(1).drive('C', dos_drive(false)).config,
         {found('A', 0, 4)}},
        {"DOS before 3.10 lists C: on without asking",
         with_extra_drives(machine().units({params(4), params(3), params(2), params(1)})
                               .equipment(1).dos(3, 0)).config,
         {found('A', 0, 4), found('C', 1, 3), found('D', 2, 2), found('E', 3, 1)}},
        {"network drives and drives that do not answer are skipped",
         machine().units({params(4), params(3), params(2)}).equipment(1)
             .drive('C', dos_drive(true, true)).drive('E', dos_drive(true)).config,
         {found('A', 0, 4), found('E', 1, 3)}},
    };
    for (const detect_case& c : cases) {
        table expected = empty_table();
        std::copy(c.expected.begin(), c.expected.end(), expected.begin());
        EXPECT_EQ(describe(detect_on(c.machine)), describe(expected)) << c.what;
    }
}

TEST(detect_drives, a_table_already_filled_comes_back_unchanged)
{
    table start = empty_table();
    start[0] = {'X', 1, 0x370, 3, 5, compaticard_flag, 0xFF};
    const auto config = machine().units({params(4), params(2)}).config;
    EXPECT_EQ(describe(detect_on(config, start)), describe(start));
}

struct list_case {
    const char* what;
    vpc::machine_config machine;
    std::string letters;
};

TEST(list_extra_drives, lists_local_removable_drives_from_c)
{
    const auto c_fixed_d_e_removable = [](uint8_t major, uint8_t minor) {
        return machine().dos(major, minor).drive('C', dos_drive(false))
            .drive('D', dos_drive(true)).drive('E', dos_drive(true)).config;
    };
    machine every_letter = machine().lastdrive('Z');
    for (char l = 'C'; l <= 'Z'; ++l)
        every_letter.drive(l, dos_drive(true));

    const list_case cases[] = {
        {"DOS 3.30: the fixed C: is left out", c_fixed_d_e_removable(3, 30), "DE"},
        {"DOS 3.10 asks too", c_fixed_d_e_removable(3, 10), "DE"},
        {"DOS 3.00 lists every drive from C:", c_fixed_d_e_removable(3, 0), "CDE"},
        {"DOS 3.09 lists every drive from C:", c_fixed_d_e_removable(3, 9), "CDE"},
        {"DOS 4.00 asks, though its minor is below 10", c_fixed_d_e_removable(4, 0), "DE"},
        {"DOS 10.00 asks", c_fixed_d_e_removable(10, 0), "DE"},
        {"DOS 2.11 lists drives up to the last logical one", machine().dos(2, 11).lastdrive('G').config,
         "CDEFG"},
        {"a remote drive is left out",
         machine().drive('C', dos_drive(true, true)).drive('D', dos_drive(true)).config, "D"},
        {"every letter up to Z", every_letter.config, "CDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const list_case& c : cases) {
        test::program_pc pc(c.machine);
        extra_drives = {};
        extra_drives.count = 9;   // rebuilt from nothing
        pc.run(list_extra_drives);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(extra_drives.letters), extra_drives.count),
                  c.letters)
            << c.what;
    }
}

TEST(list_extra_drives, leaves_the_current_drive_as_it_was)
{
    auto config = machine().drive('C', dos_drive(false)).drive('D', dos_drive(true)).config;
    config.current_drive = 'D';
    test::program_pc pc(config);
    pc.run(list_extra_drives);
    EXPECT_EQ(pc.pc.current_drive(), 3);
}

}  // namespace
