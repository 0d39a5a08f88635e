// The BIOS keyboard buffer, its break flag, and the DOS standard input line read from it.
#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"

namespace vpc {

namespace {

constexpr uint8_t break_bit = 0x80;
constexpr uint8_t key_backspace = 0x08;
constexpr uint8_t key_enter = 0x0D;
constexpr uint8_t key_escape = 0x1B;
constexpr uint8_t key_ctrl_c = 0x03;

bool is_printable(uint8_t ascii) { return ascii >= 0x20; }

}  // namespace

void virtual_pc::push_key(keystroke key) { keyboard_.push_back(key); }

keystroke virtual_pc::read_keystroke()
{
    screen_at_key_ = screen_;
    asked_for_key_ = true;
    while (keyboard_.empty()) {
        if (!front_.wait_for_key(*this))
            throw program_exit{exit_keys_ran_out};
    }
    keystroke key = keyboard_.front();
    keyboard_.pop_front();
    if (key.sets_break) {
        break_flag_ |= break_bit;
        key = keystroke{0, 0, true};
    }
    front_.key_taken(*this);
    return key;
}

bool virtual_pc::key_waiting()
{
    front_.poll_keys(*this);
    return !keyboard_.empty();
}

uint16_t virtual_pc::read_stdin_line(char* buffer, uint16_t capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    uint16_t length = 0;
    const int start_column = cursor_column_;
    const auto erase_one = [&] {
        --length;
        write_stdout("\b \b", 3);
    };

    for (;;) {
        const keystroke key = read_keystroke();
        if (key.sets_break || key.ascii == key_ctrl_c) {
            write_stdout("^C\r\n", 4);
            throw program_exit{1};
        }
        if (key.ascii == key_enter) {
            write_stdout("\r\n", 2);
            break;
        }
        if (key.ascii == key_backspace) {
            if (length > 0)
                erase_one();
        } else if (key.ascii == key_escape) {
            // As DOS has it: the line is given up with a backslash, and typing starts again
            // on the next line, under the start of the old one.
            write_stdout("\\\r\n", 3);
            for (int column = 0; column < start_column; ++column)
                teletype(' ');
            length = 0;
        } else if (is_printable(key.ascii)) {
            if (length + 1 >= capacity) {
                teletype('\a');
            } else {
                buffer[length++] = static_cast<char>(key.ascii);
                teletype(key.ascii);
            }
        }
    }
    buffer[length] = '\0';
    return length;
}

}  // namespace vpc
