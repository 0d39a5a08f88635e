#include <gtest/gtest.h>

#include "drives/entry_editor.h"

namespace {

struct hex_case {
    const char* text;
    uint16_t value;
};

TEST(parse_hex, reads_hex_numbers_and_refuses_everything_else)
{
    const hex_case cases[] = {
        {"3e0", 0x3E0}, {"3E0", 0x3E0}, {"  3e0", 0x3E0}, {"AbC", 0xABC}, {"0", 0},
        {"12345", 0x2345},   // only the last four digits count
        {"", 0xFFFF}, {"   ", 0xFFFF}, {"3e0 ", 0xFFFF}, {"xyz", 0xFFFF}, {"3g", 0xFFFF},
        {"-1", 0xFFFF}, {"+1", 0xFFFF}, {"\t3e0", 0xFFFF}, {"0x3e0", 0xFFFF},
    };
    for (const hex_case& c : cases)
        EXPECT_EQ(parse_hex(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
