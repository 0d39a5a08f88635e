#include "host/vpc/dos_paths.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace vpc {

namespace {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool valid_name(std::string_view name)
{
    static constexpr std::string_view forbidden = "\"*+,:;<=>?[]|";
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || forbidden.find(c) != std::string_view::npos;
    });
}

char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// The host name in folder that name stands for: the exact name when it is there, else the
// first (in byte order) that matches without regard to case.
std::optional<std::string> find_entry(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error)
        return name;
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (same_name(candidate, name) && (!found || candidate < *found))
            found = std::move(candidate);
    }
    return found;
}

bool inside(const fs::path& real, const fs::path& root)
{
    return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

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

std::optional<host_entry> resolve_dos_path(const fs::path& root,
                                           const std::vector<std::string>& names, uint16_t* error)
{
    const auto fail = [error](uint16_t code) -> std::optional<host_entry> {
        *error = code;
        return std::nullopt;
    };
    std::vector<fs::path> folders{root};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const bool last = i + 1 == names.size();
        if (name == ".")
            continue;
        if (name == "..") {
            if (folders.size() == 1)
                return fail(dos_path_not_found);
            folders.pop_back();
            continue;
        }
        const auto host_name = find_entry(folders.back(), name);
        if (!host_name) {
            if (last)
                return host_entry{folders.back(), name, false, {}};
            return fail(dos_path_not_found);
        }
        std::error_code host_error;
        fs::path real = fs::canonical(folders.back() / *host_name, host_error);
        if (host_error || !inside(real, root))
            return fail(last ? dos_file_not_found : dos_path_not_found);
        if (last)
            return host_entry{folders.back(), *host_name, true, std::move(real)};
        if (!fs::is_directory(real, host_error))
            return fail(dos_path_not_found);
        folders.push_back(std::move(real));
    }
    // The path ends at a folder ("C:\", "DIR\..").
    fs::path folder = folders.back();
    return host_entry{folder.parent_path(), folder.filename().string(), true, folder};
}

}  // namespace vpc
