#include "console/keyboard.h"

#include "console/format.h"
#include "console/screen.h"
#include "pc/pc.h"

namespace {

constexpr uint8_t break_bit = 0x80;
constexpr uint8_t bell = 0x07;
constexpr uint8_t block_char = 0xDB;
constexpr text_attr block_attr = 0x87;   // blinking light grey
constexpr uint8_t break_low_byte = 0xFF;
constexpr uint8_t backspace = 0x08;

// One call of the line editor.
struct line_editor {
    char* position;   // where the next character goes
    uint16_t count;
    uint16_t room;
    bool show_cursor;
};

void show_block(const line_editor& editor)
{
    if (!editor.show_cursor)
        return;
    put_cell(block_char, block_attr);
    put_cell(backspace, attr_normal);
}

// Erases the last typed character; the block, when shown, moves back onto its cell.
void rubout_char(line_editor* editor)
{
    if (editor->count == 0)
        return;
    if (editor->show_cursor) {
        put_cell(' ', attr_normal);
        put_cell(backspace, attr_normal);
    }
    put_cell(backspace, attr_normal);
    put_cell(' ', attr_normal);
    put_cell(backspace, attr_normal);
    --editor->count;
    ++editor->room;
    --editor->position;
}

}  // namespace

key_code read_key()
{
    const bios_keystroke key = bios_read_keystroke();
    if (key.ascii != 0)
        return key.ascii;
    const uint8_t flag = bios_break_flag();
    bios_set_break_flag(static_cast<uint8_t>(flag & ~break_bit));
    if ((flag & break_bit) != 0)
        return key_break;
    return static_cast<key_code>(0x80 | key.scan);
}

void flush_keys()
{
    while (bios_key_waiting())
        bios_read_keystroke();
}

uint16_t ask_yes_no()
{
    for (;;) {
        flush_keys();
        const uint8_t answer = static_cast<uint8_t>(read_key());
        if (answer == 'Y' || answer == 'y')
            return 1;
        if (answer == 'N' || answer == 'n')
            return 0;
        beep();
    }
}

key_code press_any_key()
{
    con_printf("\n%aPress any key to continue...%a", attr_yellow, attr_normal);
    flush_keys();
    return read_key();
}

void beep() { dos_write_stdout("\x07", 1); }

int16_t edit_line(char* buffer, uint16_t max, bool show_cursor)
{
    line_editor editor{buffer, 0, max, show_cursor};
    show_block(editor);
    for (;;) {
        const uint8_t key = static_cast<uint8_t>(read_key());
        if (key == key_enter) {
            *editor.position = 0;
            if (editor.show_cursor)
                put_cell(' ', attr_normal);
            return static_cast<int16_t>(editor.count);
        }
        if (key == key_escape) {
            while (editor.count != 0)
                rubout_char(&editor);
        } else if (key == key_backspace || key == key_left) {
            rubout_char(&editor);
        } else if (key < 0x20) {
            // other control keys are ignored without a bell
        } else if (key == break_low_byte) {
            buffer[0] = 0;
            return -1;
        } else if (editor.room == 0) {
            put_cell(bell, attr_normal);
            continue;   // the block is still in place
        } else {
            put_cell(key, attr_normal);
            *editor.position++ = static_cast<char>(key);
            ++editor.count;
            --editor.room;
        }
        show_block(editor);
    }
}
