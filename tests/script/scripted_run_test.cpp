// The scripted front end and the screen log, on a virtual PC driven directly.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "host/common/cp437.h"
#include "host/script/key_script.h"
#include "host/script/screen_log.h"
#include "host/scripted/scripted_front_end.h"
#include "host/vpc/run.h"

namespace {

using json = nlohmann::json;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> logged_keys(const std::string& log)
{
    std::vector<std::string> keys;
    for (const std::string& line : lines(log))
        keys.push_back(json::parse(line).at("key").get<std::string>());
    return keys;
}

TEST(scripted_front_end, delivers_one_key_per_wait_and_type_ahead_at_once)
{
    std::ostringstream log_text;
    script::screen_log log(log_text);
    script::scripted_front_end front(script::parse_key_script("a<Ahead>b<Ahead>cd"), &log);
    vpc::virtual_pc pc(vpc::machine_config{}, front);
    front.start(pc);
    EXPECT_TRUE(pc.keyboard_empty());

    EXPECT_EQ(pc.read_keystroke().ascii, 'a');
    // b followed a as soon as a was taken, and c followed b.
    EXPECT_FALSE(pc.keyboard_empty());
    EXPECT_EQ(pc.read_keystroke().ascii, 'b');
    EXPECT_FALSE(pc.keyboard_empty());
    EXPECT_EQ(pc.read_keystroke().ascii, 'c');
    // d is not typed ahead: it waits for the program to wait.
    EXPECT_TRUE(pc.keyboard_empty());
    EXPECT_FALSE(pc.key_waiting());
    EXPECT_EQ(front.keys_left(), 1u);
    EXPECT_EQ(pc.read_keystroke().ascii, 'd');
    EXPECT_EQ(logged_keys(log_text.str()), (std::vector<std::string>{"a", "b", "c", "d"}));

    try {
        pc.read_keystroke();
        FAIL() << "a keystroke after the script's end";
    } catch (const vpc::program_exit& exit) {
        EXPECT_EQ(exit.code, exit_keys_ran_out);
    }
}

TEST(scripted_front_end, types_leading_ahead_keys_before_the_run)
{
    script::scripted_front_end front(script::parse_key_script("<Ahead>x<Ahead><Esc>y"));
    vpc::virtual_pc pc(vpc::machine_config{}, front);
    front.start(pc);
    EXPECT_EQ(front.keys_left(), 1u);
    EXPECT_EQ(pc.read_keystroke().ascii, 'x');
    EXPECT_EQ(pc.read_keystroke().ascii, 0x1B);
    EXPECT_TRUE(pc.keyboard_empty());
}

TEST(scripted_front_end, advances_time_one_tick_a_read)
{
    script::scripted_front_end front({});
    vpc::virtual_pc pc(vpc::machine_config{}, front);
    const uint16_t first = pc.tick_count();
    EXPECT_EQ(pc.tick_count(), static_cast<uint16_t>(first + 1));
    EXPECT_EQ(pc.tick_count(), static_cast<uint16_t>(first + 2));
}

// Decodes a row of the log back to code points.
std::u32string code_points(const std::string& utf8)
{
    std::u32string result;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto decoded = cp437::decode_utf8(std::string_view(utf8).substr(at));
        if (!decoded)
            return U"<malformed>";
        result += decoded->ch;
        at += decoded->length;
    }
    return result;
}

TEST(screen_log, writes_one_json_line_with_the_whole_screen)
{
    script::scripted_front_end front({});
    vpc::virtual_pc pc(vpc::machine_config{}, front);
    pc.clear_window(0, 0, 24, 79, 0x07);
    pc.set_cursor(3, 10);
    pc.write_cells(0x00, 0x1F, 1);
    pc.set_cursor(3, 11);
    pc.write_cells(0x01, 0x70, 1);
    pc.set_cursor(3, 12);
    pc.write_cells(0xC4, 0x0E, 2);
    pc.set_cursor(24, 79);
    pc.write_cells(0xDB, 0xCF, 1);
    pc.set_cursor(22, 5);
    pc.sound_bell();

    std::ostringstream out;
    script::screen_log log(out);
    log.key(pc, "<Enter>");
    log.exit(pc, 3);

    const std::vector<std::string> written = lines(out.str());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].rfind(R"({"event":"key","key":"<Enter>","cursor":[22,5],"beeps":1,"rows":[)", 0), 0u)
        << written[0].substr(0, 100);
    EXPECT_EQ(written[1].rfind(R"({"event":"exit","code":3,"cursor":[22,5],"beeps":1,"rows":[)", 0), 0u)
        << written[1].substr(0, 100);

    const json line = json::parse(written[0]);
    ASSERT_EQ(line.at("rows").size(), 25u);
    ASSERT_EQ(line.at("attrs").size(), 25u);
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(code_points(line["rows"][row].get<std::string>()).size(), 80u) << row;
        const std::string attrs = line["attrs"][row].get<std::string>();
        ASSERT_EQ(attrs.size(), 160u) << row;
        EXPECT_EQ(attrs.find_first_not_of("0123456789abcdef"), std::string::npos) << row;
    }
    const std::u32string row3 = code_points(line["rows"][3].get<std::string>());
    EXPECT_EQ(row3.substr(9, 5), U"  \u263A\u2500\u2500");
    EXPECT_EQ(code_points(line["rows"][24].get<std::string>()).back(), U'\u2588');
    EXPECT_EQ(line["attrs"][3].get<std::string>().substr(18, 10), "071f700e0e");
    EXPECT_EQ(line["attrs"][24].get<std::string>().substr(156), "07cf");
}

}  // namespace
