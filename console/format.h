// The attribute formatter: a reduced formatted print that writes to the text screen through
// put_cell and carries colour in-band (%a sets, 0x02 toggles intensity, %e erases the row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// One argument word. A string is a pointer to NUL-terminated bytes; characters, attributes
// and numbers use the low 16 bits; a 32-bit number for %D is two words, low word first.
using format_word = std::uintptr_t;

struct format_args {
    const format_word* words;
    uint16_t count;   // an argument beyond count reads as 0 (an empty string)
};

int16_t con_vprintf(const char* format, format_args args);

template <typename T>
constexpr format_word to_format_word(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<format_word>(value);
    else
        return static_cast<format_word>(value);
}

template <typename... Args>
int16_t con_printf(const char* format, Args... args)
{
    const format_word words[sizeof...(Args) + 1] = {to_format_word(args)..., 0};
    return con_vprintf(format, format_args{words, static_cast<uint16_t>(sizeof...(Args))});
}

// Number fields. A nonzero width gives exactly |width| characters, keeping the least
// significant digits; a negative width pads with zeros, a positive one with spaces.
char* dec_field(char* dest, uint16_t value, int16_t width);
char* hex_field(char* dest, uint16_t value, int16_t width);
char* long_dec_field(char* dest, uint32_t value, int16_t width);
