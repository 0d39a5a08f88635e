#include <gtest/gtest.h>

#include <string>

#include "image/image.h"

namespace {

const std::string marker("DISK$INSTALL", 13);

struct signature_case {
    const char* what;
    std::string bytes;
    uint16_t length;   // searched length
    int found;         // position, or -1
};

TEST(find_signature, finds_only_whole_exact_markers_within_the_length)
{
    const std::string filler = "abc";
    const signature_case cases[] = {
        {"at position 0", marker + filler, 16, 0},
        {"last byte at the end of the length", filler + marker, 16, 3},
        {"cut off by the length", filler + marker + filler, 15, -1},
        {"followed by another byte than NUL", "DISK$INSTALLX" + filler, 16, -1},
        {"lower case", std::string("disk$install", 13) + filler, 16, -1},
        {"first of two", filler + marker + marker, 29, 3},
        {"empty search", marker, 0, -1},
        {"length shorter than the pattern", marker, 12, -1},
    };
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        auto* buffer = reinterpret_cast<uint8_t*>(bytes.data());
        const uint8_t* found = find_signature(buffer, c.length, config_marker, sizeof config_marker);
        EXPECT_EQ(found ? found - buffer : -1, c.found) << c.what;
    }
}

}  // namespace
