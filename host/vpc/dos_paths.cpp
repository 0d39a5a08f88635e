#include "host/vpc/dos_paths.h"

#include <algorithm>
#include <cctype>

namespace vpc {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool valid_name(std::string_view name)
{
    static constexpr std::string_view forbidden = "\"*+,:;<=>?[]|";
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos;
    });
}

char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::optional<dos_path> parse_dos_path(const char* path, int current_drive)
{
    if (!path)
        return std::nullopt;
    std::string_view text(path);
    dos_path parsed{current_drive, {}};
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = fold(text[0]);
        if (letter < 'A' || letter > 'Z')
            return std::nullopt;
        parsed.drive = letter - 'A';
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    while (!text.empty()) {
        const auto end = std::find_if(text.begin(), text.end(), is_separator);
        const std::string_view name(text.data(), static_cast<std::size_t>(end - text.begin()));
        text.remove_prefix(std::min(name.size() + 1, text.size()));
        if (name.empty())
            continue;   // a leading or repeated separator
        if (name != "." && name != ".." && !valid_name(name))
            return std::nullopt;
        parsed.names.emplace_back(name);
    }
    return parsed;
}

std::string dos_upper(std::string_view name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), fold);
    return upper;
}

bool same_dos_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace vpc
