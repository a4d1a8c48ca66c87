// Rendering a page from the search's hits: where the positions lead in the page text (walls
// included), and how each kind of hit is marked.

#include "store/cellpositions.h"
#include "store/hitrender.h"
#include "store/pagemarkup.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

const std::string kMark = std::string(kHighlightStart);
const std::string kEnd = std::string(kHighlightEnd);
const std::string kNote = std::string(kAnnotationStart);
const std::string kNoteEnd = std::string(kAnnotationEnd);

std::string A(int number)
{
    return AnchorTag(number);
}

// The highlighted cell of a rendered document (the page's first cell).
std::string FirstCell(const std::string& document)
{
    const std::string start = "align=\"center\" background=\"../Back.gif\">";
    const size_t from = document.find(start) + start.size();
    return document.substr(from, document.find("</TD>", from) - from);
}

std::vector<uint32_t> Positions(const std::string& cell, int kind, uint32_t wallGap)
{
    std::vector<std::unique_ptr<HTMLNode>> nodes;
    render::ParseNodes(test::PageHtml("T", cell, ""), nodes);
    std::vector<std::unique_ptr<FilterItem>> items;
    render::SplitFilterItems(*nodes[1], items);
    const PositionRulesTag rules{wallGap};
    CPositionCounter counter(kind, rules);
    std::vector<uint32_t> positions;
    ForEachCellChar(items, rules, [&](const CellCharTag& c) { positions.push_back(counter.Next(c)); });
    return positions;
}

// A heading and a paragraph of annotation only stand behind walls; the lines of one passage
// and an annotation inside a line do not. A wall counts in an index only between two of its
// characters, once however many walls stand there.
TEST(CellPositions, wallsStandAroundHeadingsAndAnnotationParagraphs)
{
    const std::string cell = "<h4>題</h4><p>" + kNote + "李白" + kNoteEnd + "</p><p>床前</p><p>明" + kNote + "注" +
                             kNoteEnd + "月</p>";
    constexpr uint32_t N = kNoPosition;
    EXPECT_EQ(Positions(cell, 0, 0), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Positions(cell, 0, 1000), (std::vector<uint32_t>{0, 1001, 1002, 2003, 2004, 2005, 2006, 2007}));
    EXPECT_EQ(Positions(cell, 2, 1000), (std::vector<uint32_t>{0, N, N, 1001, 1002, 1003, N, 1004}));
    EXPECT_EQ(Positions(cell, 1, 1000), (std::vector<uint32_t>{N, 0, 1, N, N, N, 1002, N}));
    // Blank paragraphs take part in no wall; tags of any letter case and with attributes count.
    EXPECT_EQ(Positions("<P class=x>甲</P>\n<H1>乙</H1>丙", 0, 10), (std::vector<uint32_t>{0, 1, 12, 23}));
}

struct HitCase {
    const char* name;
    std::string cell;
    std::u16string query;
    std::vector<TermHitsTag> terms;
    int target;
    std::string expected;  // the cell as rendered
    std::vector<HitPositionTag> hits;
};

TEST(RenderHits, everyKindOfHitIsMarkedWhereItStands)
{
    const std::string note = kNote + "注" + kNoteEnd;
    const HitCase cases[] = {
        {"literal", "丙甲乙丁", u"甲乙", {{0, {0, 1}, {0, 0}, {1, 2}}}, 0, "丙" + A(0) + kMark + "甲乙" + kEnd + "丁",
         {{1, 2, 0, 1}}},
        {"'?' between literals",
         "丙甲丁乙",
         u"甲?乙",
         {{0, {0, 2}, {0, 0}, {1, 3}}},
         0,
         "丙" + A(0) + kMark + "甲" + kEnd + kMark + A(1) + "丁" + kEnd + A(2) + kMark + "乙" + kEnd,
         {{1, 3, 0, 3}}},
        {"'*' leaves its gap plain",
         "甲丙丁乙",
         u"甲*乙",
         {{0, {0, 2}, {0, 1}, {0, 3}}},
         0,
         A(0) + kMark + "甲" + kEnd + "丙丁" + A(1) + kMark + "乙" + kEnd,
         {{0, 4, 0, 2}}},
        {"overlapping hits each have their anchor",
         "甲甲甲",
         u"甲甲",
         {{0, {0, 1}, {0, 0}, {0, 1, 1, 2}}},
         0,
         A(0) + kMark + "甲" + A(1) + kMark + "甲" + kEnd + "甲" + kEnd,
         {{0, 2, 0, 1}, {1, 2, 1, 1}}},
        {"across a paragraph end",
         "<p>白</p><p>玉</p>",
         u"白玉",
         {{0, {0, 1}, {0, 0}, {0, 1}}},
         0,
         "<p>" + A(0) + kMark + "白" + kEnd + "</p><p>" + kMark + "玉" + kEnd + "</p>",
         {{0, 2, 0, 1}}},
        {"across a line break", "白<br>玉", u"白玉", {{0, {0, 1}, {0, 0}, {0, 1}}}, 0,
         A(0) + kMark + "白" + kEnd + "<br>" + kMark + "玉" + kEnd, {{0, 2, 0, 1}}},
        {"into an annotation", "白" + kNote + "玉" + kNoteEnd, u"白玉", {{0, {0, 1}, {0, 0}, {0, 1}}}, 0,
         A(0) + kMark + "白" + kEnd + kNote + kMark + "玉" + kEnd + kNoteEnd, {{0, 2, 0, 1}}},
        {"main text around an annotation", "白" + note + "玉", u"白玉", {{0, {0, 1}, {0, 0}, {0, 1}}}, 1,
         A(0) + kMark + "白" + kEnd + note + kMark + "玉" + kEnd, {{0, 3, 0, 1}}},
        {"a later term inside an earlier one's hit",
         "明月",
         u"月 明月",
         {{0, {0}, {0}, {1}}, {1, {0, 1}, {0, 0}, {0, 1}}},
         0,
         A(1) + kMark + "明" + A(0) + kMark + "月" + kEnd + kEnd,
         {{1, 1, 0, 1}, {0, 2, 1, 1}}},
    };
    for (const HitCase& c : cases) {
        const std::string page = test::PageHtml("T", c.cell, "");
        HitRenderInputTag input;
        input.page = page;
        input.target = c.target;
        input.query = c.query;
        input.terms = &c.terms;
        std::string document;
        PageHitsTag hits;
        const HitRenderTag result = RenderHits(input, document, &hits);
        ASSERT_TRUE(result.mapped) << c.name;
        EXPECT_EQ(FirstCell(document), c.expected) << c.name;
        ASSERT_EQ(hits.hits.size(), c.hits.size()) << c.name;
        for (size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_EQ(hits.hits[i].offset, c.hits[i].offset) << c.name << " hit " << i;
            EXPECT_EQ(hits.hits[i].length, c.hits[i].length) << c.name << " hit " << i;
            EXPECT_EQ(hits.hits[i].anchor, c.hits[i].anchor) << c.name << " hit " << i;
            EXPECT_EQ(hits.hits[i].anchors, c.hits[i].anchors) << c.name << " hit " << i;
        }
        EXPECT_EQ(result.anchors, c.hits.empty() ? 0 : c.hits.back().anchor + c.hits.back().anchors) << c.name;
    }
}

// Positions that do not name the term's characters come from an index of other pages or other
// rules: nothing is rendered, and the caller highlights by searching the text instead.
TEST(RenderHits, positionsThatMissTheTermsCharacters_renderNothing)
{
    const std::string page = test::PageHtml("T", "甲乙", "");
    const std::vector<std::vector<TermHitsTag>> wrong = {
        {{0, {0}, {0}, {1}}},      // 乙 where the term has 甲
        {{0, {0}, {0}, {7}}},      // beyond the text
        {{0, {0, 1}, {0, 0}, {1, 0}}},  // positions out of order
    };
    for (const auto& terms : wrong) {
        HitRenderInputTag input;
        input.page = page;
        input.query = u"甲";
        input.terms = &terms;
        if (terms[0].CharCount() == 2)
            input.query = u"甲乙";
        std::string document = "left";
        PageHitsTag hits;
        EXPECT_FALSE(RenderHits(input, document, &hits).mapped);
        EXPECT_TRUE(document.empty());
        EXPECT_TRUE(hits.hits.empty());
    }
}

// With the variant option the anchors run form by form, in the order the variant expansion of
// the query names the forms, as highlighting the expansion term by term numbered them.
TEST(RenderHits, variantFormsTakeTheirAnchorsInExpansionOrder)
{
    const std::string page = test::PageHtml("T", "干乾干", "");
    const std::vector<TermHitsTag> terms = {{0, {0}, {0}, {0, 1, 2}}};
    const QueryAlternatives alternatives = {{U'乾', U'干'}};
    HitRenderInputTag input;
    input.page = page;
    input.query = u"干";
    input.terms = &terms;
    input.alternatives = &alternatives;
    std::string document;
    ASSERT_EQ(RenderHits(input, document).anchors, 3);
    EXPECT_EQ(FirstCell(document), A(1) + kMark + "干" + kEnd + A(0) + kMark + "乾" + kEnd + A(2) + kMark + "干" + kEnd);
}

}  // namespace
}  // namespace varo
