// Key scripts from arbitrary text: the parser either gives keys or reports the script wrong;
// reading the keys gives as many as it counted, each labelled by its own text, and each key
// is written back by its label as a script that types the same key.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/script/key_names.h"
#include "host/script/key_script.h"

namespace {

[[noreturn]] void violation(const char* what, const std::string& label)
{
    std::fprintf(stderr, "violation: %s (label \"%s\")\n", what, label.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    script::key_script items;
    try {
        items = script::parse_key_script(std::string(text));
    } catch (const script::key_script_error&) {
        return 0;
    }
    std::size_t count = 0;
    for (const auto& item : items) {
        const std::string written(item.label);
        if (written.empty())
            violation("an item without a label", written);
        if (item.expect) {
            // Written back, an <Expect> looks for the same text and types nothing.
            const script::key_script again = script::parse_key_script(written);
            if (again.size() != 0 || again.begin() == again.end() ||
                again.begin()->expect != item.expect)
                violation("the label of an <Expect> is not the same <Expect>", written);
            if (item.expect->size() > script::longest_expect)
                violation("an <Expect> longer than a screen row", written);
            continue;
        }
        ++count;
        if (script::parse_key_script(written).size() != 1)
            violation("the label of an item is not one key", written);
        const std::string label = script::key_label(item.key);
        script::key_script again;
        try {
            again = script::parse_key_script(label);
        } catch (const script::key_script_error&) {
            violation("the label of a parsed key does not parse", label);
        }
        if (again.size() != 1)
            violation("the label of a parsed key is not one key", label);
        const vpc::keystroke& k = item.key;
        const vpc::keystroke r = again.begin()->key;
        // A key is known by its ASCII byte, and by its scan code only when it has none.
        if (r.ascii != k.ascii || r.sets_break != k.sets_break || (k.ascii == 0 && r.scan != k.scan))
            violation("the label of a parsed key types another key", label);
    }
    if (count != items.size())
        violation("reading the script gives another number of keys than it counted", "");
    return 0;
}
