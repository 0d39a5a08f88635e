#include "keys/key_script_reader.h"

#include "keys/cp437_glyphs.h"
#include "keys/us_key_table.h"
#include "keys/utf8.h"

namespace keys {

namespace {

constexpr int end_of_script = -1;
constexpr uint16_t longest_label = 64;   // kept of a bad name, for the message

int next_byte(key_script_reader& reader)
{
    if (reader.at == reader.filled) {
        if (reader.source_ended)
            return end_of_script;
        const int16_t got = reader.source.read(reader.source.context, reader.buffer,
                                               sizeof reader.buffer);
        if (got <= 0) {
            reader.source_ended = true;
            reader.source_failed = got < 0;
            return end_of_script;
        }
        reader.filled = static_cast<uint16_t>(got);
        reader.at = 0;
    }
    return reader.buffer[reader.at++];
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const char* a, uint16_t a_length, const char* b)
{
    uint16_t i = 0;
    for (; i < a_length; ++i) {
        if (b[i] == '\0' || lower(a[i]) != lower(b[i]))
            return false;
    }
    return b[i] == '\0';
}

void append(key_script_reader& reader, uint16_t& length, const char* text, uint16_t count)
{
    for (uint16_t i = 0; i < count && length + 1 < script_message_size; ++i)
        reader.message[length++] = text[i];
    reader.message[length] = '\0';
}

void append(key_script_reader& reader, uint16_t& length, const char* text)
{
    uint16_t count = 0;
    while (text[count] != '\0')
        ++count;
    append(reader, length, text, count);
}

void append_decimal(key_script_reader& reader, uint16_t& length, uint16_t value)
{
    char digits[5];
    uint16_t n = sizeof digits;
    do {
        digits[--n] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    append(reader, length, digits + n, static_cast<uint16_t>(sizeof digits - n));
}

// Upper-case hex digits of value, at least `digits` of them; gives their count.
uint16_t hex_text(char* out, uint32_t value, uint16_t digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    while (digits < 8 && (value >> (digits * 4)) != 0)
        ++digits;
    for (uint16_t i = 0; i < digits; ++i)
        out[i] = hex[(value >> ((digits - 1 - i) * 4)) & 0xF];
    return digits;
}

// "line L, column C: " and the problem, whose middle part (a name, a byte) is given apart.
script_step fail(key_script_reader& reader, uint16_t line, uint16_t column, const char* problem,
                 const char* middle = "", uint16_t middle_length = 0, const char* tail = "")
{
    uint16_t length = 0;
    append(reader, length, "line ");
    append_decimal(reader, length, line);
    append(reader, length, ", column ");
    append_decimal(reader, length, column);
    append(reader, length, ": ");
    append(reader, length, problem);
    append(reader, length, middle, middle_length);
    append(reader, length, tail);
    return script_step::error;
}

void set_label(script_key& key, const char* text, uint16_t length)
{
    key.label_length = static_cast<uint8_t>(length);
    for (uint16_t i = 0; i < length; ++i)
        key.label[i] = text[i];
}

// A character key: the byte, with the scan code of the key that types it (0 for none).
void ascii_key(uint8_t ch, script_key& key)
{
    key.ascii = ch;
    key.scan = ascii_scan(ch);
}

bool named_keystroke(const char* name, uint16_t length, script_key& key)
{
    for (const named_key& named : named_keys) {
        if (same_name(name, length, named.name)) {
            key.ascii = named.ascii;
            key.scan = named.scan;
            key.break_key = named.break_key;
            return true;
        }
    }
    if (length == 5 && same_name(name, 4, "Alt-")) {
        if (const uint8_t scan = letter_scan(name[4])) {
            key.ascii = 0;
            key.scan = scan;
            return true;
        }
    }
    return false;
}

// The byte whose glyph a character beyond ASCII is, or -1.
int cp437_byte(uint32_t ch)
{
    for (int b = 1; b < 0x20; ++b) {
        if (cp437_low_glyphs[b] == ch)
            return b;
    }
    for (int i = 0; i < 129; ++i) {
        if (cp437_high_glyphs[i] == ch)
            return 0x7F + i;
    }
    return -1;
}

// One UTF-8 character whose lead byte has been read; its bytes go to label, read up to the
// first that cannot continue it.
bool decode_rest(key_script_reader& reader, int lead, uint32_t& ch, char* label, uint16_t& length)
{
    const uint16_t count = utf8_lead(static_cast<uint8_t>(lead), ch);
    if (count < 2)
        return false;
    label[0] = static_cast<char>(lead);
    for (uint16_t i = 1; i < count; ++i) {
        const int next = next_byte(reader);
        if (next == end_of_script || (next & 0xC0) != 0x80)
            return false;
        label[i] = static_cast<char>(next);
    }
    length = count;
    return utf8_decode(reinterpret_cast<const uint8_t*>(label), count, ch) == count;
}

constexpr uint16_t expect_opening_length = 9;   // <Expect "

// The rest of an <Expect "TEXT"> whose opening has been read, the "<" at line and column.
// The text is read to its closing "> first, then turned into code page 437, so that faults
// are found in the order the host's parser finds them.
script_step read_expect(key_script_reader& reader, uint16_t line, uint16_t column)
{
    uint16_t stored = 0;
    uint16_t characters = expect_opening_length;
    int previous = 0;
    for (;;) {
        const int n = next_byte(reader);
        if (n == end_of_script || n == '\n' || n == '\r')
            return fail(reader, line, column, "<Expect \" without its closing \"> on the same line");
        characters = static_cast<uint16_t>(characters + ((n & 0xC0) != 0x80));
        if (previous == '"' && n == '>')
            break;
        if (stored < sizeof reader.expect_bytes)
            reader.expect_bytes[stored++] = static_cast<uint8_t>(n);
        previous = n;
    }
    // The closing quote was stored with the text when it fit.
    if (stored < sizeof reader.expect_bytes)
        --stored;

    script_expect& expect = reader.expect;
    expect.length = 0;
    expect.line = line;
    expect.column = column;
    uint16_t char_column = static_cast<uint16_t>(column + expect_opening_length);
    for (uint16_t at = 0; at < stored; ++char_column) {
        uint32_t ch = 0;
        const uint16_t count =
            utf8_decode(reader.expect_bytes + at, static_cast<uint16_t>(stored - at), ch);
        if (count == 0) {
            char byte[2];
            hex_text(byte, reader.expect_bytes[at], 2);
            return fail(reader, line, char_column, "malformed UTF-8 (byte 0x", byte, 2, ")");
        }
        int byte = -1;
        if (ch >= 0x20 && ch < 0x7F)
            byte = static_cast<int>(ch);
        else if (ch >= 0x80)
            byte = cp437_byte(ch);
        if (byte < 0) {
            char point[8 + 2 + 4];
            uint16_t n = hex_text(point, ch, 4);
            point[n++] = ' ';
            point[n++] = '"';
            for (uint16_t i = 0; i < count; ++i)
                point[n++] = static_cast<char>(reader.expect_bytes[at + i]);
            return fail(reader, line, char_column, "U+", point, n,
                        "\" is not a code page 437 character");
        }
        if (expect.length == longest_expect)
            return fail(reader, line, column,
                        "<Expect> looks for more than a screen row (80 characters)");
        expect.text[expect.length++] = static_cast<uint8_t>(byte);
        at = static_cast<uint16_t>(at + count);
    }
    reader.column = static_cast<uint16_t>(column + characters);
    return script_step::expect;
}

}  // namespace

void start_key_script(key_script_reader& reader, script_source source)
{
    reader.source = source;
    reader.filled = 0;
    reader.at = 0;
    reader.source_ended = false;
    reader.source_failed = false;
    reader.line = 1;
    reader.column = 1;
    reader.message[0] = '\0';
}

script_step next_script_key(key_script_reader& reader, script_key& key)
{
    bool ahead = false;
    uint16_t ahead_line = 0;
    uint16_t ahead_column = 0;
    for (;;) {
        const int c = next_byte(reader);
        if (c == end_of_script) {
            if (reader.source_failed)
                return fail(reader, reader.line, reader.column, "the script cannot be read");
            if (ahead)
                return fail(reader, ahead_line, ahead_column, "<Ahead> is not followed by a key");
            return script_step::end;
        }
        if (c == '\n') {
            ++reader.line;
            reader.column = 1;
            continue;
        }
        if (c == '\r')
            continue;

        key = script_key{};
        key.ahead = ahead;
        const uint16_t line = reader.line;
        const uint16_t column = reader.column;
        if (c == '<') {
            char name[longest_label];
            uint16_t length = 0;
            uint16_t characters = 2;
            int n;
            while ((n = next_byte(reader)) != end_of_script && n != '>' && n != '\n' && n != '<') {
                if (length < longest_label)
                    name[length++] = static_cast<char>(n);
                characters = static_cast<uint16_t>(characters + ((n & 0xC0) != 0x80));
                if (length == expect_opening_length - 1 && same_name(name, length, "Expect \"")) {
                    if (ahead)
                        return fail(reader, line, column,
                                    "<Ahead> must be followed by a key, not by <Expect>");
                    return read_expect(reader, line, column);
                }
            }
            if (n != '>')
                return fail(reader, line, column,
                            "\"<\" without a closing \">\" (write <lt> for the character <)");
            reader.column = static_cast<uint16_t>(reader.column + characters);
            if (same_name(name, length, "Ahead")) {
                if (ahead)
                    return fail(reader, line, column,
                                "<Ahead> must be followed by a key, not by another <Ahead>");
                ahead = true;
                ahead_line = line;
                ahead_column = column;
                continue;
            }
            if (length > longest_key_name || !named_keystroke(name, length, key))
                return fail(reader, line, column, "unknown key <", name, length, ">");
            key.label[0] = '<';
            for (uint16_t i = 0; i < length; ++i)
                key.label[i + 1] = name[i];
            key.label[length + 1] = '>';
            key.label_length = static_cast<uint8_t>(length + 2);
            return script_step::key;
        }

        char text[4];
        uint16_t length = 1;
        uint32_t ch = static_cast<uint32_t>(c);
        text[0] = static_cast<char>(c);
        if (c >= 0x80 && !decode_rest(reader, c, ch, text, length)) {
            char byte[2];
            hex_text(byte, static_cast<uint32_t>(c), 2);
            return fail(reader, line, column, "malformed UTF-8 (byte 0x", byte, 2, ")");
        }
        if (ch == 0)
            return fail(reader, line, column, "the NUL character is not a key");
        if (ch < 0x80) {
            ascii_key(static_cast<uint8_t>(ch), key);
        } else if (const int byte = cp437_byte(ch); byte >= 0) {
            key.ascii = static_cast<uint8_t>(byte);   // typed as Alt and its number: no scan code
        } else {
            char point[8 + 2 + 4];
            uint16_t n = hex_text(point, ch, 4);
            point[n++] = ' ';
            point[n++] = '"';
            for (uint16_t i = 0; i < length; ++i)
                point[n++] = text[i];
            return fail(reader, line, column, "U+", point, n, "\" is not a code page 437 character");
        }
        key.ahead = ahead;
        set_label(key, text, length);
        ++reader.column;
        return script_step::key;
    }
}

}  // namespace keys
