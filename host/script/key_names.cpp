#include "host/script/key_names.h"

#include <cstdio>

#include "host/common/cp437.h"
#include "host/script/us_keyboard.h"

namespace script {

std::string key_label(const vpc::keystroke& key)
{
    if (key.sets_break)
        return "<Break>";
    if (key.ascii == '<')
        return "<lt>";
    for (const named_key& named : named_keys()) {
        // Named keys with an ASCII byte are known by it (keypad Enter has another scan code),
        // the others by their scan code.
        const bool same = named.key.ascii != 0 ? named.key.ascii == key.ascii
                                               : key.ascii == 0 && named.key.scan == key.scan;
        if (same && !named.key.sets_break)
            return "<" + std::string(named.name) + ">";
    }
    if (key.ascii == 0) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            if (letter_scan(letter) == key.scan)
                return std::string("<Alt-") + letter + ">";
        }
        // A key no script item types, such as Ctrl with a cursor key.
        char text[32];
        std::snprintf(text, sizeof text, "<scan 0x%02X>", key.scan);
        return text;
    }
    if (key.ascii >= 0x20 && key.ascii < 0x7F)
        return std::string(1, static_cast<char>(key.ascii));
    std::string glyph;
    cp437::append_utf8(glyph, cp437::to_unicode(key.ascii));
    return glyph;
}

}  // namespace script
