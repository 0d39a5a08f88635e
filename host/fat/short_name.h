// 8.3 names as a directory entry holds them: eleven bytes, name and extension padded with
// blanks, upper case by code page 437's country table, as DOS forms them from a path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fat {

using short_name = std::array<uint8_t, 11>;

// DOS's upper case of a code page 437 byte.
uint8_t dos_upper(uint8_t c);

// The entry name for one name of a path: the part before the dot cut to eight bytes, the
// part after it to three, both upper-cased. None when the name has no 8.3 form: empty, no
// part before the dot, a second dot, a blank, or a byte DOS forbids in names.
std::optional<short_name> make_short_name(std::string_view name);

// A name as the 32 bytes of an entry hold it (0x05 for a leading 0xE5) and back.
short_name to_entry_bytes(const short_name& name);
short_name from_entry_bytes(const uint8_t* entry);

// The checksum that each long-name part carries of its short name's entry bytes.
uint8_t long_name_checksum(const uint8_t* entry_name);

}  // namespace fat
