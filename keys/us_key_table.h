// The keystrokes of a US PC keyboard as key scripts name them: one freestanding table that a
// key script reader on any platform can use (it needs no C++ library beyond <cstdint>).
#pragma once

#include <cstdint>

namespace keys {

struct key_cap {
    char plain;
    char shifted;
    uint8_t scan;
};

// The keys of the main block, by their unshifted and shifted character.
inline constexpr key_cap key_caps[] = {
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
};

constexpr uint8_t space_scan = 0x39;

// Control bytes with a key of their own, or typed as Ctrl with a key other than a letter.
struct control_key {
    uint8_t ascii;
    uint8_t scan;
};
inline constexpr control_key control_keys[] = {
    {0x08, 0x0E},   // Backspace
    {0x09, 0x0F},   // Tab
    {0x0A, 0x1C},   // Ctrl-Enter
    {0x0D, 0x1C},   // Enter
    {0x1B, 0x01},   // Esc
    {0x1C, 0x2B},   // Ctrl-backslash
    {0x1D, 0x1B},   // Ctrl-]
    {0x1E, 0x07},   // Ctrl-^
    {0x1F, 0x0C},   // Ctrl-_
    {0x7F, 0x0E},   // Ctrl-Backspace
};

// A named key: <Name> in a script, names compared without regard to case. break_key is
// Ctrl-Break: ASCII and scan code 0, with the BIOS break flag set.
struct named_key {
    const char* name;
    uint8_t ascii;
    uint8_t scan;
    bool break_key;
};

// Every named key but <Alt-X> and <Ahead>, in the order a label lookup should try them.
inline constexpr named_key named_keys[] = {
    {"Enter", 0x0D, 0x1C, false}, {"Esc", 0x1B, 0x01, false},   {"BS", 0x08, 0x0E, false},
    {"Tab", 0x09, 0x0F, false},   {"Space", 0x20, 0x39, false}, {"lt", '<', 0x33, false},
    {"Home", 0, 0x47, false},     {"Up", 0, 0x48, false},       {"PgUp", 0, 0x49, false},
    {"Left", 0, 0x4B, false},     {"Right", 0, 0x4D, false},    {"End", 0, 0x4F, false},
    {"Down", 0, 0x50, false},     {"PgDn", 0, 0x51, false},     {"Ins", 0, 0x52, false},
    {"Del", 0, 0x53, false},      {"F1", 0, 0x3B, false},       {"F2", 0, 0x3C, false},
    {"F3", 0, 0x3D, false},       {"F4", 0, 0x3E, false},       {"F5", 0, 0x3F, false},
    {"F6", 0, 0x40, false},       {"F7", 0, 0x41, false},       {"F8", 0, 0x42, false},
    {"F9", 0, 0x43, false},       {"F10", 0, 0x44, false},      {"F11", 0, 0x85, false},
    {"F12", 0, 0x86, false},      {"Break", 0, 0, true},
};

// The longest name between < and > that a script can hold: "Ahead", "Alt-X", "Break", ...
constexpr int longest_key_name = 5;

namespace detail {

constexpr int length(const char* text)
{
    int n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

constexpr bool names_fit()
{
    for (const named_key& key : named_keys) {
        if (length(key.name) > longest_key_name)
            return false;
    }
    return true;
}

constexpr bool characters_once()
{
    for (const key_cap& a : key_caps) {
        for (const key_cap& b : key_caps) {
            if (&a != &b && (a.plain == b.plain || a.shifted == b.shifted || a.plain == b.shifted))
                return false;
        }
    }
    return true;
}

constexpr bool letters_have_keys()
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        bool found = false;
        for (const key_cap& cap : key_caps)
            found = found || (cap.shifted == letter && cap.plain == letter - 'A' + 'a');
        if (!found)
            return false;
    }
    return true;
}

}  // namespace detail

static_assert(detail::names_fit(), "a named key is longer than a reader expects");
static_assert(detail::characters_once(), "a character is on two keys");
static_assert(detail::letters_have_keys(), "a letter has no key with both cases");
static_assert(sizeof key_caps / sizeof key_caps[0] == 47, "the main block has 47 character keys");

// The scan code of a letter, either case; 0 for anything else.
constexpr uint8_t letter_scan(char letter)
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

static_assert(letter_scan('a') == 0x1E && letter_scan('Z') == 0x2C && letter_scan('1') == 0);

// The scan code of the key that types the byte ch (a control byte without a key of its own:
// Ctrl with its letter); 0 when no key types it.
constexpr uint8_t ascii_scan(uint8_t ch)
{
    if (ch == ' ')
        return space_scan;
    for (const key_cap& cap : key_caps) {
        if (ch == static_cast<uint8_t>(cap.plain) || ch == static_cast<uint8_t>(cap.shifted))
            return cap.scan;
    }
    for (const control_key& control : control_keys) {
        if (control.ascii == ch)
            return control.scan;
    }
    if (ch >= 0x01 && ch <= 0x1A)
        return letter_scan(static_cast<char>('A' + ch - 1));
    return 0;
}

static_assert(ascii_scan('A') == 0x1E && ascii_scan(' ') == space_scan && ascii_scan(0x80) == 0);

}  // namespace keys
