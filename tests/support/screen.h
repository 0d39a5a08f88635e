// The text screen of a virtual PC as a test reads it: the characters (code page 437 bytes) and
// attributes of its 25 rows of 80 cells, and the cursor, taken at one moment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace test {

class screen {
public:
    // No rows: what a run that never started leaves.
    screen() = default;
    explicit screen(const vpc::virtual_pc& pc);

    // The 80 characters of a row.
    const std::string& row(int r) const { return rows_.at(r); }
    const std::vector<std::string>& rows() const { return rows_; }
    // The row from column `from` on, trailing blanks removed.
    std::string text(int r, int from = 0) const;
    // count characters from column `from`, blanks kept, cut at the end of the row.
    std::string cells(int r, int from, int count) const;
    // The same characters as UTF-8, to compare with readable text (box drawings and all).
    std::string utf8(int r, int from, int count) const;
    uint8_t ch(int r, int column) const { return static_cast<uint8_t>(rows_.at(r).at(column)); }
    uint8_t attr(int r, int column) const { return attrs_.at(r).at(column); }
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }

    // Whether any row holds the text.
    bool shows(std::string_view text) const;
    // Whether every cell holds a blank.
    bool blank() const;

private:
    std::vector<std::string> rows_;
    std::vector<std::vector<uint8_t>> attrs_;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
};

}  // namespace test
