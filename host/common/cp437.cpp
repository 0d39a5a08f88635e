#include "host/common/cp437.h"

#include <array>
#include <unordered_map>

#include "keys/cp437_glyphs.h"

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
    const auto lead = static_cast<uint8_t>(text[0]);
    if (lead < 0x80)
        return decoded{lead, 1};
    std::size_t length;
    char32_t ch;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        ch = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        ch = (ch << 6) | (next & 0x3F);
    }
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < shortest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return std::nullopt;
    return decoded{ch, length};
}

}  // namespace cp437
