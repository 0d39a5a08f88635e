// The command line of show-screen-log.
//   show-screen-log [--json | --ansi | --html PAGE] [LOG | -] [--help] [--version]
#pragma once

#include <ostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace screen_log {

enum class output_form { text, json, ansi, html };

struct show_options {
    output_form form = output_form::text;
    std::string page;    // the page --html writes; "-": standard output
    std::string log;     // empty or "-": standard input
};

inline constexpr char usage_line[] = "usage: show-screen-log [--json | --ansi | --html PAGE] [LOG | -]";

class usage_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options of the arguments after the command's name. --help and --version write their
// text to out and give none; a wrong command line throws usage_error.
std::optional<show_options> parse_options(const std::vector<std::string>& args, std::ostream& out);

}  // namespace screen_log
