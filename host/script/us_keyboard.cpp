#include "host/script/us_keyboard.h"

#include <array>
#include <cstddef>

#include "keys/us_key_table.h"

namespace script {

namespace {

constexpr vpc::keystroke key(uint8_t ascii, uint8_t scan) { return {ascii, scan, false}; }

constexpr std::size_t named_count = std::size(keys::named_keys);

constexpr std::array<named_key, named_count> named = [] {
    std::array<named_key, named_count> table{};
    for (std::size_t i = 0; i < named_count; ++i) {
        const keys::named_key& k = keys::named_keys[i];
        table[i] = {k.name, {k.ascii, k.scan, k.break_key}};
    }
    return table;
}();

}  // namespace

std::optional<vpc::keystroke> ascii_keystroke(uint8_t ch)
{
    const uint8_t scan = keys::ascii_scan(ch);
    if (scan == 0)
        return std::nullopt;
    return key(ch, scan);
}

uint8_t letter_scan(char letter) { return keys::letter_scan(letter); }

std::span<const named_key> named_keys() { return named; }

}  // namespace script
