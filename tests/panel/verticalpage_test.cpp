// Reading a page for the vertical view: the page document turned into lines, styles and anchors.
#include "panel/verticalpage.h"
#include "store/pagemarkup.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

// Wraps text in the annotation start and end markers from the page markup, so the reader gives
// those characters the kPageAnnotation style.
std::string Annotation(std::string_view text)
{
    return std::string(kAnnotationStart) + std::string(text) + std::string(kAnnotationEnd);
}

// A negative anchor means no anchor tag. Otherwise the anchor goes before the highlight start, so
// it marks the first highlighted character.
std::string Highlight(std::string_view text, int anchor = -1)
{
    return (anchor >= 0 ? AnchorTag(anchor) : std::string()) + std::string(kHighlightStart) + std::string(text) +
           std::string(kHighlightEnd);
}

// The renderer's template around a volume name and a page's text cell.
std::string Rendered(std::string_view margin, std::string_view cell)
{
    return "<html><head>\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>全唐詩 "
           "卷八十九</title></head><div align=\"center\"><center><BODY>\t\t<TABLE border=1>\t\t<tr>  <TD height=477 "
           "width=80>" +
           std::string(margin) + "</TD>\t\t<TD height=477 width=450 vAlign=top align=\"center\">" + std::string(cell) +
           "</TD> \t\t</tr></table></div></div>\t\t</center></BODY></html>";
}

// Collects the characters whose style bits include any bit of the given style. It indexes styles
// by text position, so it relies on styles being as long as text.
std::u16string StyledText(const VerticalPageTag& page, uint8_t style)
{
    std::u16string text;
    for (size_t i = 0; i < page.text.size(); ++i) {
        if (page.styles[i] & style)
            text += page.text[i];
    }
    return text;
}

// The margin cell reads as the first line and is not marked as a new cell. Each later cell's first
// line is marked, and the h4 heading keeps its level. Annotation text stays in the text, only
// styled.
TEST(VerticalPage, TemplatePageReadsAsLinesOfItsCells)
{
    const VerticalPageTag page =
        ReadVerticalPage(Rendered("卷八十九 二", "<h4>崔娘詩</h4><p>" + Annotation("〔唐〕楊巨源") + "</p><p>清潤潘郎" +
                                                     Annotation("注") + "玉不如，</p>"));
    // Cells and paragraphs are joined by a single '\n', with no blank lines between them.
    EXPECT_EQ(page.text, u"卷八十九 二\n崔娘詩\n〔唐〕楊巨源\n清潤潘郎注玉不如，");
    ASSERT_EQ(page.lines.size(), 4u);
    EXPECT_FALSE(page.lines[0].newCell);
    EXPECT_TRUE(page.lines[1].newCell);
    EXPECT_EQ(page.lines[1].heading, 4);
    EXPECT_EQ(page.lines[2].heading, 0);
    EXPECT_FALSE(page.lines[2].newCell);
    // A line's begin and end form a half-open range into text.
    EXPECT_EQ(page.text.substr(page.lines[3].begin, page.lines[3].end - page.lines[3].begin), u"清潤潘郎注玉不如，");
    EXPECT_EQ(StyledText(page, kPageAnnotation), u"〔唐〕楊巨源注");
    EXPECT_EQ(StyledText(page, kPageBold), u"崔娘詩");
    EXPECT_FALSE(page.truncated);
}

// Covers several reading rules. Blanks collapse and are trimmed. Entities that do not resolve to a
// valid character, including &#0; and surrogates, stay literal. Title, script and style bodies and
// comments are dropped. Empty paragraphs add no line, and a trailing br adds none. Tags match in
// any case. A bad byte becomes U+FFFD, and a control byte is removed.
TEST(VerticalPage, TextIsReadAsABrowserShowsIt)
{
    const struct {
        const char* html;
        const char16_t* text;
    } cases[] = {
        {"<p>  a \n\t b  </p>", u"a b"},
        {"<p>a&amp;b&lt;&#x4E00;&#19968;&nbsp;&hellip;</p>", u"a&b<一一\u00A0…"},
        {"<p>&bogus; &#0; &#xD800; &#x110000; &amp</p>", u"&bogus; &#0; &#xD800; &#x110000; &amp"},
        {"<title>T</title><p>x</p>", u"x"},
        {"<SCRIPT>var p = '<p>y</p>';</script><p>x</p><style>p {}", u"x"},
        {"<p>a<br>b<br><br>c<br></p>", u"a\nb\n\nc"},
        {"<p>a</p><br><p>b</p>", u"a\n\nb"},
        {"<p>a<!-- <p>b --></p><p></p><div>c", u"a\nc"},
        {"<p>a<b", u"a"},
        {"<P>A</P><H2>B</H2>", u"A\nB"},
        {"a\xFF\x01"
         "b\xE2\x80\xA8"
         "c",
         u"a\uFFFDb c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadVerticalPage(c.html).text, c.text) << c.html;
}

// The inner font closes on its own end tag, so 'c' keeps the annotation. The next </font> ends the
// annotation, so 'd' is plain.
TEST(VerticalPage, NestedMarkupKeepsItsStylesAndBoundsItsDepth)
{
    const VerticalPageTag nested = ReadVerticalPage(
        "<p>" + std::string(kAnnotationStart) + "a<font color=red>b</font>c</font>d<b>e</b>" + Highlight("f") + "</p>");
    EXPECT_EQ(StyledText(nested, kPageAnnotation), u"abc");
    EXPECT_EQ(StyledText(nested, kPageBold), u"e");
    EXPECT_EQ(StyledText(nested, kPageHighlight), u"f");

    // Beyond the depth the reader keeps, elements are counted: their ends close them, and the
    // annotation around them ends where its own end tag stands.
    std::string deep = "<p>" + std::string(kAnnotationStart);
    // The thousand fonts go past maxNesting 16. Their thousand ends must still pair with them, or
    // "b</font>" would not be the one that ends the annotation.
    for (int i = 0; i < 1000; ++i)
        deep += "<font>";
    deep += "a";
    for (int i = 0; i < 1000; ++i)
        deep += "</font>";
    // The two extra </font> tags, with nothing open, are ignored rather than breaking the text.
    deep += "b</font>c</font></font></p>";
    const VerticalPageTag page = ReadVerticalPage(deep, {.maxNesting = 16});
    EXPECT_EQ(page.text, u"abc");
    EXPECT_EQ(StyledText(page, kPageAnnotation), u"ab");
}

TEST(VerticalPage, LimitsCutALongPageAndSaySo)
{
    std::string html;
    for (int i = 0; i < 100; ++i)
        html += "<p>" + AnchorTag(i) + "子曰學而</p>";
    const VerticalPageTag whole = ReadVerticalPage(html);
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(whole.lines.size(), 100u);
    EXPECT_EQ(whole.anchors.size(), 100u);

    // Each paragraph costs five units (four characters and a '\n'), so at most ten lines fit in 50
    // units.
    const VerticalPageTag text = ReadVerticalPage(html, {.maxTextUnits = 50});
    EXPECT_TRUE(text.truncated);
    EXPECT_LE(text.text.size(), 50u);
    EXPECT_EQ(text.text.substr(0, 10), u"子曰學而\n子曰學而\n");
    const VerticalPageTag lines = ReadVerticalPage(html, {.maxLines = 3});
    EXPECT_TRUE(lines.truncated);
    EXPECT_EQ(lines.lines.size(), 3u);
    // Capping anchors does not cut the page's lines or text.
    const VerticalPageTag anchors = ReadVerticalPage(html, {.maxAnchors = 5});
    EXPECT_EQ(anchors.anchors.size(), 5u);
    EXPECT_EQ(anchors.lines.size(), 100u);

    // AppendLine works on a copy. It adds a '\n' and the text under the given style, and ends the
    // new last line at the end of the text.
    VerticalPageTag appended = text;
    AppendLine(appended, u"（以下略）", kPageAnnotation);
    const VerticalPageTag& noted = appended;
    EXPECT_EQ(noted.text.substr(text.text.size()), u"\n（以下略）");
    EXPECT_EQ(noted.lines.back().end, noted.text.size());
    EXPECT_EQ(StyledText(noted, kPageAnnotation), u"（以下略）");
    // These invariants must hold after any cut and after an append: one style per character, and
    // no anchor past the end.
    for (const VerticalPageTag* page : {&text, &lines, &anchors, &noted}) {
        ASSERT_EQ(page->styles.size(), page->text.size());
        for (const PageAnchorTag& anchor : page->anchors)
            EXPECT_LE(anchor.position, page->text.size());
    }
}

// An anchor's position is the index of the character after it. An anchor at the very end takes the
// text's size, and an unknown name gives -1. Names are read with either quote, with none, and with
// spaces around '='.
TEST(VerticalPage, AnchorsNameTheCharactersAfterThem)
{
    const VerticalPageTag page =
        ReadVerticalPage("<p>甲" + AnchorTag(0) + "乙<a NAME = 'x y'></a></p><a name=z></a><p>丙</p><a name=\"end\">");
    ASSERT_EQ(page.anchors.size(), 4u);
    EXPECT_EQ(AnchorPosition(page, u"0000"), 1);
    EXPECT_EQ(AnchorPosition(page, u"x y"), 2);
    EXPECT_EQ(AnchorPosition(page, u"z"), 3);  // between lines: the next line's first character
    EXPECT_EQ(page.text[3], u'丙');
    EXPECT_EQ(AnchorPosition(page, u"end"), 4);
    EXPECT_EQ(AnchorPosition(page, u"none"), -1);
}

// The hits of the renderer's markup: 清?潘 takes three anchors (its '?' gap highlighted with the
// anchor inside), 悠 twice in a row are two hits, a hit goes on across a line break.
TEST(VerticalPage, HitPiecesRunFromTheirAnchorsOverTheHighlight)
{
    const std::string cell = "<p>" + Highlight("清", 0) + std::string(kHighlightStart) + AnchorTag(1) + "潤" +
                             std::string(kHighlightEnd) + Highlight("潘", 2) + "郎" + Highlight("悠", 3) +
                             Highlight("悠", 4) + "玉" + Highlight("中", 5) + "<br>" + Highlight("庭") + "蕙</p>";
    const VerticalPageTag page = ReadVerticalPage(Rendered("", cell));
    ASSERT_EQ(page.text, u"清潤潘郎悠悠玉中\n庭蕙");
    // Turns each hit range into its substring so that pieces can be compared as text.
    const auto pieces = [&page](int first, int anchors) {
        std::vector<std::u16string> texts;
        for (const TextRangeTag& piece : HitPieces(page, first, anchors))
            texts.push_back(page.text.substr(piece.begin, piece.end - piece.begin));
        return texts;
    };
    EXPECT_EQ(pieces(0, 3), (std::vector<std::u16string>{u"清", u"潤", u"潘"}));
    EXPECT_EQ(pieces(3, 1), (std::vector<std::u16string>{u"悠"}));
    EXPECT_EQ(pieces(4, 1), (std::vector<std::u16string>{u"悠"}));
    // The range runs from 中 over the br to the highlighted 庭, so it includes the '\n'.
    EXPECT_EQ(pieces(5, 1), (std::vector<std::u16string>{u"中\n庭"}));
    // 庭 carries no anchor of its own, so there is no anchor 6 and no pieces.
    EXPECT_TRUE(pieces(6, 1).empty());
}

// A place kept by one view is found in the other's text of the page, whatever each makes of
// blanks, line ends and table cells.
TEST(VerticalPage, PositionsMatchAcrossTextsOfThePage)
{
    const std::u16string vertical = u"卷一\n崔娘詩\n清潤 潘郎";
    const std::u16string document = u"\uFDD0\uFDD1卷一\uFDD1崔娘詩\u2029清潤潘郎\u2029\uFDD1";
    const struct {
        size_t from, to;
    } cases[] = {{0, 2}, {3, 5}, {7, 9}, {9, 11}, {10, 11}, {12, 13}, {99, 13}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchPosition(vertical, c.from, document), c.to) << c.from;
    EXPECT_EQ(MatchPosition(document, 11, vertical), 10u);
    // An empty source text maps every position to 0.
    EXPECT_EQ(MatchPosition(u"", 5, vertical), 0u);
}

}  // namespace
}  // namespace varo
