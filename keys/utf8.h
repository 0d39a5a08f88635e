// UTF-8, as key scripts are written: one freestanding decoder for every reader of them.
#pragma once

#include <cstdint>

namespace keys {

// How many bytes the character with this lead byte takes, its bits of the lead in bits; 0
// for a byte that cannot lead one (a continuation byte, or 0xF8 and above).
constexpr uint16_t utf8_lead(uint8_t lead, uint32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        bits = lead & 0x1Fu;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        bits = lead & 0x0Fu;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        bits = lead & 0x07u;
        return 4;
    }
    return 0;
}

// Whether ch, decoded from count bytes, is a character written in its shortest form: no
// surrogate, nothing above U+10FFFF.
constexpr bool utf8_valid(uint32_t ch, uint16_t count)
{
    constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    return ch >= shortest[count] && ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

// One character at the start of bytes, of which available are there: its length, or 0 when
// it is malformed or cut short.
constexpr uint16_t utf8_decode(const uint8_t* bytes, uint32_t available, uint32_t& ch)
{
    const uint16_t count = utf8_lead(bytes[0], ch);
    if (count == 0 || count > available)
        return 0;
    for (uint16_t i = 1; i < count; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        ch = (ch << 6) | (bytes[i] & 0x3Fu);
    }
    return utf8_valid(ch, count) ? count : 0;
}

}  // namespace keys
