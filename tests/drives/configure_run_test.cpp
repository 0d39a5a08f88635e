// Whole runs through the diskette configuration stage, by key script.
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "drives/drive_table.h"
#include "host/common/cp437.h"
#include "host/vpc/run.h"
#include "tests/support/scenario.h"

namespace {

using test::run_outcome;

// Up to the explicit configuration question, every proposal taken.
constexpr const char* up_to_drives = " <Enter><Enter>Y";
// From the boot sector offer to the end: keep it, root directory, two keys.
constexpr const char* after_drives = "N<Enter>  ";
// Y to the explicit configuration, a key after the column explanation.
constexpr const char* explicit_config = "Y ";

drive_entry found(char letter, uint8_t unit, uint8_t type)
{
    return {static_cast<uint8_t>(letter), unit, 0x3F0, type, 3, 0, unit};
}

std::string hex(const std::string& bytes)
{
    std::string s;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", static_cast<uint8_t>(bytes[i]));
        s += two;
        if (i % 8 == 7)
            s += ' ';
    }
    return s;
}

// The class byte and the table as the configuration block holds them.
std::string block(uint8_t class_byte, const std::vector<drive_entry>& entries)
{
    std::array<drive_entry, drive_table_entries> table;
    std::memset(table.data(), 0xFF, sizeof table);
    std::copy(entries.begin(), entries.end(), table.begin());
    return hex(std::string(1, static_cast<char>(class_byte)) +
               std::string(reinterpret_cast<const char*>(table.data()), sizeof table));
}

vpc::drive_config folder_drive(const std::filesystem::path& folder, bool removable,
                               bool remote = false)
{
    vpc::drive_config d;
    d.folder = folder;
    d.removable = removable;
    d.remote = remote;
    return d;
}

class configure_run : public ::testing::Test {
protected:
    configure_run() { source_.write("DISKMILL.COM", test::sample_image()); }

    vpc::machine_config machine(std::string_view name) const
    {
        vpc::machine_config m = test::builtin_machine(name);
        m.drives[0] = folder_drive(source_.path(), true);
        m.drives[2] = folder_drive(dest_.path(), false);
        m.current_drive = 'C';
        return m;
    }

    // The class byte and the 64 table bytes that the installed copy carries, in hex.
    std::string installed_block(const vpc::machine_config& m, const std::string& drive_keys,
                                run_outcome* outcome = nullptr) const
    {
        const run_outcome run = test::run_scripted(m, std::string(up_to_drives) + drive_keys + after_drives);
        if (outcome)
            *outcome = run;
        EXPECT_EQ(run.exit_code, 0) << drive_keys;
        const std::string image = test::read_file(dest_.path() / "DISKMILL.COM");
        const std::string marker("DISK$INSTALL", 13);
        const auto at = image.find(marker);
        if (at == std::string::npos || at + marker.size() + 65 > image.size()) {
            ADD_FAILURE() << "no configuration block in the installed copy";
            return {};
        }
        return hex(image.substr(at + marker.size(), 65));
    }

    test::temp_dir source_;
    test::temp_dir dest_;
};

struct machine_case {
    const char* name;
    uint8_t class_byte;
    std::vector<drive_entry> table;
    std::vector<std::string> rows;   // the table rows as shown, from column 5
};

TEST_F(configure_run, built_in_machines_propose_their_drives)
{
    const machine_case cases[] = {
        {"xt", 0x00, {found('A', 0, 1), found('B', 1, 1)},
         {"│ 1.  │   A:  │   0  │  3f0 │   6 msec. │  --  │ 360K 5.25\" │",
          "│ 2.  │   B:  │   1  │  3f0 │   6 msec. │  --  │ 360K 5.25\" │"}},
        {"at", 0xFF, {found('A', 0, 4), found('B', 1, 2)},
         {"│ 1.  │   A:  │   0  │  3f0 │   6 msec. │  --  │ 1.44M 3.5\" │",
          "│ 2.  │   B:  │   1  │  3f0 │   6 msec. │  --  │ 1.2M 5.25\" │"}},
        {"ps2-30", 0x00, {found('A', 0, 3)},
         {"│ 1.  │   A:  │   0  │  3f0 │   6 msec. │  --  │ 720K 3.5\"  │"}},
        {"ps2-80", 0xFF, {found('A', 0, 4)},
         {"│ 1.  │   A:  │   0  │  3f0 │   6 msec. │  --  │ 1.44M 3.5\" │"}},
    };
    for (const machine_case& c : cases) {
        const vpc::machine_config m = machine(c.name);
        EXPECT_EQ(installed_block(m, std::string(explicit_config) + "N"), block(c.class_byte, c.table))
            << c.name;

        // The keys end at the changes question: the screen shows the proposal.
        const run_outcome shown = test::run_scripted(m, std::string(up_to_drives) + explicit_config);
        EXPECT_EQ(shown.exit_code, exit_keys_ran_out) << c.name;
        EXPECT_EQ(shown.screen.text(0), std::string(25, ' ') + "DISKETTE CONFIGURATION") << c.name;
        EXPECT_EQ(shown.screen.attr(0, 25), 11) << c.name;
        EXPECT_EQ(shown.screen.text(2), "The following diskette drives are present on your computer:") << c.name;
        for (int i = 0; i < drive_table_entries; ++i) {
            const std::string expected =
                i < static_cast<int>(c.rows.size())
                    ? c.rows[i]
                    : "│ " + std::to_string(i + 1) + ".  │       │      │      │           │      │            │";
            EXPECT_EQ(cp437::to_utf8(shown.screen.row(7 + i).substr(5, 61)), expected) << c.name << " row " << i;
        }
        EXPECT_EQ(shown.screen.text(19), "     Are there any changes? (Y or N)") << c.name;
        EXPECT_EQ(shown.screen.attr(19, 5), 15) << c.name;
    }
}

TEST_F(configure_run, declining_leaves_the_table_empty_and_the_class_as_confirmed)
{
    EXPECT_EQ(installed_block(machine("at"), "N"), block(0x01, {}));
    EXPECT_EQ(installed_block(machine("xt"), "N"), block(0x00, {}));
}

TEST_F(configure_run, detection_beyond_the_bios_drives)
{
    // One BIOS drive; units 1 to 3 answer through the media probe, the disk-type service and
    // DOS. C: is the hard disk, D: and F: are local removable drives, E: is on the network.
    test::temp_dir other;
    vpc::machine_config m = machine("at");
    m.equipment_diskettes = 1;
    m.lastdrive = 'F';
    m.diskettes = {{4, {}, {}}, {{}, {3, 1}, {}}, {{}, {}, 2}, {{}, {}, 3}};
    m.drives[3] = folder_drive(other.path(), true);
    m.drives[4] = folder_drive(other.path(), true, true);
    m.drives[5] = folder_drive(other.path(), true);

    // Unit 3 is asked of DOS as D:, a removable drive, but no extra letter is left for it.
    EXPECT_EQ(installed_block(m, std::string(explicit_config) + "N"),
              block(0xFF, {found('A', 0, 4), found('D', 1, 3), found('F', 2, 2)}));
}

TEST_F(configure_run, edits_through_the_review_loop)
{
    // Entry 1 becomes 360K; entry 2 is emptied; entry 6 is filled on a secondary CompatiCard
    // adapter at 370 with 12 ms. No 1.2M or 1.44M drive is left, so the class stays AT.
    const std::string keys = std::string(explicit_config) +
                             "Y1" "1<Enter><Enter><Enter><Enter>"
                             "Y2" "0"
                             "Y6" "3f1s<Enter>y12<Enter>"
                             "N";
    run_outcome run;
    EXPECT_EQ(installed_block(machine("at"), keys, &run),
              block(0x01, {found('A', 0, 1), {0xFF, 0xFF, 0x3F0, 0xFF, 3, 0, 1},
                           {0xFF, 0xFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF},
                           {0xFF, 0xFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF},
                           {0xFF, 0xFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF},
                           {'F', 1, 0x370, 3, 6, compaticard_flag, 0xFF}}));
    EXPECT_EQ(run.beeps, 0u);
}

TEST_F(configure_run, number_prompt_refuses_keys_and_enter_only_repeats)
{
    const std::string keys = std::string(explicit_config) + "Y0<Enter>9a<Esc><Break><Enter>8";
    const run_outcome run = test::run_scripted(machine("at"), std::string(up_to_drives) + keys);
    EXPECT_EQ(run.exit_code, exit_keys_ran_out);
    EXPECT_EQ(run.beeps, 5u);
    EXPECT_EQ(run.screen.text(19), "For drive number 8: What type of drive?");
    EXPECT_EQ(run.screen.attr(19, 0), 11);
}

TEST_F(configure_run, break_in_the_port_line_ends_the_run)
{
    const std::string keys = std::string(explicit_config) + "Y1<Enter><Enter><Enter>s3e<Break>";
    const run_outcome run = test::run_scripted(machine("at"), std::string(up_to_drives) + keys);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.screen.shows("Secondary adapter port? (Hex # or ENTER for 370) 3e^C"));
    EXPECT_FALSE(std::filesystem::exists(dest_.path() / "DISKMILL.COM"));
}

}  // namespace
