// How deeply a TOML document nests tables and arrays, told from its text alone.
//
// The TOML parser recurses once for each level, also for the tables that dotted keys and
// table headers open (a key "a.a.a..." of 50,000 parts exhausts the stack), so a document
// nested deeper than any machine file needs is refused before the parser sees it. The scan
// follows strings, comments, keys and values as TOML writes them; it never counts fewer
// levels than the parser would build.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace machines {

constexpr std::size_t max_toml_nesting = 32;

// The line (counted from 1) where the document first nests deeper than limit, or none.
std::optional<std::size_t> line_nested_deeper_than(std::string_view text, std::size_t limit);

}  // namespace machines
