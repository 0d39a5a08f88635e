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

std::optional<vpc::keystroke> key_decoder::feed(key_input input)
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
        if (input.is_key_code) {
            // Esc with a function key: Alt with it, which a PC gives no code for.
            state_ = state::ground;
            return std::nullopt;
        }
        if (ch == escape)   // the first Esc was alone; the second may start something
            return named("Esc");
        if (ch == '[') {
            state_ = state::control_sequence;
            return std::nullopt;
        }
        if (ch == 'O') {
            state_ = state::single_shift;
            return std::nullopt;
        }
        state_ = state::ground;
        if (is_letter(ch))
            return alt_with(static_cast<char>(ch));
        return std::nullopt;

    case state::control_sequence:
        if (!input.is_key_code && ch >= 0x20 && ch <= 0x3F)   // parameters, intermediates
            return std::nullopt;
        state_ = state::ground;
        if (!input.is_key_code && ch >= 0x40 && ch <= 0x7E)   // the final byte
            return std::nullopt;
        return feed(input);   // not a sequence after all: the input stands for itself

    case state::single_shift:
        state_ = state::ground;
        if (!input.is_key_code && ch >= 0x40 && ch <= 0x7E)
            return std::nullopt;
        return feed(input);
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
