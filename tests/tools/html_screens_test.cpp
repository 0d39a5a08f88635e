// The page of screens: every cell of every screen in it as text, escaped; nothing that
// loads from elsewhere; the policy that allows only its own style and script.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/common/cp437.h"
#include "tests/tools/screen_fixture.h"
#include "tools/html_screens.h"

namespace {

std::string unescaped(std::string text)
{
    static const std::vector<std::pair<std::string, std::string>> references = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [reference, ch] : references) {
            if (text.compare(at, reference.size(), reference) == 0) {
                out += ch;
                at += reference.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

std::string without_tags(std::string_view markup)
{
    std::string out;
    bool in_tag = false;
    for (char c : markup) {
        if (c == '<')
            in_tag = true;
        else if (c == '>')
            in_tag = false;
        else if (!in_tag)
            out += c;
    }
    return out;
}

// The text of each row of the page, tags taken out and references read.
std::vector<std::string> rows_of(const std::string& page)
{
    static const std::string start = "<div class=\"row\">";
    std::vector<std::string> rows;
    for (auto at = page.find(start); at != std::string::npos; at = page.find(start, at)) {
        at += start.size();
        const auto end = page.find("</div>", at);
        rows.push_back(unescaped(without_tags(std::string_view(page).substr(at, end - at))));
    }
    return rows;
}

// The policy's sources for a directive: "'sha256-" and 44 characters of base64 ending in '='.
bool allows_one_digest(const std::string& policy, const std::string& directive)
{
    const std::string prefix = directive + " 'sha256-";
    const auto at = policy.find(prefix);
    if (at == std::string::npos)
        return false;
    const std::string digest = policy.substr(at + prefix.size(), 45);
    const bool base64 = digest.find_first_not_of(
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") == 43;
    return base64 && digest.substr(43) == "='" && policy.substr(at + prefix.size() + 45, 1) == ";";
}

std::string row_text(const screen_log::record& r, int row)
{
    std::string text;
    for (uint8_t glyph : r.glyphs[row])
        cp437::append_utf8(text, cp437::to_unicode(glyph));
    return text;
}

TEST(html_screens, every_cell_of_every_screen_is_on_the_page_as_text)
{
    std::vector<screen_log::record> run(2, test::blank_screen());
    // Every byte once, the markup characters among them.
    for (int i = 0; i < 256; ++i)
        test::put(run[0], i / 80, i % 80, std::string(1, static_cast<char>(i)), static_cast<uint8_t>(i));
    test::put(run[1], 24, 66, "</div><b>&amp;", 0x4F);
    run[1].cursor_row = 24;
    run[1].cursor_column = 79;

    const auto rows = rows_of(screen_log::html_page(run, "run.log"));
    ASSERT_EQ(rows.size(), 50u);
    for (int screen = 0; screen < 2; ++screen)
        for (int row = 0; row < 25; ++row)
            EXPECT_EQ(rows[screen * 25 + row], row_text(run[screen], row)) << "screen " << screen << " row " << row;
}

TEST(html_screens, cells_carry_their_colours_blinking_and_the_cursor)
{
    screen_log::record r = test::blank_screen();
    test::put(r, 3, 10, "OK", 0x1E);
    test::put(r, 3, 12, "\xdb", 0xCF);
    r.cursor_row = 3;
    r.cursor_column = 11;
    const std::string page = screen_log::html_page({r}, "run.log");
    // The run breaks at the cursor; the block, a glyph beyond ASCII, is a cell of its own.
    EXPECT_NE(page.find("<span class=\"f14 b1\">O</span><span class=\"f14 b1 w cur\">K</span>"
                        "<span class=\"f15 b4 k w\">\xe2\x96\x88</span>"),
              std::string::npos);
}

TEST(html_screens, texts_from_the_log_cannot_become_markup)
{
    screen_log::record r = test::blank_screen();
    r.key = "<script>alert('key')</script>\x1b";
    const std::string page = screen_log::html_page({r}, "\"><img src=x onerror=alert(1)>.log");

    EXPECT_NE(page.find("the key &quot;&lt;script&gt;alert(&#39;key&#39;)&lt;/script&gt;\\x1b&quot;"),
              std::string::npos);
    EXPECT_NE(page.find("<h1>Screens of &quot;&gt;&lt;img src=x onerror=alert(1)&gt;.log</h1>"), std::string::npos);
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
}

TEST(html_screens, the_page_loads_nothing_and_its_policy_allows_only_its_own_style_and_script)
{
    const std::string page = screen_log::html_page({test::blank_screen()}, "run.log");
    for (const char* loading : {"src=", "href=", "url(", "@import", "://"})
        EXPECT_EQ(page.find(loading), std::string::npos) << loading;

    const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    const auto at = page.find(meta);
    ASSERT_NE(at, std::string::npos);
    const std::string policy = page.substr(at + meta.size(), page.find('"', at + meta.size()) - at - meta.size());
    EXPECT_TRUE(policy.starts_with("default-src 'none'; style-src ")) << policy;
    EXPECT_TRUE(allows_one_digest(policy, "style-src")) << policy;
    EXPECT_TRUE(allows_one_digest(policy, "script-src")) << policy;
    EXPECT_TRUE(policy.ends_with("; base-uri 'none'; form-action 'none'")) << policy;
    EXPECT_EQ(page.find("unsafe"), std::string::npos);
    // Only the first screen shows before the script runs; the others wait, hidden.
    EXPECT_NE(page.find("<section class=\"screen\" id=\"screen-1\">"), std::string::npos);
}

TEST(html_screens, an_empty_log_says_so)
{
    const std::string page = screen_log::html_page({}, "empty.log");
    EXPECT_NE(page.find("The log holds no screens."), std::string::npos);
    EXPECT_EQ(page.find("<section"), std::string::npos);
}

}  // namespace
