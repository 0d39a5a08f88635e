// The command line of diskmill-setup:
//
//   diskmill-setup [--machine NAME|FILE] [--drive L=PATH[,ro][,part=N]]...
//                  [--keys KEYS | --keys-file FILE] [--screen-log FILE] [--quiet] [--help]
//                  [--version]
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/script/key_script.h"
#include "host/vpc/machine.h"

namespace cli {

// What a valid command line asks for.
struct invocation {
    vpc::machine_config machine;
    std::optional<script::key_script> keys;   // none: an interactive run
    std::optional<std::string> screen_log;    // a file, or "-" for standard output
    bool quiet = false;                       // no outcome line at the end
};

// The arguments without the command's name. Gives none when --help or --version has been
// answered on out; throws usage_error for anything wrong.
std::optional<invocation> parse_command_line(const std::vector<std::string>& args,
                                             std::ostream& out);

// The whole command: parses, runs entry on the virtual PC and gives the exit code. Output
// and messages go to out and err, so that a test can run the command in-process.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::function<void()>& entry);
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run(int argc, char** argv);

}  // namespace cli
