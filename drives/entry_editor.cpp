#include "drives/entry_editor.h"

#include "console/ascii.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "installer/install_state.h"
#include "pc/pc.h"

namespace {
constexpr uint8_t question_row = 20;
constexpr uint8_t question_column = 5;
// The heading stands beside the stage's "For drive number n:" on the row above the questions.
constexpr uint8_t heading_row = 19;
constexpr uint8_t heading_column = 20;
constexpr uint8_t default_port_column = 55;
// The answer 0 to the type question empties the entry.
constexpr uint8_t type_none = drive_type_unknown;
constexpr int16_t fastest_step = 1;
constexpr int16_t slowest_step = 28;
constexpr uint8_t default_step_ms = 6;
constexpr uint16_t not_a_number = 0xFFFF;

const char* const type_heading = "%e%aWhat type of drive?\n%a";
const char* const type_prompt = "%e%a(0=None, 1=360K, 2=1.2M, 3=720K, 4=1.44M 5=8\"%s)%a ";
const char* const letter_prompt = "%e%aDrive letter? %s%a";
const char* const unit_prompt = "%e%aPhysical unit? (0-3%s) %a";
const char* const adapter_prompt = "%e%aPrimary or secondary adapter? (P, S%s)%a ";
const char* const port_prompt = "%e%aSecondary adapter port? (Hex # or ENTER for 370) %a";
const char* const compaticard_prompt =
    "%e%aIs this a MicroSolutions CompatiCard I or II? (Y or N) %a";
const char* const step_prompt = "%e%aStep rate? (2-28 msec., ENTER for %d msec.)%a ";

const char* const no_change = ", ENTER for no change";
const char* const no_change_letter = "(ENTER for no change) ";

void ask(const char* prompt, const char* wording)
{
    set_cursor(question_row, question_column);
    con_printf(prompt, attr_prompt, wording, attr_normal);
}

void ask(const char* prompt)
{
    set_cursor(question_row, question_column);
    con_printf(prompt, attr_prompt, attr_normal);
}

void echo(key_code key) { con_printf("%c", key); }

bool is_digit_up_to(key_code key, char highest) { return key >= '0' && key <= highest; }

uint8_t ask_type(bool filled, uint8_t present)
{
    for (;;) {
        set_cursor(heading_row, heading_column);
        con_printf(type_heading, attr_prompt, attr_normal);
        ask(type_prompt, filled ? no_change : "");
        const key_code key = read_key();
        if (key == key_enter && filled)
            return present;
        if (is_digit_up_to(key, '0' + highest_drive_type)) {
            echo(key);
            return static_cast<uint8_t>(key - '0');
        }
        beep();
    }
}

void clear_type_heading()
{
    set_cursor(heading_row, heading_column);
    con_printf("%e");
}

uint8_t ask_letter(bool filled, uint8_t present)
{
    for (;;) {
        ask(letter_prompt, filled ? no_change_letter : "");
        key_code key = read_key();
        if (key == key_enter && filled)
            return present;
        if (key > 0 && is_letter(static_cast<uint8_t>(key))) {
            const uint8_t letter = upper_case(static_cast<uint8_t>(key));
            echo(letter);
            return letter;
        }
        beep();
    }
}

uint8_t ask_unit(bool filled, uint8_t present)
{
    for (;;) {
        ask(unit_prompt, filled ? no_change : "");
        const key_code key = read_key();
        if (key == key_enter && filled)
            return present;
        if (is_digit_up_to(key, '3')) {
            echo(key);
            return static_cast<uint8_t>(key - '0');
        }
        beep();
    }
}

// The port comes as a standard input line, whose 32-byte buffer takes at most 31 characters.
uint16_t ask_secondary_port()
{
    for (;;) {
        ask(port_prompt);
        const uint16_t length = dos_read_stdin_line(installation.input_line, sizeof installation.input_line);
        if (length == 0) {
            set_cursor(question_row, default_port_column);
            con_printf("370");
            return secondary_port;
        }
        const uint16_t port = parse_hex(installation.input_line);
        if (port != 0 && port != not_a_number)
            return port;
        beep();
    }
}

// ENTER on a filled entry leaves port and flags as they are.
void ask_adapter(bool filled, uint16_t& port, uint8_t& flags)
{
    for (;;) {
        ask(adapter_prompt, filled ? no_change : "");
        const key_code key = read_key();
        if (key == key_enter && filled)
            return;
        if (key == 'P' || key == 'p') {
            echo('P');
            port = primary_port;
            flags = 0;
            return;
        }
        if (key == 'S' || key == 's') {
            echo('S');
            port = ask_secondary_port();
            ask(compaticard_prompt);
            flags = ask_yes_no() ? compaticard_flag : 0;
            return;
        }
        beep();
    }
}

// The number at the start of the text as a 16-bit signed integer: blanks and tabs, an
// optional sign, then digits up to the first other character; no digits give 0.
int16_t leading_decimal(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    uint16_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = static_cast<uint16_t>(value * 10 + (*text - '0'));
        ++text;
    }
    if (negative)
        value = static_cast<uint16_t>(-value);
    return static_cast<int16_t>(value);
}

// Milliseconds, 1-28.
int16_t ask_step_ms(uint8_t present_step_rate)
{
    const uint8_t present_ms = static_cast<uint8_t>(present_step_rate * 2);
    const int16_t offered = (present_ms >= fastest_step && present_ms <= slowest_step) ? present_ms : default_step_ms;
    for (;;) {
        set_cursor(question_row, question_column);
        con_printf(step_prompt, attr_prompt, offered, attr_normal);
        const int16_t typed = edit_line(installation.input_line, sizeof installation.input_line - 1, true);
        if (typed <= 0) {
            con_printf("%d", offered);
            return offered;
        }
        const int16_t ms = leading_decimal(installation.input_line);
        if (ms >= fastest_step && ms <= slowest_step)
            return ms;
        beep();
    }
}
}  // namespace

// The answers are kept aside and written together once the last question has been
// answered; only the answer "none" changes the entry at once.
void edit_drive_entry(drive_entry& entry)
{
    const bool filled = entry.type != entry_empty;

    const uint8_t type = ask_type(filled, entry.type);
    if (type == type_none) {
        entry.flags = 0;
        entry.letter = entry_empty;
        entry.type = entry_empty;
        entry.unit = entry_empty;
        return;
    }
    clear_type_heading();

    const uint8_t letter = ask_letter(filled, entry.letter);
    const uint8_t unit = ask_unit(filled, entry.unit);
    uint16_t port = entry.port;
    uint8_t flags = entry.flags;
    ask_adapter(filled, port, flags);
    const int16_t step_ms = ask_step_ms(entry.step_rate);

    entry.type = type;
    entry.unit = unit;
    entry.letter = letter;
    entry.port = port;
    entry.step_rate = static_cast<uint8_t>((step_ms + 1) / 2);
    entry.flags = flags;
}

uint16_t parse_hex(const char* text)
{
    while (*text == ' ')
        ++text;
    uint16_t value = 0;
    for (;;) {
        const char c = *text;
        uint16_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint16_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint16_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint16_t>(c - 'a' + 10);
        else
            return not_a_number;
        value = static_cast<uint16_t>(value * 16 + digit);
        ++text;
        if (*text == '\0')
            return value;
    }
}
