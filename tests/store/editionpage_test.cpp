#include "store/editionpage.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

std::string Page(const std::string& first, const std::string& second)
{
    return "<html><title>T</title><table><tr><TD width=80>" + first + "</TD><TD width=450>" + second +
           "</TD></tr></table></html>";
}

// The edition page is read from the margin cell only, and only when the marker holds a short
// line of text: the margin is untrusted like every page.
TEST(EditionPage, readFromTheMarginCellWhenItHoldsAShortText)
{
    const std::string marked = "學而<br>" + EditionPageMarkup("CHANT 001-1a");
    struct Case {
        const char* what;
        std::string page;
        int textCell;
        std::string editionPage;
    } cases[] = {
        {"margin second", Page("正文", marked), 0, "CHANT 001-1a"},
        {"margin first", Page(marked, "正文"), 1, "CHANT 001-1a"},
        {"a marker in the text cell is text", Page(marked, "正文"), 0, ""},
        {"no marker", Page("學而", "正文"), 0, ""},
        {"entities", Page("正文", EditionPageMarkup("A&B <1a> \"x\"")), 0, "A&B <1a> \"x\""},
        {"the first of two", Page("正文", EditionPageMarkup("1a") + EditionPageMarkup("1b")), 0, "1a"},
        {"not closed", Page("正文", std::string(kEditionPageStart) + "1a"), 0, ""},
        {"a tag inside", Page("正文", std::string(kEditionPageStart) + "<b>1a</b></span>"), 0, ""},
        {"a control character", Page("正文", std::string(kEditionPageStart) + "1\ta</span>"), 0, ""},
        {"longest", Page("正文", EditionPageMarkup(std::string(kMaxEditionPageBytes, 'x'))), 0,
         std::string(kMaxEditionPageBytes, 'x')},
        {"too long", Page("正文", EditionPageMarkup(std::string(kMaxEditionPageBytes + 1, 'x'))), 0, ""},
        {"longest written out", Page("正文", EditionPageMarkup(std::string(kMaxEditionPageBytes, '"'))), 0,
         std::string(kMaxEditionPageBytes, '"')},
        {"too long written out", Page("正文", EditionPageMarkup(std::string(kMaxEditionPageBytes + 1, '<'))), 0, ""},
        {"no page at all", "", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditionPageOf(c.page, c.textCell), c.editionPage) << c.what;
    EXPECT_EQ(EditionPageMarkup("A&B<1a>"), "<span class=\"edition-page\">A&amp;B&lt;1a&gt;</span>");
}

}  // namespace
}  // namespace varo
