// Prints a screen log as plain text: each screen the program showed, framed, with the key that
// answered it. Reads the JSON Lines written by --screen-log and the binary log of DMSETUP
// under DOS alike; with --json it writes either as JSON Lines, so that the two can be compared.
//   show-screen-log [--json] [FILE]
#include <fstream>
#include <iostream>
#include <string>

#include "host/common/cp437.h"
#include "tools/screen_log_reader.h"

namespace {

void print_frame(const screen_log::record& r, std::ostream& out)
{
    if (!r.exit)
        out << "---- waiting for a key; the script types " << r.key << '\n';
    else
        out << "---- the run ended with exit code " << r.code << '\n';
    for (const auto& row : r.glyphs) {
        std::string text;
        for (uint8_t glyph : row)
            cp437::append_utf8(text, cp437::to_unicode(glyph));
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out << "  |" << text << '\n';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    bool as_json = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json" && !as_json)
            as_json = true;
        else if (!path && arg != "--json")
            path = argv[i];
        else {
            std::cerr << "usage: show-screen-log [--json] [FILE]\n";
            return 2;
        }
    }
    std::ifstream file;
    if (path) {
        file.open(path, std::ios::binary);
        if (!file) {
            std::cerr << "show-screen-log: cannot open " << path << '\n';
            return 2;
        }
    }
    try {
        for (const screen_log::record& r : screen_log::read_log(path ? file : std::cin)) {
            if (as_json)
                std::cout << screen_log::json_line(r) << '\n';
            else
                print_frame(r, std::cout);
        }
    } catch (const screen_log::log_error& error) {
        std::cerr << "show-screen-log: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
