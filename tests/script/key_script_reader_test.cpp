// The freestanding key script reader of the DOS build against the host's parser: the same
// keys, labels and messages for every script, however the bytes arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "host/common/cp437.h"
#include "host/script/key_script.h"
#include "keys/key_script_reader.h"

namespace {

struct chunked_text {
    std::string text;
    std::size_t at = 0;
    std::size_t chunk = 0;
    bool fail_at_end = false;
};

int16_t read_chunk(void* context, uint8_t* buffer, uint16_t count)
{
    auto& source = *static_cast<chunked_text*>(context);
    if (source.at == source.text.size())
        return source.fail_at_end ? -1 : 0;
    const std::size_t n = std::min({std::size_t{count}, source.chunk, source.text.size() - source.at});
    std::memcpy(buffer, source.text.data() + source.at, n);
    source.at += n;
    return static_cast<int16_t>(n);
}

// The script as the host parser sees it: one line per key, or the error.
std::string host_reading(const std::string& script)
{
    try {
        std::string out;
        for (const script::key_item& item : script::parse_key_script(script)) {
            out += std::to_string(item.key.ascii) + "/" + std::to_string(item.key.scan) +
                   (item.key.sets_break ? " break" : "") + (item.ahead ? " ahead" : "") + " " +
                   std::string(item.label) + "\n";
        }
        return out;
    } catch (const script::key_script_error& error) {
        return std::string("error: ") + error.what();
    }
}

std::string reader_reading(const std::string& script, std::size_t chunk)
{
    chunked_text source{script, 0, chunk};
    keys::key_script_reader reader;
    keys::start_key_script(reader, {read_chunk, &source});
    std::string out;
    for (;;) {
        keys::script_key key;
        switch (keys::next_script_key(reader, key)) {
        case keys::script_step::end:
            return out;
        case keys::script_step::error:
            return std::string("error: ") + reader.message;
        case keys::script_step::key:
            out += std::to_string(key.ascii) + "/" + std::to_string(key.scan) +
                   (key.break_key ? " break" : "") + (key.ahead ? " ahead" : "") + " " +
                   std::string(key.label, key.label_length) + "\n";
            break;
        }
    }
}

struct reader_case {
    std::string name;
    std::string script;
};

void PrintTo(const reader_case& c, std::ostream* out) { *out << c.name << ": " << c.script; }

class key_script_reader_agrees : public testing::TestWithParam<reader_case> {};

TEST_P(key_script_reader_agrees, with_the_host_parser_in_any_chunks)
{
    const std::string expected = host_reading(GetParam().script);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}})
        EXPECT_EQ(reader_reading(GetParam().script, chunk), expected) << "chunks of " << chunk;
}

std::vector<reader_case> reader_cases()
{
    std::vector<reader_case> cases = {
        {"empty", ""},
        {"the sample's answers", " <Enter><Enter>YNN<Enter>  "},
        {"every named key",
         "<Enter><Esc><BS><Tab><Space><lt><Home><Up><PgUp><Left><Right><End><Down><PgDn><Ins>"
         "<Del><F1><F2><F3><F4><F5><F6><F7><F8><F9><F10><F11><F12><Break>"},
        {"names in any case", "<enter><ESC><f10><alt-q><ALT-Z><bReAk>"},
        {"ahead", "<Ahead>x<AHEAD><Enter>y"},
        {"line ends ignored, lines counted", "ab\r\ncd\n\n<Foo>"},
        {"UTF-8 glyphs", "\xE2\x96\x88\xC3\xA9\xE2\x98\xBA\xCF\x80"},
        {"unknown name", "ab<Foo>"},
        {"a long unknown name", "<ThisIsALongerNameThanAnyKey>"},
        {"Alt with a digit", "<Alt-1>"},
        {"unclosed at the end", "a<Enter"},
        {"unclosed at a line end", "<Enter\n>"},
        {"unclosed before another <", "<En<Enter>"},
        {"ahead at the end", "x\n <Ahead>"},
        {"ahead twice", "<Ahead><ahead>x"},
        {"not in code page 437", "a\xE2\x82\xAC"},
        {"malformed UTF-8", "ab\xC3("},
        {"cut-off UTF-8", "ab\xE2\x96"},
        {"overlong UTF-8", "\xC0\xAF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"NUL", std::string("a\0b", 3)},
        {"columns count characters", "\xC3\xA9\xC3\xA9<Bad>"},
    };
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    cases.push_back({"every ASCII byte", ascii});
    std::string glyphs;
    for (int b = 1; b < 256; ++b)
        cp437::append_utf8(glyphs, cp437::to_unicode(static_cast<uint8_t>(b)));
    cases.push_back({"every code page 437 glyph", glyphs});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(table, key_script_reader_agrees, testing::ValuesIn(reader_cases()),
                         [](const testing::TestParamInfo<reader_case>& info) {
                             std::string name = info.param.name;
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(key_script_reader, reports_a_script_that_cannot_be_read)
{
    chunked_text source{"ab", 0, 64, true};
    keys::key_script_reader reader;
    keys::start_key_script(reader, {read_chunk, &source});
    keys::script_key key;
    EXPECT_EQ(keys::next_script_key(reader, key), keys::script_step::key);
    EXPECT_EQ(keys::next_script_key(reader, key), keys::script_step::key);
    EXPECT_EQ(keys::next_script_key(reader, key), keys::script_step::error);
    EXPECT_STREQ(reader.message, "line 1, column 3: the script cannot be read");
}

}  // namespace
