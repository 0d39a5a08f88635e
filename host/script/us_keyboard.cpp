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
    if (ch == ' ')
        return key(' ', keys::space_scan);
    for (const keys::key_cap& cap : keys::key_caps) {
        if (ch == static_cast<uint8_t>(cap.plain) || ch == static_cast<uint8_t>(cap.shifted))
            return key(ch, cap.scan);
    }
    for (const keys::control_key& control : keys::control_keys) {
        if (control.ascii == ch)
            return key(ch, control.scan);
    }
    // The other control bytes, as Ctrl with a letter gives them.
    if (ch >= 0x01 && ch <= 0x1A)
        return key(ch, letter_scan(static_cast<char>('A' + ch - 1)));
    return std::nullopt;
}

uint8_t letter_scan(char letter) { return keys::letter_scan(letter); }

std::span<const named_key> named_keys() { return named; }

}  // namespace script
