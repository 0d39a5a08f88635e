#include "tools/show_screen_log_options.h"

#include <CLI/CLI.hpp>

namespace screen_log {

std::optional<show_options> parse_options(const std::vector<std::string>& args, std::ostream& out)
{
    CLI::App app("Shows the screens of a screen log: the JSON Lines of diskmill-setup --screen-log "
                 "or the binary log of DMSETUP under DOS.",
                 "show-screen-log");
    show_options given;
    bool json = false;
    bool ansi = false;
    bool version = false;
    CLI::Option* json_flag = app.add_flag("--json", json, "Write the screens as the JSON Lines of --screen-log");
    CLI::Option* ansi_flag =
        app.add_flag("--ansi", ansi, "Show the screens in a terminal, in their colours, with the cursor");
    CLI::Option* html_option =
        app.add_option("--html", given.page, "Write every screen to one self-contained web page, PAGE (- for standard output)")
            ->type_name("PAGE");
    json_flag->excludes(ansi_flag)->excludes(html_option);
    ansi_flag->excludes(html_option);
    app.add_option("log", given.log, "The screen log; - or none for standard input")->type_name("LOG");
    app.add_flag("--version", version, "Print the version and end");
    app.footer("Without an option, each screen is printed as plain text. Exit codes: 0 shown, "
               "1 the log cannot be read or the output cannot be written, 2 a wrong command line "
               "or a log that cannot be opened.");

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        throw host::usage_error(error.what());
    }
    if (version) {
        out << "show-screen-log " << DISKMILL_VERSION << "\n";
        return std::nullopt;
    }
    if (*html_option && given.page.empty())
        throw host::usage_error("--html needs the name of the page to write");
    given.form = json ? output_form::json : ansi ? output_form::ansi : *html_option ? output_form::html
                                                                                    : output_form::text;
    return given;
}

}  // namespace screen_log
