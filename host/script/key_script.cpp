#include "host/script/key_script.h"

#include <cstdio>
#include <optional>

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

std::size_t characters(std::string_view utf8)
{
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    return count;
}

std::string code_point(char32_t ch)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
    return text;
}

class parser {
public:
    explicit parser(std::string_view text) : text_(text) {}

    std::vector<key_item> run()
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                column_ = 1;
                ++at_;
            } else if (c == '\r') {
                ++at_;
            } else if (c == '<') {
                named_item();
            } else {
                character_item();
            }
        }
        if (ahead_pending_)
            fail(ahead_line_, ahead_column_, "<Ahead> is not followed by a key");
        return std::move(items_);
    }

private:
    [[noreturn]] void fail(std::size_t line, std::size_t column, const std::string& problem) const
    {
        throw key_script_error("line " + std::to_string(line) + ", column " +
                               std::to_string(column) + ": " + problem);
    }
    [[noreturn]] void fail(const std::string& problem) const { fail(line_, column_, problem); }

    void named_item()
    {
        const std::size_t close = text_.find_first_of(">\n<", at_ + 1);
        if (close == std::string_view::npos || text_[close] != '>')
            fail("\"<\" without a closing \">\" (write <lt> for the character <)");
        const std::string_view label = text_.substr(at_, close + 1 - at_);
        const std::string_view name = label.substr(1, label.size() - 2);
        if (same_name(name, "Ahead")) {
            if (ahead_pending_)
                fail("<Ahead> must be followed by a key, not by another <Ahead>");
            ahead_pending_ = true;
            ahead_line_ = line_;
            ahead_column_ = column_;
        } else if (const auto key = named_keystroke(name)) {
            add(*key, label);
        } else {
            fail("unknown key " + std::string(label));
        }
        advance(label);
    }

    void character_item()
    {
        const auto decoded = cp437::decode_utf8(text_.substr(at_));
        if (!decoded) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(text_[at_]));
            fail(std::string("malformed UTF-8 (byte ") + byte + ")");
        }
        const std::string_view label = text_.substr(at_, decoded->length);
        std::optional<vpc::keystroke> key;
        if (decoded->ch == 0)
            fail("the NUL character is not a key");
        if (decoded->ch < 0x80) {
            key = ascii_keystroke(static_cast<uint8_t>(decoded->ch));
        } else if (const auto byte = cp437::from_unicode(decoded->ch)) {
            // Typed as Alt and the byte's number on the keypad: no scan code.
            key = vpc::keystroke{*byte, 0, false};
        } else {
            fail(code_point(decoded->ch) + " \"" + std::string(label) +
                 "\" is not a code page 437 character");
        }
        add(*key, label);
        advance(label);
    }

    void add(vpc::keystroke key, std::string_view label)
    {
        items_.push_back({key, ahead_pending_, std::string(label)});
        ahead_pending_ = false;
    }

    void advance(std::string_view consumed)
    {
        at_ += consumed.size();
        column_ += characters(consumed);
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t column_ = 1;
    bool ahead_pending_ = false;
    std::size_t ahead_line_ = 0;
    std::size_t ahead_column_ = 0;
    std::vector<key_item> items_;
};

}  // namespace

std::vector<key_item> parse_key_script(std::string_view text) { return parser(text).run(); }

}  // namespace script
