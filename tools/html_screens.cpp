#include "tools/html_screens.h"

#include "host/common/cp437.h"
#include "tools/screen_caption.h"
#include "tools/screen_page_assets.h"
#include "tools/screen_palette.h"

namespace screen_log {

namespace {

// A digest as CSP wants it: the base64 of its bytes, from the hex CMake gives.
std::string base64_of_hex(std::string_view hex)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (left > 1)
            group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (left > 2)
            group |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += left > 1 ? alphabet[group >> 6 & 63] : '=';
        out += left > 2 ? alphabet[group & 63] : '=';
    }
    return out;
}

std::string content_security_policy()
{
    return "default-src 'none'; style-src 'sha256-" + base64_of_hex(page_assets::style_sha256) +
           "'; script-src 'sha256-" + base64_of_hex(page_assets::script_sha256) +
           "'; base-uri 'none'; form-action 'none'";
}

std::string cell_class(uint8_t attr)
{
    std::string classes = "f" + std::to_string(foreground(attr)) + " b" + std::to_string(background(attr));
    if (blinks(attr))
        classes += " k";
    return classes;
}

// A glyph beyond ASCII (0x01-0x1F and 0x7F are pictures too) and the cursor cell get spans of
// their own, one cell wide.
bool cell_alone(const record& r, int row, int column)
{
    const uint8_t glyph = r.glyphs[row][column];
    return glyph >= 0x7F || (glyph > 0 && glyph < 0x20) || (row == r.cursor_row && column == r.cursor_column);
}

// One row: runs of cells of one attribute share a span.
void append_row(std::string& out, const record& r, int row)
{
    out += "<div class=\"row\">";
    int column = 0;
    while (column < columns) {
        const uint8_t attr = r.attrs[row][column];
        const auto alone = [&](int c) { return cell_alone(r, row, c); };
        int end = column + 1;
        if (!alone(column))
            while (end < columns && r.attrs[row][end] == attr && !alone(end))
                ++end;
        out += "<span class=\"" + cell_class(attr);
        if (alone(column))
            out += " w";
        if (row == r.cursor_row && column == r.cursor_column)
            out += " cur";
        out += "\">";
        std::string glyphs;
        for (int c = column; c < end; ++c)
            cp437::append_utf8(glyphs, cp437::to_unicode(r.glyphs[row][c]));
        out += html_escape(glyphs);
        out += "</span>";
        column = end;
    }
    out += "</div>\n";
}

void append_screen(std::string& out, const record& r, int number, int count, uint32_t bells)
{
    out += "<section class=\"screen";
    if (bells)
        out += " rang";
    out += "\" id=\"screen-" + std::to_string(number) + "\"";
    if (number > 1)
        out += " hidden";
    out += ">\n<p class=\"caption\">" + html_escape(caption(r, number, count, bells)) + "</p>\n";
    out += "<div class=\"cells\">\n";
    for (int row = 0; row < rows; ++row)
        append_row(out, r, row);
    out += "</div>\n</section>\n";
}

}  // namespace

std::string html_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string html_page(const std::vector<record>& records, std::string_view title)
{
    const std::string heading = html_escape(visible_label(title));
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + content_security_policy() + "\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>Screens of " + heading + "</title>\n";
    out += "<style>";
    out += page_assets::style;
    out += "</style>\n</head>\n<body>\n<h1>Screens of " + heading + "</h1>\n";
    out += "<nav><button type=\"button\" id=\"previous\">\xe2\x86\x90 Previous</button>"
           "<span id=\"position\"></span>"
           "<button type=\"button\" id=\"next\">Next \xe2\x86\x92</button></nav>\n<main>\n";
    if (records.empty())
        out += "<p>The log holds no screens.</p>\n";
    uint32_t bells = 0;
    const int count = static_cast<int>(records.size());
    for (int i = 0; i < count; ++i) {
        append_screen(out, records[i], i + 1, count, new_bells(records[i], bells));
        bells = records[i].beeps;
    }
    out += "</main>\n<script>";
    out += page_assets::script;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace screen_log
