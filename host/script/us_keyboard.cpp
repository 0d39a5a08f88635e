#include "host/script/us_keyboard.h"

#include <array>

namespace script {

namespace {

// Scan code of each key of the main block, for its unshifted and shifted character.
struct key_cap {
    char plain;
    char shifted;
    uint8_t scan;
};

constexpr std::array<key_cap, 47> key_caps = {{
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03},  {'3', '#', 0x04},
    {'4', '$', 0x05},  {'5', '%', 0x06},  {'6', '^', 0x07},  {'7', '&', 0x08},
    {'8', '*', 0x09},  {'9', '(', 0x0A},  {'0', ')', 0x0B},  {'-', '_', 0x0C},
    {'=', '+', 0x0D},  {'q', 'Q', 0x10},  {'w', 'W', 0x11},  {'e', 'E', 0x12},
    {'r', 'R', 0x13},  {'t', 'T', 0x14},  {'y', 'Y', 0x15},  {'u', 'U', 0x16},
    {'i', 'I', 0x17},  {'o', 'O', 0x18},  {'p', 'P', 0x19},  {'[', '{', 0x1A},
    {']', '}', 0x1B},  {'\\', '|', 0x2B}, {'a', 'A', 0x1E},  {'s', 'S', 0x1F},
    {'d', 'D', 0x20},  {'f', 'F', 0x21},  {'g', 'G', 0x22},  {'h', 'H', 0x23},
    {'j', 'J', 0x24},  {'k', 'K', 0x25},  {'l', 'L', 0x26},  {';', ':', 0x27},
    {'\'', '"', 0x28}, {'z', 'Z', 0x2C},  {'x', 'X', 0x2D},  {'c', 'C', 0x2E},
    {'v', 'V', 0x2F},  {'b', 'B', 0x30},  {'n', 'N', 0x31},  {'m', 'M', 0x32},
    {',', '<', 0x33},  {'.', '>', 0x34},  {'/', '?', 0x35},
}};

constexpr vpc::keystroke key(uint8_t ascii, uint8_t scan) { return {ascii, scan, false}; }

constexpr std::array<named_key, 29> named = {{
    {"Enter", key(0x0D, 0x1C)}, {"Esc", key(0x1B, 0x01)},   {"BS", key(0x08, 0x0E)},
    {"Tab", key(0x09, 0x0F)},   {"Space", key(0x20, 0x39)}, {"lt", key('<', 0x33)},
    {"Home", key(0, 0x47)},     {"Up", key(0, 0x48)},       {"PgUp", key(0, 0x49)},
    {"Left", key(0, 0x4B)},     {"Right", key(0, 0x4D)},    {"End", key(0, 0x4F)},
    {"Down", key(0, 0x50)},     {"PgDn", key(0, 0x51)},     {"Ins", key(0, 0x52)},
    {"Del", key(0, 0x53)},      {"F1", key(0, 0x3B)},       {"F2", key(0, 0x3C)},
    {"F3", key(0, 0x3D)},       {"F4", key(0, 0x3E)},       {"F5", key(0, 0x3F)},
    {"F6", key(0, 0x40)},       {"F7", key(0, 0x41)},       {"F8", key(0, 0x42)},
    {"F9", key(0, 0x43)},       {"F10", key(0, 0x44)},      {"F11", key(0, 0x85)},
    {"F12", key(0, 0x86)},      {"Break", {0, 0, true}},
}};

}  // namespace

std::optional<vpc::keystroke> ascii_keystroke(uint8_t ch)
{
    if (ch == ' ')
        return key(' ', 0x39);
    for (const key_cap& cap : key_caps) {
        if (ch == static_cast<uint8_t>(cap.plain) || ch == static_cast<uint8_t>(cap.shifted))
            return key(ch, cap.scan);
    }
    // Control bytes, as Ctrl with a key gives them; Enter, Esc, Backspace and Tab have keys
    // of their own.
    switch (ch) {
    case 0x08: return key(ch, 0x0E);
    case 0x09: return key(ch, 0x0F);
    case 0x0A: return key(ch, 0x1C);   // Ctrl-Enter
    case 0x0D: return key(ch, 0x1C);
    case 0x1B: return key(ch, 0x01);
    case 0x1C: return key(ch, 0x2B);   // Ctrl-backslash
    case 0x1D: return key(ch, 0x1B);   // Ctrl-]
    case 0x1E: return key(ch, 0x07);   // Ctrl-^
    case 0x1F: return key(ch, 0x0C);   // Ctrl-_
    case 0x7F: return key(ch, 0x0E);   // Ctrl-Backspace
    default: break;
    }
    if (ch >= 0x01 && ch <= 0x1A)
        return key(ch, letter_scan(static_cast<char>('A' + ch - 1)));
    return std::nullopt;
}

uint8_t letter_scan(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z')
        return 0;
    for (const key_cap& cap : key_caps) {
        if (cap.shifted == letter)
            return cap.scan;
    }
    return 0;
}

std::span<const named_key> named_keys() { return named; }

}  // namespace script
