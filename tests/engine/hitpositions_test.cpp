// Hit positions: every hit of a rendered page with its place in the text of the highlighted
// cell, checked on small pages case by case and against the anchors of rendered pages over a
// random collection.

#include "engine/index.h"
#include "tests/support/fixture.h"
#include "text/codeconverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace varo {
namespace {

// The annotation font tag: text between it and "</font>" counts as annotation for search targets 1
// and 2.
const std::string kNote = "<font size=-1 color=\"#993366\">";

// A store of pages labelled 2, 4, 6, ... (each highlighting its first cell) with their variant
// table, opened by index.
void WriteStore(const test::TempDir& dir, const std::vector<std::string>& cells, const writer::VariantGroups& groups,
                CIndex& index)
{
    std::vector<writer::PageInput> pages;
    for (size_t i = 0; i < cells.size(); ++i) {
        const bool odd = i % 2 == 1;
        // Page i is labelled 2i+2, plus one when i is odd (2, 5, 6, 9, ...). Odd pages put the
        // test cell second and "margin" first, so the highlighted cell is page % 2, as the random
        // test checks.
        pages.push_back({"v\\" + std::to_string(2 * i + 2 + (odd ? 1 : 0)) + ".htm",
                         odd ? test::PageHtml("題", "margin", cells[i]) : test::PageHtml("題", cells[i], "margin"),
                         {}});
    }
    writer::StoreImage image;
    // ASSERT in a void helper returns from the helper only, so a failed build leaves index
    // unopened and the caller's checks fail after it.
    ASSERT_EQ(writer::BuildStoreImage(pages, {}, image), "");
    ASSERT_TRUE(writer::WriteFileBytes(dir.Path() / "Index-fl.h", image.list));
    ASSERT_TRUE(writer::WriteFileBytes(dir.Path() / "Index-fl.cnt", image.content));
    ASSERT_TRUE(writer::WriteFileBytes(dir.Path() / "yitizi.txt", writer::FormatVariantTable(groups)));
    ASSERT_TRUE(index.m_fileList.Open(dir.Folder(), u"Index"));
    // The variant table is loaded after the file list opens, from the file written just above.
    index.LoadVariantTable(dir.Folder());
}

// Appends each code point as UTF-16, so 𠀀 becomes a surrogate pair.
std::u16string Utf16(const std::u32string& text)
{
    std::u16string out;
    for (char32_t c : text)
        CCodeConverter::AppendUtf16(out, c);
    return out;
}

// offset and length count characters of the cell's text without tags; anchor is the first anchor
// the hit takes and anchors how many it takes.
struct Expected {
    uint32_t offset;
    uint32_t length;
    int anchor;
    int anchors;
};

struct Case {
    const char* name;
    std::string cell;
    std::u32string query;
    int target;
    bool variants;
    std::vector<Expected> hits;
};

class HitPositionsTest : public ::testing::Test {
protected:
    // Each call builds a fresh store with the one cell as page 0 and 乾/干 as a variant group.
    // EXPECT rather than ASSERT lets the empty hits reach the caller's size check.
    PageHitsTag Locate(const std::string& cell, const std::u32string& query, int target = 0, bool variants = false)
    {
        test::TempDir dir;
        CIndex index;
        WriteStore(dir, {cell}, {{U'乾', U'干'}}, index);
        PageHitsTag hits;
        EXPECT_TRUE(index.LocateHits(0, Utf16(query), target, variants, hits));
        return hits;
    }
};

TEST_F(HitPositionsTest, hitsOfSmallPages_standWhereTheHighlighterPutThem)
{
    const std::string note = kNote;
    // In "<h4>甲</h4><p>乙丙</p>", 丙 stands at 2, while "&amp;" counts as its five written
    // characters, putting 乙 at 5. 甲*丙 on 乙甲乙乙丙乙 covers 甲乙乙丙 (offset 1, length 4) with two anchors,
    // and 甲?丙 takes three. With "乙 甲乙", the highlight of 乙 splits 甲乙, so the later term finds
    // nothing.
    const Case cases[] = {
        {"one character", "甲乙甲", U"甲", 0, false, {{0, 1, 0, 1}, {2, 1, 1, 1}}},
        {"adjacent hits", "甲乙甲乙", U"甲乙", 0, false, {{0, 2, 0, 1}, {2, 2, 1, 1}}},
        {"overlapping occurrences are one hit", "甲甲甲", U"甲甲", 0, false, {{0, 2, 0, 1}}},
        {"tags take no characters", "<h4>甲</h4><p>乙丙</p>", U"丙", 0, false, {{2, 1, 0, 1}}},
        {"entities count as written", "&amp;乙", U"乙", 0, false, {{5, 1, 0, 1}}},
        {"a character beyond the basic plane is one", "甲𠀀乙𠀀", U"𠀀", 0, false, {{1, 1, 0, 1}, {3, 1, 1, 1}}},
        {"a '*' hit spans its pieces", "乙甲乙乙丙乙", U"甲*丙", 0, false, {{1, 4, 0, 2}}},
        {"a '?' hit spans the character between", "甲乙丙", U"甲?丙", 0, false, {{0, 3, 0, 3}}},
        {"terms in query order, then document order",
         "甲丙甲",
         U"丙 甲",
         0,
         false,
         {{1, 1, 0, 1}, {0, 1, 1, 1}, {2, 1, 2, 1}}},
        {"a later term inside an earlier hit", "甲乙", U"甲乙 乙", 0, false, {{0, 2, 0, 1}, {1, 1, 1, 1}}},
        {"an earlier hit splits a later term", "甲乙", U"乙 甲乙", 0, false, {{1, 1, 0, 1}}},
        {"full text highlights annotations",
         "甲" + note + "乙丙</font>乙",
         U"乙",
         0,
         false,
         {{1, 1, 0, 1}, {3, 1, 1, 1}}},
        {"main text leaves annotations", "甲" + note + "乙丙</font>乙", U"乙", 1, false, {{3, 1, 0, 1}}},
        {"annotations leave main text", "甲" + note + "乙丙</font>乙", U"乙", 2, false, {{1, 1, 0, 1}}},
        {"variant forms in the order of the expansion", "干乾", U"干", 0, true, {{1, 1, 0, 1}, {0, 1, 1, 1}}},
        {"a page's own anchors are not hits", "<a name=\"0000\"></a>乙甲", U"甲", 0, false, {{1, 1, 0, 1}}},
        {"no hit", "甲乙", U"丙", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageHitsTag hits = Locate(c.cell, c.query, c.target, c.variants);
        // Asserted first so that the loop below indexes both vectors in range.
        ASSERT_EQ(hits.hits.size(), c.hits.size());
        for (size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_EQ(hits.hits[i].offset, c.hits[i].offset) << i;
            EXPECT_EQ(hits.hits[i].length, c.hits[i].length) << i;
            EXPECT_EQ(hits.hits[i].anchor, c.hits[i].anchor) << i;
            EXPECT_EQ(hits.hits[i].anchors, c.hits[i].anchors) << i;
        }
    }
}

TEST_F(HitPositionsTest, cellText_isTheHighlightedCellWithoutTags)
{
    // The annotation flags run one per character of text: only 乙, inside the font tag, is marked
    // 1.
    const PageHitsTag hits = Locate("<p>甲" + kNote + "乙</font>丙</p>", U"丙");
    EXPECT_EQ(hits.cell, 0);
    EXPECT_EQ(hits.text, U"甲乙丙");
    EXPECT_EQ(hits.annotation, (std::vector<uint8_t>{0, 1, 0}));
}

TEST_F(HitPositionsTest, refusedQueryOrMissingPage_giveNoHits)
{
    test::TempDir dir;
    CIndex index;
    WriteStore(dir, {"甲a"}, {}, index);
    PageHitsTag hits;
    EXPECT_FALSE(index.LocateHits(0, u"甲a", 0, false, hits));
    // Only page 0 exists, so page 7 is refused. The calls that return false leave hits without
    // any.
    EXPECT_FALSE(index.LocateHits(7, u"甲", 0, false, hits));
    EXPECT_TRUE(hits.hits.empty());
    EXPECT_TRUE(index.LocateHits(0, u"甲", 0, false, hits));
    EXPECT_EQ(hits.hits.size(), 1u);
}

// ---- Against the anchors of rendered pages ----

using Random = std::mt19937;

// Both ends are included, as uniform_int_distribution draws from a closed range.
int Between(Random& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// 甲 appears three times and 乙 twice to make them frequent. Index 11 ("、") is never drawn by
// RandomQuery, which picks from 0 to 10.
const std::u32string kAlphabet = U"甲甲甲乙乙丙丁乾干𠀀あ、";

std::string RandomRun(Random& random)
{
    std::u32string run;
    for (int i = Between(random, 1, 12); i > 0; --i)
        run += kAlphabet[static_cast<size_t>(Between(random, 0, static_cast<int>(kAlphabet.size()) - 1))];
    return test::Utf8(run);
}

// Paragraphs and headings of runs, annotations among them, now and then an entity.
std::string RandomCell(Random& random)
{
    // One block in five is a heading. A piece is an annotation one time in six, "&amp;" one time
    // in six, and a plain run otherwise.
    std::string cell;
    for (int block = Between(random, 1, 4); block > 0; --block) {
        const bool heading = Between(random, 0, 4) == 0;
        cell += heading ? "<h4>" : "<p>";
        for (int piece = Between(random, 1, 4); piece > 0; --piece) {
            const int kind = Between(random, 0, 5);
            if (kind == 0)
                cell += kNote + RandomRun(random) + "</font>";
            else if (kind == 1)
                cell += "&amp;";
            else
                cell += RandomRun(random);
        }
        cell += heading ? "</h4>" : "</p>";
    }
    return cell;
}

std::u16string RandomQuery(Random& random)
{
    // Terms are joined by U+3000. Each character is '?' or '*' one time in ten each, so a term may
    // consist of wildcards alone.
    std::u16string query;
    for (int term = Between(random, 1, 3); term > 0; --term) {
        if (!query.empty())
            query += u'\u3000';
        for (int i = Between(random, 1, 4); i > 0; --i) {
            const int kind = Between(random, 0, 9);
            if (kind == 0)
                query += u'?';
            else if (kind == 1)
                query += u'*';
            else
                CCodeConverter::AppendUtf16(query, kAlphabet[static_cast<size_t>(Between(random, 0, 10))]);
        }
    }
    return query;
}

// The hits take the anchors of the page one after the other, every anchor once, and lie in the
// cell's text.
void ExpectHitsCoverAnchors(const PageHitsTag& hits, int anchors)
{
    // Hits come in term order, then document order, so they are sorted by anchor before checking
    // that each starts where the previous one ended.
    std::vector<HitPositionTag> byAnchor = hits.hits;
    std::sort(byAnchor.begin(), byAnchor.end(),
              [](const HitPositionTag& a, const HitPositionTag& b) { return a.anchor < b.anchor; });
    int next = 0;
    for (const HitPositionTag& hit : byAnchor) {
        EXPECT_EQ(hit.anchor, next);
        EXPECT_GE(hit.anchors, 1);
        // Summed in 64 bits so that a large offset plus length cannot wrap.
        EXPECT_LE(uint64_t{hit.offset} + hit.length, hits.text.size());
        next = hit.anchor + hit.anchors;
    }
    // With no hits, next stays 0 and the page must have written no anchors.
    EXPECT_EQ(next, anchors);
}

// A term of characters only, without variants, is exactly the text its hit covers.
void ExpectLiteralHits(const PageHitsTag& hits, std::u16string_view query)
{
    // Only a query of one term with no wildcard is checked, since only then does each hit's text
    // equal the term itself.
    if (query.find_first_of(u"*?\u3000") != std::u16string_view::npos)
        return;
    std::u32string term;
    for (size_t i = 0; i < query.size();)
        term += static_cast<char32_t>(CCodeConverter::DecodeUtf16(query, i));
    for (const HitPositionTag& hit : hits.hits)
        EXPECT_EQ(hits.text.substr(hit.offset, hit.length), term);
}

TEST(HitPositionsRandomTest, hitsOfRandomPages_takeEveryRenderedAnchorOnce)
{
    // The seed is fixed so that a failure repeats exactly.
    Random random(20261210);
    std::vector<std::string> cells;
    for (int i = 0; i < 40; ++i)
        cells.push_back(RandomCell(random));
    test::TempDir dir;
    CIndex index;
    WriteStore(dir, cells, {{U'乾', U'干'}, {U'甲', U'あ'}, {U'𠀀', U'丁'}}, index);

    int pagesWithHits = 0;
    for (int round = 0; round < 60; ++round) {
        const std::u16string query = RandomQuery(random);
        const int target = Between(random, 0, 2);
        const bool variants = Between(random, 0, 1) == 1;
        SCOPED_TRACE(CCodeConverter::Utf16ToUtf8(query) + " target " + std::to_string(target) +
                     (variants ? " variants" : ""));
        for (uint32_t page = 0; page < cells.size(); ++page) {
            std::string document;
            // The anchor count of the rendered page is what the located hits must cover exactly.
            const int anchors = index.RenderResultPage(page, document, query, target, variants);
            PageHitsTag hits;
            ASSERT_TRUE(index.LocateHits(page, query, target, variants, hits));
            EXPECT_EQ(hits.cell, static_cast<int>(page % 2));
            ExpectHitsCoverAnchors(hits, anchors);
            if (!variants)
                ExpectLiteralHits(hits, query);
            pagesWithHits += hits.hits.empty() ? 0 : 1;
        }
    }
    // Across 60 queries over 40 pages (2,400 renders), over 200 must have hits, so the checks
    // above are not passing on empty results alone.
    EXPECT_GT(pagesWithHits, 200);
}

}  // namespace
}  // namespace varo
