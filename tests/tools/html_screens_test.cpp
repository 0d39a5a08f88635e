// The page of screens: every cell of every screen in it as text, escaped; nothing that
// loads from elsewhere; the policy that allows only its own style and script.
#include <gtest/gtest.h>

#include <regex>
#include <string>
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

// The text of each row of the page, tags taken out and references read.
std::vector<std::string> rows_of(const std::string& page)
{
    std::vector<std::string> rows;
    const std::regex row("<div class=\"row\">(.*?)</div>");
    const std::regex tag("<[^>]*>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back(unescaped(std::regex_replace((*it)[1].str(), tag, "")));
    return rows;
}

std::string row_text(const screen_log::record& r, int row)
{
    std::string text;
    for (uint8_t glyph : r.glyphs[row])
        cp437::append_utf8(text, cp437::to_unicode(glyph));
    return text;
}

TEST(HtmlScreens, EveryCellOfEveryScreenIsOnThePageAsText)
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

TEST(HtmlScreens, CellsCarryTheirColoursBlinkingAndTheCursor)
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

TEST(HtmlScreens, TextsFromTheLogCannotBecomeMarkup)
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

TEST(HtmlScreens, ThePageLoadsNothingAndItsPolicyAllowsOnlyItsOwnStyleAndScript)
{
    const std::string page = screen_log::html_page({test::blank_screen()}, "run.log");
    for (const char* loading : {"src=", "href=", "url(", "@import", "://"})
        EXPECT_EQ(page.find(loading), std::string::npos) << loading;

    const std::regex policy("<meta http-equiv=\"Content-Security-Policy\" content=\""
                            "default-src 'none'; style-src 'sha256-[A-Za-z0-9+/]{43}='; "
                            "script-src 'sha256-[A-Za-z0-9+/]{43}='; base-uri 'none'; form-action 'none'\">");
    EXPECT_TRUE(std::regex_search(page, policy));
    EXPECT_EQ(page.find("unsafe"), std::string::npos);
    // Only the first screen shows before the script runs; the others wait, hidden.
    EXPECT_NE(page.find("<section class=\"screen\" id=\"screen-1\">"), std::string::npos);
}

TEST(HtmlScreens, AnEmptyLogSaysSo)
{
    const std::string page = screen_log::html_page({}, "empty.log");
    EXPECT_NE(page.find("The log holds no screens."), std::string::npos);
    EXPECT_EQ(page.find("<section"), std::string::npos);
}

}  // namespace
