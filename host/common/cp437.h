// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The glyph a PC shows for the byte: 0x01-0x1F and 0x7F are pictures (0x01 is U+263A),
// not control codes; 0x00 shows as a space.
char32_t to_unicode(uint8_t byte);

// The byte whose glyph is the character, or none. Every printable ASCII character is itself.
std::optional<uint8_t> from_unicode(char32_t ch);

// UTF-8 text of the glyphs of the bytes.
std::string to_utf8(std::string_view bytes);
void append_utf8(std::string& out, char32_t ch);

// Decodes one UTF-8 character at the start of text. Gives the character and its length in
// bytes, or none for a malformed sequence.
struct decoded {
    char32_t ch;
    std::size_t length;
};
std::optional<decoded> decode_utf8(std::string_view text);

}  // namespace cp437
