#include "host/common/cp437.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "keys/cp437_glyphs.h"
#include "keys/utf8.h"

namespace cp437 {

namespace {

const std::unordered_map<char32_t, uint8_t>& reverse_table()
{
    static const auto table = [] {
        std::unordered_map<char32_t, uint8_t> map;
        for (int b = 1; b < 256; ++b)
            map.emplace(to_unicode(static_cast<uint8_t>(b)), static_cast<uint8_t>(b));
        return map;
    }();
    return table;
}

}  // namespace

char32_t to_unicode(uint8_t byte) { return keys::cp437_glyph(byte); }

std::optional<uint8_t> from_unicode(char32_t ch)
{
    const auto& table = reverse_table();
    if (auto it = table.find(ch); it != table.end())
        return it->second;
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char b : bytes)
        append_utf8(out, to_unicode(static_cast<uint8_t>(b)));
    return out;
}

std::optional<decoded> decode_utf8(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    uint32_t ch = 0;
    const uint16_t length =
        keys::utf8_decode(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(std::min<std::size_t>(text.size(), 4)), ch);
    if (length == 0)
        return std::nullopt;
    return decoded{static_cast<char32_t>(ch), length};
}

}  // namespace cp437
