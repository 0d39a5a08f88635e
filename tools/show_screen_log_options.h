// The command line of show-screen-log.
//   show-screen-log [--json | --ansi | --html PAGE] [LOG | -] [--help] [--version]
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/common/usage_error.h"

namespace screen_log {

enum class output_form { text, json, ansi, html };

struct show_options {
    output_form form = output_form::text;
    std::string page;    // the page --html writes; "-": standard output
    std::string log;     // empty or "-": standard input
};

inline constexpr char usage_line[] = "usage: show-screen-log [--json | --ansi | --html PAGE] [LOG | -]";

// The options of the arguments after the command's name. --help and --version write their
// text to out and give none; a wrong command line throws host::usage_error.
std::optional<show_options> parse_options(const std::vector<std::string>& args, std::ostream& out);

}  // namespace screen_log
