#include "tools/screen_log_reader.h"

#include <cstring>
#include <iterator>

#include <nlohmann/json.hpp>

#include "dos/screen_log_format.h"
#include "host/common/cp437.h"

namespace screen_log {

namespace {

using json = nlohmann::ordered_json;
namespace format = screen_log_format;

static_assert(format::rows == rows && format::columns == columns);

std::vector<record> read_binary(const std::string& bytes)
{
    std::vector<record> records;
    std::size_t at = sizeof format::magic;
    const auto take = [&](std::size_t count) {
        if (bytes.size() - at < count)
            throw log_error("the binary log ends inside record " + std::to_string(records.size() + 1));
        const char* start = bytes.data() + at;
        at += count;
        return reinterpret_cast<const uint8_t*>(start);
    };
    while (at < bytes.size()) {
        const uint8_t* head = take(sizeof(format::record_head));
        record r;
        if (head[0] != format::event_key && head[0] != format::event_exit)
            throw log_error("record " + std::to_string(records.size() + 1) + " has an unknown event");
        r.exit = head[0] == format::event_exit;
        r.code = head[1];
        r.cursor_row = head[2];
        r.cursor_column = head[3];
        r.beeps = head[4] | head[5] << 8;
        r.deepest_stack = head[6] | head[7] << 8;
        if (head[8] > format::longest_label)
            throw log_error("record " + std::to_string(records.size() + 1) + " has a key label too long");
        const uint8_t* label = take(head[8]);
        r.key.assign(reinterpret_cast<const char*>(label), head[8]);
        const uint8_t* screen = take(format::screen_bytes);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                r.glyphs[row][column] = screen[(row * columns + column) * 2];
                r.attrs[row][column] = screen[(row * columns + column) * 2 + 1];
            }
        }
        records.push_back(std::move(r));
    }
    return records;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw log_error(std::string("not a hex digit: ") + c);
}

record from_json(const json& line)
{
    record r;
    r.exit = line.at("event").get<std::string>() == "exit";
    if (r.exit)
        r.code = line.at("code").get<int>();
    else
        r.key = line.at("key").get<std::string>();
    r.cursor_row = line.at("cursor").at(0).get<int>();
    r.cursor_column = line.at("cursor").at(1).get<int>();
    r.beeps = line.at("beeps").get<uint32_t>();
    const json& text = line.at("rows");
    const json& attrs = line.at("attrs");
    if (text.size() != rows || attrs.size() != rows)
        throw log_error("a screen needs 25 rows");
    for (int row = 0; row < rows; ++row) {
        const std::string utf8 = text[row].get<std::string>();
        std::string_view rest = utf8;
        for (int column = 0; column < columns; ++column) {
            const auto decoded = cp437::decode_utf8(rest);
            if (!decoded)
                throw log_error("row " + std::to_string(row) + " is short or not UTF-8");
            const auto byte = cp437::from_unicode(decoded->ch);
            r.glyphs[row][column] = decoded->ch == U' ' ? ' ' : byte.value_or('?');
            rest.remove_prefix(decoded->length);
        }
        const std::string hex = attrs[row].get<std::string>();
        if (hex.size() != columns * 2)
            throw log_error("attrs row " + std::to_string(row) + " needs 160 hex digits");
        for (int column = 0; column < columns; ++column)
            r.attrs[row][column] =
                static_cast<uint8_t>(hex_digit(hex[column * 2]) << 4 | hex_digit(hex[column * 2 + 1]));
    }
    return r;
}

}  // namespace

std::vector<record> read_log(std::istream& in)
{
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() >= sizeof format::magic &&
        std::memcmp(bytes.data(), format::magic, sizeof format::magic) == 0)
        return read_binary(bytes);

    std::vector<record> records;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string_view text(bytes.data() + start, end - start);
        start = end + 1;
        if (text.empty())
            continue;
        try {
            records.push_back(from_json(json::parse(text)));
        } catch (const json::exception& error) {
            throw log_error(std::string("not a screen log line: ") + error.what());
        }
    }
    return records;
}

std::string json_line(const record& r)
{
    static constexpr char hex[] = "0123456789abcdef";
    json line;
    line["event"] = r.exit ? "exit" : "key";
    if (r.exit)
        line["code"] = r.code;
    else
        line["key"] = r.key;
    line["cursor"] = {r.cursor_row, r.cursor_column};
    line["beeps"] = r.beeps;
    json text = json::array();
    json attrs = json::array();
    for (int row = 0; row < rows; ++row) {
        std::string glyphs;
        std::string attr;
        for (int column = 0; column < columns; ++column) {
            cp437::append_utf8(glyphs, cp437::to_unicode(r.glyphs[row][column]));
            attr += hex[r.attrs[row][column] >> 4];
            attr += hex[r.attrs[row][column] & 0x0F];
        }
        text.push_back(std::move(glyphs));
        attrs.push_back(std::move(attr));
    }
    line["rows"] = std::move(text);
    line["attrs"] = std::move(attrs);
    return line.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace screen_log
