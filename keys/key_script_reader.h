// A key script read key by key from a byte stream, for platforms without the C++ library: the
// same notation, keystrokes, labels and error messages as the host's key script parser.
//
// Every character is one keystroke, except <Name> for a named key, <Ahead> before a key that
// is typed ahead, and line ends, which are ignored. UTF-8 characters type their code page 437
// byte.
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
};

void start_key_script(key_script_reader& reader, script_source source);

enum class script_step : uint8_t { key, end, error };

// The next key of the script, the end of the script, or an error (reader.message says which).
script_step next_script_key(key_script_reader& reader, script_key& key);

}  // namespace keys
