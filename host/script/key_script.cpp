#include "host/script/key_script.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "host/common/cp437.h"
#include "host/script/us_keyboard.h"

namespace script {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::optional<vpc::keystroke> named_keystroke(std::string_view name)
{
    for (const named_key& named : named_keys()) {
        if (same_name(name, named.name))
            return named.key;
    }
    if (name.size() == 5 && same_name(name.substr(0, 4), "Alt-")) {
        if (const uint8_t scan = letter_scan(name[4]))
            return vpc::keystroke{0, scan, false};
    }
    return std::nullopt;
}

std::string code_point(char32_t ch)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
    return text;
}

// A fault at a byte of the text; the line and column are worked out only for the message.
struct fault {
    std::size_t at;
    std::string problem;
};

std::string position_of(std::string_view text, std::size_t at)
{
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c != '\r' && (static_cast<uint8_t>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

vpc::keystroke character_key(std::string_view text, std::size_t at, std::size_t* length)
{
    const auto decoded = cp437::decode_utf8(text.substr(at));
    if (!decoded) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(text[at]));
        throw fault{at, std::string("malformed UTF-8 (byte ") + byte + ")"};
    }
    *length = decoded->length;
    if (decoded->ch == 0)
        throw fault{at, "the NUL character is not a key"};
    if (decoded->ch < 0x80)
        return *ascii_keystroke(static_cast<uint8_t>(decoded->ch));
    if (const auto byte = cp437::from_unicode(decoded->ch)) {
        // Typed as Alt and the byte's number on the keypad: no scan code.
        return vpc::keystroke{*byte, 0, false};
    }
    throw fault{at, code_point(decoded->ch) + " \"" + std::string(text.substr(at, *length)) +
                        "\" is not a code page 437 character"};
}

// "<Expect \"": an <Expect> starts here.
bool starts_expect(std::string_view text, std::size_t at)
{
    static constexpr std::string_view opening = "<Expect \"";
    return text.size() - at >= opening.size() &&
           same_name(text.substr(at, opening.size()), opening);
}

// The text of the <Expect "TEXT"> at at, in code page 437; length is the whole item's.
std::string expect_text(std::string_view text, std::size_t at, std::size_t* length)
{
    const std::size_t start = at + 9;
    const std::size_t close = text.find("\">", start);
    const std::size_t line_end = text.find_first_of("\r\n", start);
    if (close == std::string_view::npos || line_end < close)
        throw fault{at, "<Expect \" without its closing \"> on the same line"};
    std::string wanted;
    for (std::size_t i = start; i < close;) {
        const auto decoded = cp437::decode_utf8(text.substr(i, close - i));
        if (!decoded) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(text[i]));
            throw fault{i, std::string("malformed UTF-8 (byte ") + byte + ")"};
        }
        std::optional<uint8_t> byte;
        if (decoded->ch >= 0x20 && decoded->ch < 0x7F)
            byte = static_cast<uint8_t>(decoded->ch);
        else if (decoded->ch >= 0x80)
            byte = cp437::from_unicode(decoded->ch);
        if (!byte) {
            throw fault{i, code_point(decoded->ch) + " \"" +
                               std::string(text.substr(i, decoded->length)) +
                               "\" is not a code page 437 character"};
        }
        if (wanted.size() == longest_expect)
            throw fault{at, "<Expect> looks for more than a screen row (80 characters)"};
        wanted += static_cast<char>(*byte);
        i += decoded->length;
    }
    *length = close + 2 - at;
    return wanted;
}

// Reads the item at or after from: line ends are skipped and <Ahead> marks the key after it.
// Gives where the item after it is to be looked for, or none when no item is left.
std::optional<std::size_t> read_item(std::string_view text, std::size_t from, key_item& item)
{
    std::optional<std::size_t> ahead_at;
    for (std::size_t at = from; at < text.size();) {
        const char c = text[at];
        if (c == '\n' || c == '\r') {
            ++at;
            continue;
        }
        std::size_t length = 0;
        vpc::keystroke key;
        if (c == '<' && starts_expect(text, at)) {
            if (ahead_at)
                throw fault{at, "<Ahead> must be followed by a key, not by <Expect>"};
            std::string wanted = expect_text(text, at, &length);
            item = key_item{};
            item.label = text.substr(at, length);
            item.expect = std::move(wanted);
            item.at = at;
            return at + length;
        }
        if (c == '<') {
            const std::size_t close = text.find_first_of(">\n<", at + 1);
            if (close == std::string_view::npos || text[close] != '>')
                throw fault{at, "\"<\" without a closing \">\" (write <lt> for the character <)"};
            length = close + 1 - at;
            const std::string_view name = text.substr(at + 1, length - 2);
            if (same_name(name, "Ahead")) {
                if (ahead_at)
                    throw fault{at, "<Ahead> must be followed by a key, not by another <Ahead>"};
                ahead_at = at;
                at += length;
                continue;
            }
            const auto named = named_keystroke(name);
            if (!named)
                throw fault{at, "unknown key " + std::string(text.substr(at, length))};
            key = *named;
        } else {
            key = character_key(text, at, &length);
        }
        item = key_item{key, ahead_at.has_value(), text.substr(at, length), std::nullopt, at};
        return at + length;
    }
    if (ahead_at)
        throw fault{*ahead_at, "<Ahead> is not followed by a key"};
    return std::nullopt;
}

}  // namespace

key_script::key_script(std::string text) : text_(std::move(text))
{
    key_item item;
    std::size_t at = 0;
    try {
        while (const auto next = read_item(text_, at, item)) {
            at = *next;
            if (!item.expect)
                ++size_;
        }
    } catch (const fault& error) {
        throw key_script_error(position_of(text_, error.at) + ": " + error.problem);
    }
}

std::string key_script::position(std::size_t at) const { return position_of(text_, at); }

key_script::iterator key_script::begin() const { return iterator(text_, 0); }

key_script::iterator key_script::end() const { return iterator(text_, text_.size()); }

key_script::iterator::iterator(std::string_view text, std::size_t from) : text_(text)
{
    next_ = from;
    ++*this;
}

key_script::iterator& key_script::iterator::operator++()
{
    // The text parsed once already: reading it again finds no fault.
    if (const auto next = read_item(text_, next_, item_)) {
        at_ = item_.at;
        next_ = *next;
    } else {
        at_ = next_ = text_.size();
    }
    return *this;
}

key_script parse_key_script(std::string text) { return key_script(std::move(text)); }

}  // namespace script
