#include "host/fat/short_name.h"

#include <algorithm>

namespace fat {

namespace {

// Code page 437 from 0x80 to 0xA5, as DOS's country table upper-cases it; the bytes above
// 0xA5 stay as they are.
constexpr uint8_t upper_80_to_a5[] = {
    0x80, 0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x8E, 0x8F,
    0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5,
};
static_assert(sizeof upper_80_to_a5 == 0xA6 - 0x80);
static_assert(upper_80_to_a5[0x81 - 0x80] == 0x9A);   // u umlaut
static_assert(upper_80_to_a5[0xA4 - 0x80] == 0xA5);   // n tilde

constexpr std::string_view forbidden = "\"*+,/:;<=>?[\\]|. ";

bool allowed(uint8_t c)
{
    return c >= 0x20 && forbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

}  // namespace

uint8_t dos_upper(uint8_t c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 0x80 && c <= 0xA5)
        return upper_80_to_a5[c - 0x80];
    return c;
}

std::optional<short_name> make_short_name(std::string_view name)
{
    const std::size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const auto all_allowed = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return allowed(static_cast<uint8_t>(c)); });
    };
    if (base.empty() || !all_allowed(base) || !all_allowed(extension))
        return std::nullopt;
    short_name result;
    result.fill(' ');
    for (std::size_t i = 0; i < std::min<std::size_t>(base.size(), 8); ++i)
        result[i] = dos_upper(static_cast<uint8_t>(base[i]));
    for (std::size_t i = 0; i < std::min<std::size_t>(extension.size(), 3); ++i)
        result[8 + i] = dos_upper(static_cast<uint8_t>(extension[i]));
    return result;
}

short_name to_entry_bytes(const short_name& name)
{
    short_name bytes = name;
    if (bytes[0] == 0xE5)
        bytes[0] = 0x05;
    return bytes;
}

short_name from_entry_bytes(const uint8_t* entry)
{
    short_name name;
    std::copy(entry, entry + 11, name.begin());
    if (name[0] == 0x05)
        name[0] = 0xE5;
    return name;
}

uint8_t long_name_checksum(const uint8_t* entry_name)
{
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry_name[i]);
    return sum;
}

}  // namespace fat
