#include "host/terminal/key_decode.h"

#include <curses.h>

#include <string>
#include <string_view>

#include "host/common/cp437.h"
#include "host/script/us_keyboard.h"

namespace terminal {

namespace {

constexpr char32_t escape = 0x1B;
constexpr char32_t ctrl_c = 0x03;
constexpr vpc::keystroke ctrl_break{0, 0, true};

vpc::keystroke named(std::string_view name)
{
    for (const script::named_key& key : script::named_keys()) {
        if (key.name == name)
            return key.key;
    }
    return {};
}

vpc::keystroke alt_with(char letter) { return {0, script::letter_scan(letter), false}; }

// The VT100 and VT220 keys: ESC [ n ~, ESC [ or ESC O with a letter, and the Linux console's
// F1 to F5 (ESC [ [ A to E). Modified keys (ESC [ 1 ; 5 A) are keys the PC gives other
// codes for, and give none here.
std::optional<vpc::keystroke> vt_numbered_key(const std::string& number)
{
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 2)
        return std::nullopt;
    switch (std::stoi(number)) {
    case 1: case 7: return named("Home");
    case 2: return named("Ins");
    case 3: return named("Del");
    case 4: case 8: return named("End");
    case 5: return named("PgUp");
    case 6: return named("PgDn");
    case 11: return named("F1");
    case 12: return named("F2");
    case 13: return named("F3");
    case 14: return named("F4");
    case 15: return named("F5");
    case 17: return named("F6");
    case 18: return named("F7");
    case 19: return named("F8");
    case 20: return named("F9");
    case 21: return named("F10");
    case 23: return named("F11");
    case 24: return named("F12");
    default: return std::nullopt;
    }
}

std::optional<vpc::keystroke> vt_lettered_key(char32_t final, bool single_shift)
{
    switch (final) {
    case 'A': return named("Up");
    case 'B': return named("Down");
    case 'C': return named("Right");
    case 'D': return named("Left");
    case 'H': return named("Home");
    case 'F': return named("End");
    default: break;
    }
    if (single_shift && final >= 'P' && final <= 'S')
        return named("F" + std::to_string(final - 'P' + 1));
    return std::nullopt;
}

bool is_letter(char32_t ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

}  // namespace

std::optional<vpc::keystroke> decode_key_code(int code)
{
    if (code >= KEY_F(1) && code <= KEY_F(12)) {
        const std::string name = "F" + std::to_string(code - KEY_F0);
        return named(name);
    }
    switch (code) {
    case KEY_UP: return named("Up");
    case KEY_DOWN: return named("Down");
    case KEY_LEFT: return named("Left");
    case KEY_RIGHT: return named("Right");
    case KEY_HOME:
    case KEY_FIND:   // Home on terminals that send the VT220 editing keys
        return named("Home");
    case KEY_END:
    case KEY_SELECT:
        return named("End");
    case KEY_PPAGE: return named("PgUp");
    case KEY_NPAGE: return named("PgDn");
    case KEY_IC: return named("Ins");
    case KEY_DC: return named("Del");
    case KEY_BACKSPACE: return named("BS");
    case KEY_ENTER: return named("Enter");
    case KEY_BTAB: return vpc::keystroke{0, named("Tab").scan, false};   // Shift-Tab
    default: return std::nullopt;
    }
}

std::optional<vpc::keystroke> decode_character(char32_t ch)
{
    switch (ch) {
    case ctrl_c: return ctrl_break;
    // Terminals send DEL or Ctrl-H for Backspace, and some a line feed for Enter.
    case 0x7F:
    case 0x08: return named("BS");
    case 0x0A:
    case 0x0D: return named("Enter");
    default: break;
    }
    if (ch < 0x80)
        return script::ascii_keystroke(static_cast<uint8_t>(ch));
    // Other characters are typed as the PC types a code page byte with Alt and the keypad:
    // no scan code.
    if (const auto byte = cp437::from_unicode(ch))
        return vpc::keystroke{*byte, 0, false};
    return std::nullopt;
}

std::vector<vpc::keystroke> key_decoder::feed(key_input input)
{
    std::vector<vpc::keystroke> keys;
    // Terminals put an Esc only before characters; before anything else the Esc was a key
    // of its own, pressed just before.
    const bool ends_escape = input.is_key_code || input.value < 0x20 || input.value == 0x7F;
    if (state_ == state::escape && ends_escape) {
        keys.push_back(named("Esc"));
        state_ = state::ground;
    }
    if (const auto key = step(input))
        keys.push_back(*key);
    return keys;
}

std::optional<vpc::keystroke> key_decoder::step(key_input input)
{
    const char32_t ch = input.value;
    switch (state_) {
    case state::ground:
        if (input.is_key_code)
            return decode_key_code(static_cast<int>(input.value));
        if (ch == escape) {
            state_ = state::escape;
            return std::nullopt;
        }
        return decode_character(ch);

    case state::escape:
        if (ch == '[') {
            state_ = state::control_sequence;
            parameters_.clear();
            return std::nullopt;
        }
        if (ch == 'O') {
            state_ = state::single_shift;
            return std::nullopt;
        }
        state_ = state::ground;
        if (is_letter(ch))
            return alt_with(static_cast<char>(ch));
        return std::nullopt;   // Alt with a key that has no Alt code on a PC

    case state::control_sequence:
        if (!input.is_key_code && ch >= 0x20 && ch <= 0x3F) {   // parameters, intermediates
            parameters_ += static_cast<char>(ch);
            return std::nullopt;
        }
        if (!input.is_key_code && ch == '[' && parameters_.empty()) {
            state_ = state::linux_function;
            return std::nullopt;
        }
        state_ = state::ground;
        if (!input.is_key_code && ch >= 0x40 && ch <= 0x7E) {   // the final byte
            if (ch == '~')
                return vt_numbered_key(parameters_);
            if (parameters_.empty() || parameters_ == "1")
                return vt_lettered_key(ch, false);
            return std::nullopt;
        }
        return step(input);   // not a sequence after all: the input stands for itself

    case state::single_shift:
        state_ = state::ground;
        if (!input.is_key_code && ch >= 0x40 && ch <= 0x7E)
            return vt_lettered_key(ch, true);
        return step(input);

    case state::linux_function:
        state_ = state::ground;
        if (!input.is_key_code && ch >= 'A' && ch <= 'E')
            return named("F" + std::to_string(ch - 'A' + 1));
        if (!input.is_key_code && ch >= 0x40 && ch <= 0x7E)
            return std::nullopt;
        return step(input);
    }
    return std::nullopt;
}

std::optional<vpc::keystroke> key_decoder::end_of_input()
{
    const state held = state_;
    state_ = state::ground;
    switch (held) {
    case state::escape: return named("Esc");
    case state::single_shift: return alt_with('O');   // Esc and O came alone: Alt-O
    default: return std::nullopt;
    }
}

}  // namespace terminal
