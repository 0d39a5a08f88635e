// How deep a parsed TOML document nests, counted from what the parser built: the oracle that
// the machine-file reader's nesting scan is held to, in the tests and the fuzz target alike.
#pragma once

#include <toml++/toml.h>

#include <algorithm>
#include <cstddef>

namespace test {

// A table or array is a level above its deepest member; a value is none.
inline std::size_t toml_levels(const toml::node& node)
{
    std::size_t deepest = 0;
    if (const toml::table* table = node.as_table()) {
        for (const auto& [key, member] : *table)
            deepest = std::max(deepest, toml_levels(member));
    } else if (const toml::array* array = node.as_array()) {
        for (const toml::node& member : *array)
            deepest = std::max(deepest, toml_levels(member));
    } else {
        return 0;
    }
    return deepest + 1;
}

}  // namespace test
