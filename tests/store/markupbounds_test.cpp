// The markup a page may give the text view: pages within the limits go as they are, byte for
// byte; deeper nesting, more tables inside tables or more work than the limits allow lose the
// tags past them and keep their text, and what comes out is what the limits let through.
#include "store/markupbounds.h"

#include <gtest/gtest.h>

#include <string>

namespace varo {
namespace {

std::string Repeat(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Nests open and close around inner, times deep.
std::string Nest(std::string_view open, std::string_view close, size_t times, std::string_view inner = "字")
{
    return Repeat(open, times) + std::string(inner) + Repeat(close, times);
}

// The rendered page's template with a few hits, as the renderer writes it.
const std::string kRenderedPage =
    "<html><head>\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>詩經</title>"
    "</head><div align=\"center\"><center><BODY>\t\t<TABLE border=1 cellPadding=0 cellSpacing=1 class=wd_gray "
    "height=477 width=635 bordercolor=\"#FFCC66\">\t\t<tr>  <TD height=477 width=80 vAlign=top align=\"center\" "
    "background=\"../Back.gif\">国风</TD>\t\t<TD height=477 width=450 vAlign=top align=\"center\"><h4>江有汜</h4>"
    "<p>江有汜，<a name=\"0000\"></a><b style='color:red;background:#D9D9D9;'>之</b>子归。</p>"
    "<p><font size=-1 color=\"#993366\">注</font></TD> \t\t</tr></table></div></div>\t\t</center></BODY></html>";

TEST(MarkupBounds, pagesWithinTheLimits_goAsTheyAre)
{
    const std::string cases[] = {
        kRenderedPage,
        // Paragraphs, list items, rows and cells left open, as old pages do: siblings, not nested.
        Repeat("<p>段", 5000), Repeat("<p><b>甲<i>乙<p>", 2000), "<ul>" + Repeat("<li>項", 3000) + "</ul>",
        "<table>" + Repeat("<tr><td>甲<td>乙", 3000) + "</table>",
        Repeat("<td>孤", 100),  // cells without a table get one, made for them
        // Markup inside quotes and comments is no tag.
        "<a title=\"" + Repeat("<b>", 500) + "\">x</a><!-- " + Repeat("<table>", 500) + " -->",
        Repeat("</b></font>", 1000),  // end tags that close nothing
        "a < b > c <> d </> e", Nest("<b>", "</b>", 99), Nest("<table><tr><td>", "</td></tr></table>", 4),
        std::string("<p>\xE3\x80\x80<b\xE3\x80\x80x='>'>字</b>"),  // U+3000 is white space to the view
    };
    for (const std::string& page : cases) {
        size_t left = 1;
        EXPECT_EQ(BoundMarkup(page, {}, &left), page) << page.substr(0, 80);
        EXPECT_EQ(left, 0u) << page.substr(0, 80);
    }
}

TEST(MarkupBounds, markupPastALimit_losesItsTagsAndKeepsItsText)
{
    struct Case {
        const char* name;
        std::string page;
        MarkupLimitsTag limits;
        std::string bounded;
    };
    MarkupLimitsTag depth2;
    depth2.depth = 2;
    MarkupLimitsTag tables1;
    tables1.tableDepth = 1;
    MarkupLimitsTag work10;
    work10.work = 10;  // a table (1), a row (3) and two cells (3 each) in it
    MarkupLimitsTag work3;
    work3.work = 3;
    const Case cases[] = {
        {"nesting", Nest("<b>", "</b>", 3, "x"), depth2, "<b><b>x</b></b>"},
        {"nesting with attributes", "<b id=1><i class='a>b'><u title=\"<\">x</u>y</i>z</b>", depth2,
         "<b id=1><i class='a>b'>xy</i>z</b>"},
        {"self-closed and empty elements do not nest", "<b><i><br/><img src=a.png><x/>y</i></b>", depth2,
         "<b><i><br/><img src=a.png><x/>y</i></b>"},
        // An inner table's rows and cells go up to the outer table.
        {"tables", "<table><tr><td>a<table><tr><td>b</td></tr></table></td></tr></table>", tables1,
         "<table><tr><td>a<tr><td>b</td></tr></td></tr></table>"},
        {"work in a table", "<table><tr><td>a<td>b<td>c</table>", work10, "<table><tr><td>a<td>bc</table>"},
        {"work of tags, end tags that close nothing too", "<p>a<p>b<p>c<p>d</b></b>", work3, "<p>a<p>b<p>cd"},
        // Text left in a row outside a cell would be lost to the view: it gets a cell.
        {"a cell left out after a row's last", "<table><tr><td>a</td><td>b</td><td>c</td></tr></table>", work10,
         "<table><tr><td>a</td><td>b</td><td>c"},
        {"a row's first cell left out", "<table><tr><td>a<tr><td>b</table>x", work10, "<table><tr><td>a<tr><td>bx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t left = 0;
        const std::string bounded = BoundMarkup(c.page, c.limits, &left);
        EXPECT_EQ(bounded, c.bounded);
        EXPECT_EQ(left > 0, bounded != c.page);
        // What comes out is what the limits let through: bounding it again changes nothing.
        EXPECT_EQ(BoundMarkup(bounded, c.limits), bounded);
    }
}

// The shapes that froze or crashed the view: tables nested 20 and 3,000 deep, 100,000 nested
// <b>, rows and tags by the hundred thousand. Each comes out within the limits with its text.
TEST(MarkupBounds, hostilePages_comeOutWithinTheLimitsWithTheirText)
{
    const std::string pages[] = {
        Nest("<table border=1 width=635><tr><td width=80>x</td><td width=450>", "</td></tr></table>", 20),
        Nest("<table><tr><td>", "</td></tr></table>", 3000),
        Nest("<b>", "</b>", 100000),
        Nest("<div><span>", "</span></div>", 50000),
        "<table>" + Repeat("<tr><td>字</td></tr>", 50000) + "</table>",
        Repeat("<b>字</b>", 300000),
        Repeat("</b>", 300000) + "字",
    };
    for (const std::string& page : pages) {
        size_t left = 0;
        const std::string bounded = BoundMarkup(page, {}, &left);
        EXPECT_GT(left, 0u) << page.substr(0, 60);
        EXPECT_LT(bounded.size(), page.size());
        EXPECT_EQ(BoundMarkup(bounded), bounded) << page.substr(0, 60);
        EXPECT_NE(bounded.find("字"), std::string::npos);
    }
}

}  // namespace
}  // namespace varo
