#include "host/machine/toml_nesting.h"

#include <vector>

namespace machines {

namespace {

// Levels are counted as the tables and arrays that hold a value: [a.b] opens two, [[a.b]]
// three (the array and its element), a key a.b.c = 1 two more below its header, and each
// array or inline table in a value one more, plus the dotted parts of the keys inside it.
class nesting_scan {
public:
    nesting_scan(std::string_view text, std::size_t limit) : text_(text), limit_(limit) {}

    std::optional<std::size_t> run()
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
                if (open_.empty())
                    place_ = place::statement_start;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
            } else if (place_ == place::statement_start) {
                start_statement(c);
            } else if (c == '"' || c == '\'') {
                skip_string(c);
            } else {
                step(c);
                ++at_;
            }
            if (level_ > limit_)
                return line_;
        }
        return std::nullopt;
    }

private:
    enum class place { statement_start, key, header_key, value, rest_of_line };

    struct bracket {
        char kind;
        std::size_t base;   // the level outside it
    };

    void start_statement(char c)
    {
        if (c == '[') {
            const bool array = at_ + 1 < text_.size() && text_[at_ + 1] == '[';
            at_ += array ? 2 : 1;
            level_ = array ? 2 : 1;
            array_header_ = array;
            place_ = place::header_key;
        } else {
            // A key/value pair: the character is looked at again as the key's first.
            level_ = header_level_;
            place_ = place::key;
        }
    }

    void step(char c)
    {
        switch (place_) {
        case place::header_key:
            if (c == '.') {
                ++level_;
            } else if (c == ']') {
                header_level_ = level_;
                place_ = place::rest_of_line;
                if (array_header_ && at_ + 1 < text_.size() && text_[at_ + 1] == ']')
                    ++at_;
            }
            break;
        case place::key:
            if (c == '.')
                ++level_;
            else if (c == '=')
                place_ = place::value;
            else if (c == '}')
                close();
            break;
        case place::value:
            if (c == '[' || c == '{') {
                open_.push_back({c, level_});
                ++level_;
                if (c == '{')
                    place_ = place::key;
            } else if (c == ',' && !open_.empty()) {
                level_ = open_.back().base + 1;
                if (open_.back().kind == '{')
                    place_ = place::key;
            } else if (c == ']' || c == '}') {
                close();
            }
            break;
        case place::statement_start:
        case place::rest_of_line:
            break;
        }
    }

    void close()
    {
        if (open_.empty())
            return;
        level_ = open_.back().base;
        open_.pop_back();
        place_ = place::value;
    }

    // Strings hold no structure: a dot, a bracket or a # in one is text.
    void skip_string(char quote)
    {
        const std::string_view three = quote == '"' ? "\"\"\"" : "'''";
        const bool escapes = quote == '"';
        if (text_.substr(at_, 3) == three) {
            at_ += 3;
            while (at_ < text_.size()) {
                if (text_.substr(at_, 3) == three) {
                    at_ += 3;
                    // Up to two quotes next to the closing ones are the string's own.
                    for (int extra = 0; extra < 2 && at_ < text_.size() && text_[at_] == quote;
                         ++extra)
                        ++at_;
                    return;
                }
                if (escapes && text_[at_] == '\\' && at_ + 1 < text_.size() &&
                    text_[at_ + 1] != '\n')
                    ++at_;
                if (text_[at_] == '\n')
                    ++line_;
                ++at_;
            }
            return;
        }
        ++at_;
        while (at_ < text_.size() && text_[at_] != '\n') {
            const char c = text_[at_++];
            if (c == quote)
                return;
            if (escapes && c == '\\' && at_ < text_.size() && text_[at_] != '\n')
                ++at_;
        }
        // Unclosed at the line's end: the parser stops there.
    }

    std::string_view text_;
    std::size_t limit_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    place place_ = place::statement_start;
    std::size_t level_ = 0;
    std::size_t header_level_ = 0;
    bool array_header_ = false;
    std::vector<bracket> open_;   // never more than limit_ deep: the scan stops beyond it
};

}  // namespace

std::optional<std::size_t> line_nested_deeper_than(std::string_view text, std::size_t limit)
{
    return nesting_scan(text, limit).run();
}

}  // namespace machines
