// BIOS hardware answers: ticks, equipment list, model byte, diskette services and memory.
#include "tests/vpc/fixture.h"

namespace {

using test::queued_keys;

vpc::diskette_unit unit(std::optional<uint8_t> params, std::vector<uint8_t> media,
                        std::optional<uint8_t> disk_type)
{
    return {params, std::move(media), disk_type};
}

TEST(ticks, are_the_low_16_bits_of_the_front_end_counter)
{
    queued_keys front;
    front.ticks = 0x1FFFF;
    vpc::virtual_pc pc(test::bare_machine(), front);
    EXPECT_EQ(pc.tick_count(), 0xFFFF);
    EXPECT_EQ(pc.tick_count(), 0x0000);
}

struct equipment_case {
    std::size_t described;
    std::optional<uint8_t> reported;
    bool any;
    int count;   // bits 6-7 plus one
};

TEST(equipment, reports_the_diskette_drives)
{
    const equipment_case cases[] = {
        {0, std::nullopt, false, 1}, {1, std::nullopt, true, 1}, {2, std::nullopt, true, 2},
        {6, std::nullopt, true, 4},  {1, 3, true, 3},            {2, 0, false, 1},
        {0, 4, true, 4},
    };
    for (const auto& c : cases) {
        queued_keys front;
        auto machine = test::bare_machine();
        machine.diskettes.resize(c.described);
        machine.equipment_diskettes = c.reported;
        vpc::virtual_pc pc(machine, front);
        const uint16_t word = pc.equipment();
        EXPECT_EQ((word & 1) != 0, c.any) << c.described;
        EXPECT_EQ(((word >> 6) & 3) + 1, c.count) << c.described;
    }
}

TEST(far_bytes, give_the_model_byte_at_f000_fffe)
{
    queued_keys front;
    auto machine = test::bare_machine();
    machine.model_byte = 0xF8;
    vpc::virtual_pc pc(machine, front);
    EXPECT_EQ(pc.read_far_byte(0xF000, 0xFFFE), 0xF8);
    EXPECT_EQ(pc.read_far_byte(0xFFFF, 0x000E), 0xF8);   // the same address
    EXPECT_EQ(pc.read_far_byte(0xF000, 0xFFFD), 0x00);
}

class diskettes : public ::testing::Test {
protected:
    queued_keys front;
    vpc::virtual_pc pc{[] {
        auto machine = test::bare_machine();
        machine.diskettes = {unit(4, {4, 3}, 2), unit(std::nullopt, {2, 1}, std::nullopt),
                             unit(std::nullopt, {}, 1)};
        return machine;
    }(), front};
};

TEST_F(diskettes, drive_params_and_disk_type_answer_when_described)
{
    uint8_t value = 0xEE;
    EXPECT_TRUE(pc.drive_params(0, &value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(pc.disk_type(0, &value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(pc.disk_type(2, &value));
    EXPECT_EQ(value, 1);

    value = 0xEE;
    EXPECT_FALSE(pc.drive_params(1, &value));
    EXPECT_FALSE(pc.disk_type(1, &value));
    EXPECT_FALSE(pc.drive_params(3, &value));   // not described
    EXPECT_FALSE(pc.disk_type(3, &value));
    EXPECT_FALSE(pc.drive_params(200, &value));
    EXPECT_EQ(value, 0xEE);
}

TEST_F(diskettes, set_media_type_accepts_the_listed_media_only)
{
    struct medium {
        uint8_t cylinder, sectors, unit;
        bool accepted;
    };
    const medium cases[] = {
        {79, 18, 0, true},  {79, 9, 0, true},   {79, 15, 0, false}, {39, 9, 0, false},
        {79, 15, 1, true},  {39, 9, 1, true},   {79, 18, 1, false}, {79, 9, 1, false},
        {79, 18, 2, false}, {79, 18, 3, false}, {80, 18, 0, false}, {39, 18, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc.set_media_type(c.unit, c.cylinder, c.sectors), c.accepted)
            << int(c.unit) << ": " << int(c.cylinder) << "/" << int(c.sectors);
    }
}

TEST(memory, blocks_are_given_while_they_fit)
{
    queued_keys front;
    auto machine = test::bare_machine();
    machine.free_memory = 40000;
    vpc::virtual_pc pc(machine, front);
    uint8_t* image = pc.allocate(32760);
    ASSERT_NE(image, nullptr);
    image[0] = image[32759] = 0xAA;   // the whole block is usable
    EXPECT_EQ(pc.allocate(7241), nullptr);
    uint8_t* rest = pc.allocate(7240);
    EXPECT_NE(rest, nullptr);
    EXPECT_NE(rest, image);
    EXPECT_EQ(pc.allocate(1), nullptr);
}

}  // namespace
