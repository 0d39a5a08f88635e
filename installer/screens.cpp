#include "installer/screens.h"

#include "console/format.h"
#include "console/keyboard.h"

namespace {

const char* const welcome_lines[] = {
    "               \x02" "Diskmill CONFIGURATION PROGRAM Ver. 1.70\x02",
    "",
    "",
    "",
    "This program configures Diskmill, a mass formatter for diskettes.",
    "",
    "You may not need to configure Diskmill at all if your system has no unusual",
    "diskette hardware, that is, if it is a PC XT or compatible with one or two",
    "360K 5.25-inch diskette drives, or a PC AT or compatible with one or two",
    "diskette drives of any type.  \x02If you\x02",
    "\x02" "don't need to configure Diskmill, press ESCape now.\x02",
    "",
    "If your system is a PC XT or compatible with 3.5-inch or high-density",
    "diskette drives, or a PC AT or compatible with more than two diskette drives,",
    "you will need to specify its configuration.",
    "",
    "The configuration can be run from a diskette or from a hard disk.  It selects",
    "the types of your diskette drives and the type of your processor, and copies",
    "the installed Diskmill to a destination drive of your choice.",
    "",
    "\x02Press any key to continue or ESCape to quit...\x02 ",
    "",
};

const char* const source_lines[] = {
    "",
    "Diskmill is normally installed from drive A:, but you may name another drive",
    "and path as the source of the installation instead.  Either way, the disk",
    "that holds the file \"DISKMILL.COM\" must be in its drive when you answer the",
    "question below.",
    "",
    "\x02Please enter the source drive and path name or just press ENTER if\x02",
    ("\x02" "Drive A: is to be used.\x02"),
};

const char* const boot_offer_lines[] = {
    "",
    "Diskmill normally formats diskettes with a copy of a DOS 4.0 compatible boot",
    "sector.  If you prefer, you may replace it with a boot sector of your own",
    "choice, which the configuration program then reads from a diskette or a",
    "hard disk that holds it.",
    "",
    "\x02Press Y if you want to replace the default boot sector with one of your\x02",
    "\x02own, or press N if you want to use Diskmill's default boot sector.\x02",
};

const char* const boot_drive_lines[] = {
    "",
    "You've asked that Diskmill use a different boot sector.  Make sure the",
    "drive containing the boot sector is ready and press the \x02letter\x02 of that",
    "drive to read the disk.",
    "",
    ("If you've changed your mind, press \x02" "Esc\x02 to forget about this..."),
};

const char* const boot_unreadable_lines[] = {
    "The configuration program could not read the disk that you specified for",
    "the replacement boot sector.  If you want to retry the operation, press",
    "\x02Y\x02; otherwise press \x02N\x02 to forget about it...",
};

const char* const machine_class_lines[] = {
    "If your machine is of the XT type but is fitted with a multiple-density",
    "diskette controller, it may be treated as an AT-class machine, so that",
    "Diskmill can make full use of the controller.",
    "",
    "A Toshiba 3100, on the other hand, is likely to need declaring as an XT-type",
    "machine for its diskette drives to operate correctly, even when the class",
    "proposed below is the AT class.",
    "",
    "",
};

const char* const destination_lines[] = {
    "On what disk drive will the configured Diskmill reside?",
    "",
    "The destination may be the drive you are installing from or any other disk",
    "drive of your computer.",
    "",
    "\x02" "Enter the name of the destination drive (drive letter only) for\x02",
    "\x02this installation, follwed by a colon, or press ENTER if the\x02",
    "\x02" "destination is drive %s.\x02",
};

const char* const not_written_lines[] = {
    "",
    "There is a problem with accessing files on %s.  If the problem persists,",
    "please refer to the documentation that comes with Diskmill for more",
    "information.",
    "",
    "\x02Press any key to return to DOS.\x02",
};

const char* const no_image_lines[] = {
    "",
    "",
    "The diskette in drive %s does not contain the file Diskmill.COM or there",
    "has been a read error.  Please correct the problem and run the configuration",
    "program again.",
    "",
    "\x02Press any key to return to DOS.\x02",
};

const char* const directory_lines[] = {
    "",
    "Where do you keep your command files (the files whose names end with .COM",
    "or .EXE) on the destination disk?  The configured Diskmill is written to",
    "the directory you name here.",
    "",
    "\x02Press ENTER if you want Diskmill installed in the root directory (\\)\x02",
    "\x02or type the name of a subdirectory (e.g., \\DOS).\x02",
    "",
};

const char* const not_created_lines[] = {
    "",
    "The directory you named does not exist, or the disk drive has serious",
    "problems, so the configured Diskmill could not be created there.  You may",
    "name the directory again.",
    "",
    "\x02Press Y if you want to specify a new (sub)directory or N if you would\x02",
    "\x02rather return to DOS -\x02 ",
    "",
};

const char* const completion_lines[] = {
    "                   \x02" "Diskmill IS NOW CONFIGURED.\x02",
    "",
    "\x02" "Configuration of Diskmill is now complete.\x02",
    "",
    "You may run the configuration program again at any time to change a setting.",
    "",
    "Please run the configuration program again whenever you change your diskette",
    "drives or your diskette controller.",
    "",
    "",
    "\x02Press any key to return to DOS.\x02",
};

const char* const same_drive_lines[] = {
    "",
    "If a diskette is to hold the configured Diskmill, please remove the ",
    "Diskmill diskette from drive %s and insert a newly formatted diskette.",
    "",
    "\x02Press any key when ready or ESC to return to DOS.\x02",
    "",
};

const char* const table_columns_lines[] = {
    "The next screen shows the diskette drives as Diskmill will know them.  The",
    "column headings have the following meanings:",
    "",
    "    \x02NO.\x02     The number by which the entry is referred to.",
    "",
    "    \x02" "DRIVE\x02   The letter by which Diskmill will know a diskette drive.  It",
    "            should match the letter that DOS uses for the drive, but it",
    "            may be any letter of your choice.",
    "",
    "    \x02UNIT\x02    The physical unit number of the drive on its diskette adapter.",
    "            Some adapters can address only units 0 and 1; others can",
    "            address units 0 to 3.",
    "            Drive A: is usually unit 0, and drive B: is usually unit 1.",
    "            The drives on a second diskette adapter are numbered again",
    "            from 0.",
    "",
    "    \x02" "DRIVE TYPE\x02 The type of media the drive can support.",
    "",
    "    \x02STEP RATE\x02 The time needed to move the read/write heads one cylinder;",
    "            it is usually left at 6 milliseconds.",
};

const char* const explicit_config_lines[] = {
    "Answer \x02Y\x02 to the following question if you want to specify your diskette",
    "configuration information.  Answer \x02N\x02 if you want Diskmill to",
    "determine the configuration each time it is run.",
    "",
    "You will need to specify your configuration (answer: \x02Y\x02) if you have",
    "added a second diskette adapter card, external diskette drives or diskette",
    "drivers to your system.",
    "",
    "",
    ("\x02" "Do you want to specify the diskette configuration explicitly?\x02 (Y or N)"),
};

const char* const no_config_block_lines[] = {
    "You are probably installing a copy of Diskmill that does not match this",
    "version of the configuration program.  Please check the source of the",
    "Diskmill file you are installing, and run the configuration program again.",
    "",
    "\x02Press any key to exit to DOS.\x02",
};

template <uint16_t count>
constexpr screen_text lines_of(const char* const (&lines)[count])
{
    return screen_text{lines, count};
}

}  // namespace

const screen_text screen_table[screen_count] = {
    {nullptr, 0},
    lines_of(welcome_lines),
    lines_of(source_lines),
    lines_of(boot_offer_lines),
    lines_of(boot_drive_lines),
    lines_of(boot_unreadable_lines),
    lines_of(machine_class_lines),
    lines_of(destination_lines),
    {nullptr, 0},
    lines_of(not_written_lines),
    lines_of(no_image_lines),
    lines_of(directory_lines),
    lines_of(not_created_lines),
    lines_of(completion_lines),
    lines_of(same_drive_lines),
    lines_of(table_columns_lines),
    lines_of(explicit_config_lines),
    lines_of(no_config_block_lines),
};

void show_screen(screen_id id, const char* argument)
{
    flush_keys();
    if (id >= screen_count)
        return;
    const format_word words[1] = {to_format_word(argument ? argument : "")};
    const format_args args{words, 1};
    const screen_text& screen = screen_table[id];
    for (uint16_t line = 0; line < screen.line_count; ++line) {
        con_vprintf(screen.lines[line], args);
        con_printf("\n");
    }
}
