// Key scripts: the keystrokes of a scripted run, written as text.
//
// Every character is one keystroke, except <Name> for a named key (<Enter>, <F1>, <Alt-X>,
// <lt> for "<", ...), <Ahead> before a key that is typed ahead, <Expect "TEXT">, which lets
// the run go on only while the screen shows TEXT, and line ends, which are ignored. UTF-8
// characters type their code page 437 byte.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/vpc/virtual_pc.h"

namespace script {

// The longest text an <Expect> may look for: one screen row.
constexpr std::size_t longest_expect = 80;

// A key, or an <Expect> (which types nothing).
struct key_item {
    vpc::keystroke key;
    bool ahead = false;       // enters the keyboard buffer as soon as the key before is taken
    std::string_view label;   // the item as the script writes it: "Y", "<Enter>"
    std::optional<std::string> expect;   // <Expect "TEXT">: TEXT in code page 437
    std::size_t at = 0;                  // where the item starts in the script
};

// A script that does not parse; the message names the line and column of the fault.
class key_script_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A script that parsed. It keeps nothing but its text: its keys are read from the text again
// as they are taken, so a script needs no more memory than it has bytes. Iterators and the
// labels they give point into the text, so they last as long as the script and are lost
// when it is moved.
class key_script {
public:
    class iterator;

    key_script() = default;   // no keys
    // Throws key_script_error for the first fault.
    explicit key_script(std::string text);

    // The keys, not counting <Expect>s.
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // "line 2, column 5": where byte at of the script stands; at the end, just past it.
    std::string position(std::size_t at) const;
    std::string position_of_end() const { return position(text_.size()); }
    iterator begin() const;
    iterator end() const;

private:
    std::string text_;
    std::size_t size_ = 0;
};

class key_script::iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = key_item;
    using difference_type = std::ptrdiff_t;
    using pointer = const key_item*;
    using reference = const key_item&;

    iterator() = default;
    const key_item& operator*() const { return item_; }
    const key_item* operator->() const { return &item_; }
    iterator& operator++();
    iterator operator++(int)
    {
        iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

private:
    friend class key_script;
    iterator(std::string_view text, std::size_t from);

    std::string_view text_;
    std::size_t at_ = 0;     // where the item starts, text_.size() at the end
    std::size_t next_ = 0;   // where the item after it is looked for
    key_item item_;
};

key_script parse_key_script(std::string text);

}  // namespace script
