// DOS drives: current drive, logical drive count, IOCTL answers and absolute sector reads.
#include <array>
#include <ostream>
#include <string>

#include "tests/vpc/fixture.h"

namespace {

using test::queued_keys;

class drives : public ::testing::Test {
protected:
    test::temp_dir folder;
    queued_keys front;
    vpc::machine_config machine = test::bare_machine();

    void map(char letter, vpc::drive_config drive = {})
    {
        if (!drive.folder && !drive.image)
            drive.folder = folder.path();
        machine.drives[letter - 'A'] = drive;
    }
};

TEST_F(drives, current_drive_and_selection_follow_the_mapped_drives)
{
    map('A');
    map('C');
    machine.current_drive = 'c';
    vpc::virtual_pc pc(machine, front);
    EXPECT_EQ(pc.current_drive(), 2);
    EXPECT_EQ(pc.select_drive(0), 5);
    EXPECT_EQ(pc.current_drive(), 0);
    EXPECT_EQ(pc.select_drive(1), 5);   // B: is not mapped
    EXPECT_EQ(pc.current_drive(), 0);
    EXPECT_EQ(pc.select_drive(30), 5);
    EXPECT_EQ(pc.current_drive(), 0);
}

TEST_F(drives, an_unmapped_current_drive_gives_way_to_the_first_mapped_one)
{
    map('D');
    machine.current_drive = 'C';
    vpc::virtual_pc pc(machine, front);
    EXPECT_EQ(pc.current_drive(), 3);
}

TEST_F(drives, logical_drives_cover_lastdrive_and_every_mapped_drive)
{
    struct count_case {
        char lastdrive;
        char highest_mapped;
        int count;
    };
    for (const auto& c : std::array<count_case, 4>{{{'E', 'C', 5}, {'B', 'A', 5},
                                                    {'H', 'C', 8}, {'E', 'Z', 26}}}) {
        machine = test::bare_machine();
        machine.lastdrive = c.lastdrive;
        map(c.highest_mapped);
        vpc::virtual_pc pc(machine, front);
        EXPECT_EQ(pc.logical_drives(), c.count) << c.lastdrive << c.highest_mapped;
    }
}

TEST_F(drives, ioctl_answers_for_mapped_drives_only)
{
    map('A');
    vpc::drive_config network;
    network.folder = folder.path();
    network.remote = true;
    map('D', network);
    vpc::drive_config stick;
    stick.folder = folder.path();
    stick.removable = true;
    map('E', stick);
    machine.current_drive = 'D';
    vpc::virtual_pc pc(machine, front);

    uint16_t attributes = 0;
    uint8_t fixed = 9;
    EXPECT_TRUE(pc.drive_is_remote(1, &attributes));
    EXPECT_EQ(attributes & 0x1000, 0);
    EXPECT_TRUE(pc.drive_is_remote(4, &attributes));
    EXPECT_NE(attributes & 0x1000, 0);
    EXPECT_TRUE(pc.drive_is_remote(0, &attributes));   // the current drive, D:
    EXPECT_NE(attributes & 0x1000, 0);

    EXPECT_TRUE(pc.drive_is_removable(1, &fixed));
    EXPECT_EQ(fixed, 0);
    EXPECT_TRUE(pc.drive_is_removable(4, &fixed));
    EXPECT_EQ(fixed, 1);
    EXPECT_TRUE(pc.drive_is_removable(5, &fixed));
    EXPECT_EQ(fixed, 0);

    uint8_t block[64] = {};
    for (const uint8_t unmapped : {2, 3, 6, 27}) {
        EXPECT_FALSE(pc.drive_is_remote(unmapped, &attributes)) << int(unmapped);
        EXPECT_FALSE(pc.drive_is_removable(unmapped, &fixed)) << int(unmapped);
        EXPECT_FALSE(pc.device_params(unmapped, block)) << int(unmapped);
    }
}

struct device_case {
    const char* name;
    char letter;
    std::vector<vpc::diskette_unit> diskettes;
    std::optional<bool> removable;
    std::optional<uint8_t> device_type;
    uint8_t expected;
};

void PrintTo(const device_case& c, std::ostream* out) { *out << c.name; }

class device_types : public drives, public ::testing::WithParamInterface<device_case> {};

TEST_P(device_types, come_from_the_drive_or_its_diskette_unit)
{
    const auto& c = GetParam();
    machine.diskettes = c.diskettes;
    vpc::drive_config drive;
    drive.folder = folder.path();
    drive.removable = c.removable;
    drive.device_type = c.device_type;
    map(c.letter, drive);
    vpc::virtual_pc pc(machine, front);
    uint8_t block[64] = {};
    ASSERT_TRUE(pc.device_params(c.letter - 'A' + 1, block));
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], c.expected);
    const bool removable = c.removable.value_or(c.letter < 'C');
    EXPECT_EQ(block[2] & 1, removable ? 0 : 1);
}

const vpc::diskette_unit params_1440k{4, {}, std::nullopt};
const vpc::diskette_unit media_1200k{std::nullopt, {1, 2}, std::nullopt};
const vpc::diskette_unit bare_unit{};

INSTANTIATE_TEST_SUITE_P(table, device_types, ::testing::Values(
    device_case{"a_from_drive_params", 'A', {params_1440k}, {}, {}, 7},
    device_case{"b_from_largest_medium", 'B', {params_1440k, media_1200k}, {}, {}, 1},
    device_case{"a_unit_without_answers_is_360k", 'A', {bare_unit}, {}, {}, 0},
    device_case{"a_720k", 'A', {{3, {}, {}}}, {}, {}, 2},
    device_case{"a_8_inch", 'A', {{5, {}, {}}}, {}, {}, 3},
    device_case{"a_media_720k_and_360k", 'A', {{{}, {1, 3}, {}}}, {}, {}, 2},
    device_case{"given_type_wins", 'A', {params_1440k}, {}, 2, 2},
    device_case{"fixed_c", 'C', {}, {}, {}, 5},
    device_case{"removable_d", 'D', {}, true, {}, 7},
    device_case{"fixed_a", 'A', {params_1440k}, false, {}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

class sector_reads : public drives {
protected:
    std::string image;

    void SetUp() override
    {
        for (int sector = 0; sector < 3; ++sector)
            image += std::string(512, static_cast<char>('a' + sector));
        vpc::drive_config drive;
        drive.image = folder.write("disk.img", image);
        map('B', drive);
        map('C');   // a folder, no image
    }
};

TEST_F(sector_reads, give_the_sectors_of_the_image)
{
    vpc::virtual_pc pc(machine, front);
    std::string buffer(1024, '\0');
    EXPECT_EQ(pc.absolute_read(1, reinterpret_cast<uint8_t*>(buffer.data()), 1, 2), 0);
    EXPECT_EQ(buffer, image.substr(512, 1024));
    EXPECT_EQ(pc.absolute_read(1, reinterpret_cast<uint8_t*>(buffer.data()), 0, 1), 0);
    EXPECT_EQ(buffer.substr(0, 512), image.substr(0, 512));
}

TEST_F(sector_reads, fail_without_touching_the_buffer)
{
    vpc::virtual_pc pc(machine, front);
    struct failing {
        uint8_t drive;
        uint16_t first, count;
    };
    for (const auto& c : {failing{1, 2, 2}, failing{1, 3, 1}, failing{1, 0xFFFF, 1},
                          failing{2, 0, 1}, failing{0, 0, 1}, failing{40, 0, 1}}) {
        std::string buffer(1024, 'Z');
        EXPECT_NE(pc.absolute_read(c.drive, reinterpret_cast<uint8_t*>(buffer.data()), c.first,
                                   c.count), 0)
            << int(c.drive) << " " << c.first;
        EXPECT_EQ(buffer, std::string(1024, 'Z'));
    }
}

TEST_F(sector_reads, a_short_last_sector_is_past_the_end)
{
    folder.write("disk.img", image + std::string(100, 'x'));
    vpc::virtual_pc pc(machine, front);
    std::string buffer(512, 'Z');
    EXPECT_NE(pc.absolute_read(1, reinterpret_cast<uint8_t*>(buffer.data()), 3, 1), 0);
    EXPECT_EQ(buffer, std::string(512, 'Z'));
}


// B: on a machine with one diskette drive: the same drive under a second letter, unless B: is
// mapped itself or the machine has another number of diskette drives.
struct phantom_case {
    const char* name;
    int diskettes;     // the equipment list's count
    bool map_b;        // B: mapped to a folder of its own
    bool phantom;      // B: reaches A:
};

void PrintTo(const phantom_case& c, std::ostream* out) { *out << c.name; }

class phantom_b : public drives, public ::testing::WithParamInterface<phantom_case> {};

TEST_P(phantom_b, is_drive_a_under_a_second_letter)
{
    const phantom_case& c = GetParam();
    test::temp_dir b_folder;
    vpc::drive_config a = test::folder_drive(folder.path());
    a.image = folder.write("a.img", std::string(512, 'A') + std::string(512, 'a'));
    a.device_type = 2;
    map('A', a);
    if (c.map_b)
        map('B', test::folder_drive(b_folder.path()));
    map('C');
    machine.equipment_diskettes = static_cast<uint8_t>(c.diskettes);
    folder.write("ON_A.TXT", "from A");
    vpc::virtual_pc pc(machine, front);

    pc.select_drive(1);
    EXPECT_EQ(pc.current_drive(), c.phantom || c.map_b ? 1 : 2);

    const int16_t handle = pc.open_read("B:\\ON_A.TXT");
    EXPECT_EQ(handle >= 0, c.phantom);
    const int16_t created = pc.create("B:NEW.TXT");
    EXPECT_EQ(created >= 0, c.phantom || c.map_b);
    if (created >= 0)
        pc.close(created);
    EXPECT_EQ(std::filesystem::exists(folder.path() / "NEW.TXT"), c.phantom);

    uint8_t block[64] = {};
    EXPECT_EQ(pc.device_params(2, block), c.phantom || c.map_b);
    if (c.phantom) {
        EXPECT_EQ(block[1], 2);
    }
    uint8_t fixed = 9;
    EXPECT_EQ(pc.drive_is_removable(2, &fixed), c.phantom || c.map_b);

    std::string sector(512, '\0');
    const uint16_t read = pc.absolute_read(1, reinterpret_cast<uint8_t*>(sector.data()), 1, 1);
    EXPECT_EQ(read == 0, c.phantom);
    if (c.phantom) {
        EXPECT_EQ(sector, std::string(512, 'a'));
    }
}

INSTANTIATE_TEST_SUITE_P(table, phantom_b, ::testing::Values(
    phantom_case{"one_diskette_drive", 1, false, true},
    phantom_case{"two_diskette_drives", 2, false, false},
    phantom_case{"no_diskette_drive", 0, false, false},
    phantom_case{"b_mapped_itself", 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(drives, a_phantom_b_shares_the_free_space_of_a)
{
    vpc::drive_config a = test::folder_drive(folder.path());
    a.free_bytes = 10;
    map('A', a);
    machine.equipment_diskettes = 1;
    vpc::virtual_pc pc(machine, front);
    const int16_t on_b = pc.create("B:ONE");
    const uint8_t bytes[8] = {};
    EXPECT_EQ(pc.write(on_b, bytes, 8), 8);
    pc.close(on_b);
    const int16_t on_a = pc.create("A:TWO");
    EXPECT_EQ(pc.write(on_a, bytes, 8), 2);
    pc.close(on_a);
}

}  // namespace
