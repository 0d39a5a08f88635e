// Both forms of the screen log read into the same records: a binary record written the way
// DMSETUP writes one turns into the very JSON line the virtual PC writes for the same screen.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "dos/screen_log_format.h"
#include "host/script/screen_log.h"
#include "host/scripted/scripted_front_end.h"
#include "tools/screen_log_reader.h"

namespace {

namespace format = screen_log_format;

// Every glyph and attribute byte somewhere on the screen, the cursor off the origin.
void paint(vpc::virtual_pc& pc)
{
    for (int i = 0; i < 2000; ++i) {
        pc.set_cursor(static_cast<uint8_t>(i / 80), static_cast<uint8_t>(i % 80));
        pc.write_cells(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13 + 5), 1);
    }
    pc.set_cursor(17, 42);
    pc.sound_bell();
    pc.sound_bell();
}

std::string binary_record(const vpc::virtual_pc& pc, uint8_t event, uint8_t code, const std::string& key)
{
    std::string out;
    out += static_cast<char>(event);
    out += static_cast<char>(code);
    out += static_cast<char>(pc.cursor_row());
    out += static_cast<char>(pc.cursor_column());
    out += static_cast<char>(pc.beeps());
    out += '\0';
    out += '\x34';   // deepest stack 0x1234
    out += '\x12';
    out += static_cast<char>(key.size());
    out += key;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            out += static_cast<char>(pc.at(row, column).ch);
            out += static_cast<char>(pc.at(row, column).attr);
        }
    }
    return out;
}

TEST(screen_log_reader, binary_records_give_the_json_lines_of_the_same_screens)
{
    script::scripted_front_end front({});
    vpc::virtual_pc pc(vpc::machine_config{}, front);
    paint(pc);
    std::ostringstream json_log;
    script::screen_log log(json_log);
    log.key(pc, "<Enter>");
    log.exit(pc, 3);

    std::string binary(format::magic, sizeof format::magic);
    binary += binary_record(pc, format::event_key, 0, "<Enter>");
    binary += binary_record(pc, format::event_exit, 3, "");
    std::istringstream binary_in(binary);
    const auto from_binary = screen_log::read_log(binary_in);
    std::istringstream json_in(json_log.str());
    const auto from_json = screen_log::read_log(json_in);

    ASSERT_EQ(from_binary.size(), 2u);
    ASSERT_EQ(from_json.size(), 2u);
    EXPECT_EQ(from_binary[0].deepest_stack, 0x1234);
    EXPECT_EQ(from_json[0].deepest_stack, -1);
    std::string converted;
    for (const auto& r : from_binary)
        converted += screen_log::json_line(r) + "\n";
    EXPECT_EQ(converted, json_log.str());
    // The JSON form read back gives the cells themselves; 0x00 shows as a space there.
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const uint8_t ch = pc.at(row, column).ch;
            EXPECT_EQ(from_json[1].glyphs[row][column], ch == 0 ? ' ' : ch);
            EXPECT_EQ(from_json[1].attrs[row][column], pc.at(row, column).attr);
        }
    }
}

struct broken_case {
    const char* name;
    std::string bytes;
    const char* message;
};

void PrintTo(const broken_case& c, std::ostream* out) { *out << c.name; }

class broken_logs : public testing::TestWithParam<broken_case> {};

TEST_P(broken_logs, are_refused_with_a_reason)
{
    std::istringstream in(GetParam().bytes);
    try {
        screen_log::read_log(in);
        FAIL() << "read without complaint";
    } catch (const screen_log::log_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

const std::string magic(format::magic, sizeof format::magic);

INSTANTIATE_TEST_SUITE_P(
    table, broken_logs,
    testing::Values(broken_case{"cut_off_record", magic + std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00", 9) + "ab",
                                "ends inside record 1"},
                    broken_case{"unknown_event", magic + std::string(9 + 4000, '\x07'), "unknown event"},
                    broken_case{"label_too_long", magic + std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x09", 9),
                                "label too long"},
                    broken_case{"not_json", "{\"event\":", "not a screen log line"},
                    broken_case{"short_screen", "{\"event\":\"key\",\"key\":\"a\",\"cursor\":[0,0],\"beeps\":0,"
                                                "\"rows\":[],\"attrs\":[]}",
                                "25 rows"}),
    [](const testing::TestParamInfo<broken_case>& info) { return std::string(info.param.name); });

}  // namespace
