// Test names for table cases that have no name of their own: the case's text cut to letters,
// digits and underscores, and its place in the table, which keeps two alike texts apart.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace test {

inline std::string param_name(std::string_view text, std::size_t index)
{
    constexpr std::size_t longest = 32;
    std::string name;
    for (char c : text) {
        if (name.size() == longest)
            break;
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (!name.empty() && name.back() != '_')
        name += '_';
    return name + std::to_string(index);
}

}  // namespace test
