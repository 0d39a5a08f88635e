// A key script read key by key from a byte stream, for platforms without the C++ library: the
// same notation, keystrokes, labels and error messages as the host's key script parser.
//
// Every character is one keystroke, except <Name> for a named key, <Ahead> before a key that
// is typed ahead, <Expect "TEXT"> (the run goes on only while the screen shows TEXT), and line
// ends, which are ignored. UTF-8 characters type their code page 437 byte.
#pragma once

#include <cstdint>

namespace keys {

struct script_key {
    uint8_t ascii;
    uint8_t scan;
    bool break_key;   // Ctrl-Break: the BIOS break flag is set when it is taken
    bool ahead;       // enters the keyboard buffer as soon as the key before is taken
    uint8_t label_length;
    char label[8];    // the item as the script writes it: "Y", "<Enter>", a UTF-8 character
};

// The longest text an <Expect> may look for: one screen row.
constexpr uint16_t longest_expect = 80;

// <Expect "TEXT">: TEXT in code page 437, and where the item stands in the script.
struct script_expect {
    uint8_t length;
    uint8_t text[longest_expect];
    uint16_t line;
    uint16_t column;
};

// Where the script's bytes come from: read gives the count read (0 at the end), or a negative
// value on a read error.
struct script_source {
    int16_t (*read)(void* context, uint8_t* buffer, uint16_t count);
    void* context;
};

constexpr uint16_t script_message_size = 112;

struct key_script_reader {
    script_source source;
    uint8_t buffer[64];
    uint16_t filled;
    uint16_t at;
    bool source_ended;
    bool source_failed;
    uint16_t line;
    uint16_t column;
    // "line 1, column 7: unknown key <Foo>", once next_script_key has failed.
    char message[script_message_size];
    // The last <Expect> read, once next_script_key has given script_step::expect.
    script_expect expect;
    // The raw bytes of an <Expect>'s text while it is read: enough for one character more than
    // it may hold, however long each is.
    uint8_t expect_bytes[(longest_expect + 1) * 4];
};

void start_key_script(key_script_reader& reader, script_source source);

enum class script_step : uint8_t { key, expect, end, error };

// The next key of the script, an <Expect> (in reader.expect), the end of the script, or an
// error (reader.message says which).
script_step next_script_key(key_script_reader& reader, script_key& key);

}  // namespace keys
