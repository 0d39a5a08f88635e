// Shows a screen log: each screen the program showed, with the key that answered it. Reads
// the JSON Lines written by --screen-log and the binary log of DMSETUP under DOS alike.
// Plain text by default; --json writes either form as JSON Lines, so that the two can be
// compared; --ansi draws the screens in a terminal in their colours; --html writes them all
// to one page to step through.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/cp437.h"
#include "tools/ansi_screens.h"
#include "tools/durable_file.h"
#include "tools/html_screens.h"
#include "tools/screen_caption.h"
#include "tools/screen_log_reader.h"
#include "tools/show_screen_log_options.h"

namespace {

void print_frame(const screen_log::record& r, std::ostream& out)
{
    if (!r.exit)
        out << "---- waiting for a key; the script types " << screen_log::visible_label(r.key) << '\n';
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

void show(const std::vector<screen_log::record>& records, const screen_log::show_options& options)
{
    using screen_log::output_form;
    switch (options.form) {
    case output_form::text:
        for (const auto& r : records)
            print_frame(r, std::cout);
        break;
    case output_form::json:
        for (const auto& r : records)
            std::cout << screen_log::json_line(r) << '\n';
        break;
    case output_form::ansi:
        screen_log::write_ansi(records, std::cout);
        break;
    case output_form::html: {
        const bool from_stdin = options.log.empty() || options.log == "-";
        const std::string title = from_stdin ? "standard input" : options.log;
        const std::string page = screen_log::html_page(records, title);
        if (options.page == "-")
            std::cout << page;
        else
            screen_log::write_file_durably(options.page, page);
        break;
    }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::optional<screen_log::show_options> options;
    try {
        options = screen_log::parse_options(std::vector<std::string>(argv + 1, argv + argc), std::cout);
    } catch (const host::usage_error& error) {
        std::cerr << "show-screen-log: " << error.what() << '\n' << screen_log::usage_line << '\n';
        return 2;
    }
    if (!options)
        return std::cout.flush() ? 0 : 1;

    std::ifstream file;
    const bool from_stdin = options->log.empty() || options->log == "-";
    if (!from_stdin) {
        file.open(options->log, std::ios::binary);
        if (!file) {
            std::cerr << "show-screen-log: cannot open " << options->log << '\n';
            return 2;
        }
    }
    try {
        show(screen_log::read_log(from_stdin ? std::cin : file), *options);
    } catch (const screen_log::log_error& error) {
        std::cerr << "show-screen-log: " << error.what() << '\n';
        return 1;
    } catch (const screen_log::write_error& error) {
        std::cerr << "show-screen-log: " << error.what() << '\n';
        return 1;
    }
    if (!std::cout.flush()) {
        std::cerr << "show-screen-log: standard output cannot be written\n";
        return 1;
    }
    return 0;
}
