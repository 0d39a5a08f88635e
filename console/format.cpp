#include "console/format.h"

#include "console/screen.h"

namespace {

// number_buffer holds 15 characters and a NUL. Wider fields are cut to 15 characters rather
// than written past the buffer.
constexpr int16_t widest_field = 15;

constexpr uint8_t intensity_bit = 0x08;
constexpr uint8_t blink_bit = 0x80;
constexpr uint8_t toggle_intensity = 0x02;
constexpr uint8_t toggle_blink = 0x06;
constexpr uint8_t swap_colours = 0x12;
constexpr uint8_t erase_to_end = 0x1F;

// The formatter's module state, valid during one call. It is a record only because the
// attribute variable carries the name of the attribute type.
struct formatter_state {
    uint8_t text_attr;
    format_args args;
    uint16_t arg_pointer;   // index of the next argument not yet consumed
    char number_buffer[widest_field + 1];
};

formatter_state formatter;

format_word next_arg()
{
    if (formatter.arg_pointer >= formatter.args.count)
        return 0;
    return formatter.args.words[formatter.arg_pointer++];
}

int16_t clamped_width(int16_t width)
{
    if (width > widest_field)
        return widest_field;
    if (width < -widest_field)
        return -widest_field;
    return width;
}

char* number_field(char* dest, uint32_t value, int16_t width, uint16_t base)
{
    static const char digits[] = "0123456789abcdef";
    char reversed[16];
    uint16_t digit_count = 0;
    do {
        reversed[digit_count++] = digits[value % base];
        value /= base;
    } while (value != 0);

    width = clamped_width(width);
    uint16_t length = digit_count;
    char fill = ' ';
    if (width != 0) {
        length = static_cast<uint16_t>(width > 0 ? width : -width);
        fill = width < 0 ? '0' : ' ';
    }
    // Filling from the right keeps the least significant digits of a number that is too long.
    for (uint16_t i = 0; i < length; ++i)
        dest[length - 1 - i] = i < digit_count ? reversed[i] : fill;
    dest[length] = 0;
    return dest;
}

void put_text(const char* text)
{
    for (const char* p = text; *p != 0; ++p)
        put_cell(static_cast<uint8_t>(*p), formatter.text_attr);
}

uint8_t swapped_colours(uint8_t attr)
{
    const uint8_t rotated = static_cast<uint8_t>((attr << 4) | (attr >> 4));
    return static_cast<uint8_t>((rotated & 0x77) | (attr & 0x88));
}

// Reads and carries out one directive after a "%". Gives false when the format ends inside it.
bool do_directive(const uint8_t** format)
{
    const uint8_t* p = *format;
    uint8_t b = *p++;
    const bool zero_fill = b == '0';
    uint16_t magnitude = 0;
    while (b >= '0' && b <= '9') {
        magnitude = static_cast<uint16_t>(magnitude * 10 + (b - '0'));
        b = *p++;
    }
    if (b == 0)
        return false;
    *format = p;
    const int16_t width = static_cast<int16_t>(zero_fill ? -magnitude : magnitude);

    switch (b) {
    case 's': {
        const char* text = reinterpret_cast<const char*>(next_arg());
        if (text != nullptr)
            put_text(text);
        break;
    }
    case 'c':
        put_cell(static_cast<uint8_t>(next_arg()), formatter.text_attr);
        break;
    case 'd':
        put_text(dec_field(formatter.number_buffer, static_cast<uint16_t>(next_arg()), width));
        break;
    case 'x':
        put_text(hex_field(formatter.number_buffer, static_cast<uint16_t>(next_arg()), width));
        break;
    case 'D': {
        const uint32_t low = static_cast<uint16_t>(next_arg());
        const uint32_t high = static_cast<uint16_t>(next_arg());
        put_text(long_dec_field(formatter.number_buffer, (high << 16) | low, width));
        break;
    }
    case '%':
        put_cell('%', formatter.text_attr);
        break;
    case 'a':
        formatter.text_attr = static_cast<uint8_t>(next_arg());
        break;
    case 'n':
        next_arg();
        break;
    case 'e':
        put_cell(erase_to_end, attr_normal);
        break;
    case toggle_intensity:
        formatter.text_attr ^= intensity_bit;
        break;
    case swap_colours:
        formatter.text_attr = swapped_colours(formatter.text_attr);
        break;
    case toggle_blink:
        formatter.text_attr ^= blink_bit;
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

int16_t con_vprintf(const char* format, format_args args)
{
    formatter.text_attr = attr_normal;
    formatter.args = args;
    formatter.arg_pointer = 0;

    const uint8_t* p = reinterpret_cast<const uint8_t*>(format);
    for (;;) {
        const uint8_t b = *p++;
        switch (b) {
        case 0:
            return 0;
        case toggle_intensity:
            formatter.text_attr ^= intensity_bit;
            break;
        case '\n':
            put_cell(0x0D, formatter.text_attr);
            put_cell(0x0A, formatter.text_attr);
            break;
        case '%':
            if (!do_directive(&p))
                return 0;
            break;
        default:
            put_cell(b, formatter.text_attr);
            break;
        }
    }
}

char* dec_field(char* dest, uint16_t value, int16_t width)
{
    return number_field(dest, value, width, 10);
}

char* hex_field(char* dest, uint16_t value, int16_t width)
{
    return number_field(dest, value, width, 16);
}

char* long_dec_field(char* dest, uint32_t value, int16_t width)
{
    width = clamped_width(width);
    if ((value >> 16) == 0)
        return dec_field(dest, static_cast<uint16_t>(value), width);

    int16_t quotient_width = 0;
    if (width > 0)
        quotient_width = static_cast<int16_t>(width - 4);
    else if (width < 0)
        quotient_width = static_cast<int16_t>(width + 4);

    // The quotient is taken as 32 bits, so values from 655,360,000 on keep their true digits.
    number_field(dest, value / 10000, quotient_width, 10);
    char* end = dest;
    while (*end != 0)
        ++end;
    dec_field(end, static_cast<uint16_t>(value % 10000), -4);
    return dest;
}
