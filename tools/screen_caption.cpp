#include "tools/screen_caption.h"

#include "host/common/cp437.h"

namespace screen_log {

uint32_t new_bells(const record& r, uint32_t bells_before)
{
    // A running total never falls; one that does started over (a 16-bit count of DOS).
    return r.beeps >= bells_before ? r.beeps - bells_before : r.beeps;
}

std::string visible_label(std::string_view label)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    const auto escape = [&](uint8_t byte) {
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 0x0F];
    };
    while (!label.empty()) {
        const auto decoded = cp437::decode_utf8(label);
        if (!decoded) {
            escape(static_cast<uint8_t>(label.front()));
            label.remove_prefix(1);
            continue;
        }
        const char32_t ch = decoded->ch;
        if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) {
            for (std::size_t i = 0; i < decoded->length; ++i)
                escape(static_cast<uint8_t>(label[i]));
        } else
            out.append(label.substr(0, decoded->length));
        label.remove_prefix(decoded->length);
    }
    return out;
}

std::string caption(const record& r, int number, int count, uint32_t bells)
{
    std::string text = "screen " + std::to_string(number) + " of " + std::to_string(count) + ": ";
    if (r.exit)
        text += "the run ended with exit code " + std::to_string(r.code);
    else
        text += "waiting for a key, the key \"" + visible_label(r.key) + "\"";
    if (r.cursor_row >= 0 && r.cursor_row < rows && r.cursor_column >= 0 && r.cursor_column < columns)
        text += "; cursor at row " + std::to_string(r.cursor_row) + ", column " + std::to_string(r.cursor_column);
    else
        text += "; cursor off the screen";
    if (bells == 1)
        text += "; the bell rang once";
    else if (bells > 1)
        text += "; the bell rang " + std::to_string(bells) + " times";
    return text;
}

}  // namespace screen_log
