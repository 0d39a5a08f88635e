#include "drives/drive_table.h"

#include "console/format.h"
#include "console/screen.h"

const char* const drive_type_names[highest_drive_type + 1] = {
    "Unknown type", "360K 5.25\"", "1.2M 5.25\"", "720K 3.5\" ", "1.44M 3.5\"", "8\"        ",
};

namespace {
constexpr uint8_t table_row = 4;
constexpr uint8_t first_entry_row = 7;
constexpr uint8_t bottom_row = 15;
constexpr uint8_t table_column = 5;

// Box characters of code page 437. A hex escape swallows every hex digit after it, so the
// literals are split wherever a letter A-F or a digit follows one.
const char* const table_header =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
    "     \xB3 \x02No.\x02 \xB3 \x02" "Drive\x02 \xB3 \x02Unit\x02 \xB3 \x02Port\x02 \xB3 "
    "\x02Seek Rate\x02 \xB3 \x02" "Flag\x02 \xB3 \x02" "Drive Type\x02 \xB3\n"
    "     \xC3\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\n";

const char* const empty_row =
    "\xB3 %d.  \xB3       \xB3      \xB3      \xB3           \xB3      \xB3            \xB3";

const char* const filled_row =
    "\xB3 %d.  \xB3   %c:  \xB3   %d  \xB3  %3x \xB3  %2d msec. \xB3  %s  \xB3 %s \xB3";

const char* const table_footer =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

// Brings a filled entry into the ranges the formatter accepts: unit 0-3, a known type, and a
// port within the ten bits an adapter decodes.
void normalise_entry(drive_entry& entry)
{
    entry.unit &= 3;
    if (entry.type > highest_drive_type)
        entry.type = drive_type_360k;
    entry.port &= 0x03FF;
}
}  // namespace

void show_drive_table(drive_entry* table)
{
    set_cursor(table_row, table_column);
    con_printf(table_header);
    for (int i = 0; i < drive_table_entries; ++i) {
        drive_entry& entry = table[i];
        set_cursor(static_cast<uint8_t>(first_entry_row + i), table_column);
        if (entry.letter == entry_empty) {
            con_printf(empty_row, i + 1);
            continue;
        }
        normalise_entry(entry);
        const uint16_t milliseconds = static_cast<uint16_t>(entry.step_rate * 2);
        const char* const flag = (entry.flags & compaticard_flag) ? "CC" : "--";
        con_printf(filled_row, i + 1, entry.letter, entry.unit, entry.port, milliseconds, flag,
                   drive_type_names[entry.type]);
    }
    set_cursor(bottom_row, table_column);
    con_printf(table_footer);
}
