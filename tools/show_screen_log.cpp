// Prints a screen log (JSON Lines, as written by --screen-log) as plain text: each screen the
// program showed, framed, with the key that answered it. For reading scripted runs.
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

void print_frame(const nlohmann::json& line, std::ostream& out)
{
    if (line.value("event", "") == "key")
        out << "---- waiting for a key; the script types " << line.value("key", "") << '\n';
    else
        out << "---- the run ended with exit code " << line.value("code", -1) << '\n';
    for (const auto& row : line.at("rows")) {
        std::string text = row.get<std::string>();
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out << "  |" << text << '\n';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::ifstream file;
    if (argc > 1) {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "show-screen-log: cannot open " << argv[1] << '\n';
            return 2;
        }
    }
    std::istream& in = argc > 1 ? file : std::cin;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty())
            continue;
        try {
            print_frame(nlohmann::json::parse(text), std::cout);
        } catch (const nlohmann::json::exception& error) {
            std::cerr << "show-screen-log: not a screen log line: " << error.what() << '\n';
            return 1;
        }
    }
    return 0;
}
