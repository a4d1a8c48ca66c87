// A hit is one thing everywhere: what the search counts on a page is what the result page marks.
// Random collections written as varo-build writes them (plain-text pages with poem headings,
// author lines, annotations and walls), random terms drawn from the page texts with '?', '？',
// '*' and variants, for the three targets: every result page's hits equal the search's count.
// And where highlighting by searching the page text (what the store does on its own, and what
// result pages were before) marks exactly the search's hits, the result page is byte for byte
// the same document. Half the collections leave punctuation out of their indexes.

#include "tests/support/fixture.h"

#include "engine/index.h"
#include "store/pagemarkup.h"
#include "store/pagerender.h"
#include "store/positionrules.h"
#include "store/variantrender.h"
#include "text/codeconverter.h"
#include "tools/varo-build/pagetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace varo {
namespace {

const std::u32string kAlphabet = U"甲乙丙丁戊干乾萬万，。";
const writer::VariantGroups kGroups = {{0x4E7E, 0x5E72}, {0x842C, 0x4E07}};

class RandomCollection {
public:
    RandomCollection(uint32_t seed, bool punctuationIndexed) : m_random(seed)
    {
        const PositionRulesTag rules{kBuilderWallGap, punctuationIndexed};
        std::vector<writer::PageInput> pages;
        for (uint32_t label = 1; label <= 40; ++label) {
            writer::PageInput page;
            page.recordName = "c\\t\\v\\" + std::to_string(label) + ".txt";
            page.html = build::WrapPlainText(SourceText(), {"題 卷", "卷", label});
            page.indexed = build::IndexedTexts(page.html, label, rules);
            m_texts.push_back(page.indexed[INDEX_FULL_TEXT]);
            pages.push_back(std::move(page));
        }
        const std::string complaint = writer::WriteTextSet(m_dir.Path(), "Index", pages, kGroups);
        EXPECT_EQ(complaint, "");
        EXPECT_TRUE(writer::WriteFileBytes(m_dir.Path() / "Index-positions.txt", FormatPositionRules(rules)));
    }

    std::u16string Folder() const { return m_dir.Folder(); }
    std::mt19937& Random() { return m_random; }
    uint32_t Pick(uint32_t count) { return std::uniform_int_distribution<uint32_t>(0, count - 1)(m_random); }

    // A term drawn from a page: one to four neighbouring characters, a wildcard in place of one
    // now and then, or a '*' with some of the text after it left out.
    std::u16string RandomTerm()
    {
        const std::u32string& text = m_texts[Pick(static_cast<uint32_t>(m_texts.size()))];
        std::u32string characters;
        for (char32_t c : text)
            if (c != build::kWallFiller)
                characters += c;
        const uint32_t start = Pick(static_cast<uint32_t>(characters.size()));
        std::u32string term = characters.substr(start, 1 + Pick(4));
        if (term.size() > 2 && Pick(3) == 0)
            term[1 + Pick(static_cast<uint32_t>(term.size() - 2))] = Pick(2) == 0 ? U'?' : U'？';
        if (Pick(3) == 0) {
            const size_t after = start + term.size() + Pick(12);
            if (after < characters.size())
                term += U"*" + characters.substr(after, 1 + Pick(2));
        }
        if (term.size() > 3 && Pick(4) == 0)
            term += U"*" + term.substr(0, 1);
        // A quotation punctuated otherwise.
        if (term.size() > 1 && Pick(4) == 0)
            term.insert(1 + Pick(static_cast<uint32_t>(term.size() - 1)), 1, Pick(2) == 0 ? U'。' : U'，');
        return CCodeConverter::Utf8ToUtf16(test::Utf8(term));
    }

private:
    std::u32string Characters(uint32_t count)
    {
        std::u32string text;
        for (uint32_t i = 0; i < count; ++i)
            text += kAlphabet[Pick(static_cast<uint32_t>(kAlphabet.size()))];
        return text;
    }

    // Poems as the sample writes them: a heading, an author line, verse lines with a note now
    // and then.
    std::string SourceText()
    {
        std::string source;
        for (uint32_t poem = 0, poems = 1 + Pick(3); poem < poems; ++poem) {
            source += "# " + test::Utf8(Characters(1 + Pick(3))) + "\n";
            if (Pick(3) != 0)
                source += "{" + test::Utf8(Characters(2)) + "}\n";
            for (uint32_t line = 0, lines = 1 + Pick(4); line < lines; ++line) {
                source += test::Utf8(Characters(2 + Pick(8)));
                if (Pick(4) == 0)
                    source += "{" + test::Utf8(Characters(1 + Pick(3))) + "}" + test::Utf8(Characters(Pick(4)));
                source += "\n";
            }
        }
        return source;
    }

    test::TempDir m_dir;
    std::mt19937 m_random;
    std::vector<std::u32string> m_texts;
};

// Whether two renders mark the same hits, whatever the order of their anchors.
bool SameHits(const PageHitsTag& a, const PageHitsTag& b)
{
    const auto places = [](const PageHitsTag& hits) {
        std::vector<std::tuple<uint32_t, uint32_t, int>> places;
        for (const HitPositionTag& hit : hits.hits)
            places.emplace_back(hit.offset, hit.length, hit.anchors);
        std::sort(places.begin(), places.end());
        return places;
    };
    return places(a) == places(b);
}

TEST(VisibleHits, everyCountedHitIsShownAndRightPagesRenderAsBefore)
{
    size_t pagesChecked = 0;
    size_t unchanged = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        // Collections that index punctuation, and collections that leave it out.
        RandomCollection collection(seed, seed % 2 == 1);
        std::array<CIndex, 3> indexes;
        for (int kind = 0; kind < 3; ++kind)
            ASSERT_TRUE(indexes[static_cast<size_t>(kind)].Open(collection.Folder(), u"Index", kind));
        for (int round = 0; round < 120; ++round) {
            const int target = static_cast<int>(collection.Pick(3));
            CIndex& index = indexes[target == 1 ? INDEX_MAIN_TEXT : target == 2 ? INDEX_ANNOTATIONS : INDEX_FULL_TEXT];
            const bool useVariants = collection.Pick(2) == 0;
            const bool useAnd = collection.Pick(2) == 0;
            std::u16string query = collection.RandomTerm();
            if (collection.Pick(3) == 0)
                query += u" " + collection.RandomTerm();
            const std::string what = CCodeConverter::Utf16ToUtf8(query) + " target " + std::to_string(target) +
                                     (useVariants ? " variants" : "") + (useAnd ? " and" : " or");
            if (useAnd)
                index.SearchAnd(query, true, useVariants);
            else
                index.SearchOr(query, true, useVariants);
            for (size_t i = 0; i < index.GetHitPages().size(); ++i) {
                const uint32_t page = index.GetHitPages()[i];
                std::string document;
                PageHitsTag hits;
                const int anchors = index.RenderResultPage(page, document, query, target, useVariants, nullptr, &hits);
                ASSERT_EQ(hits.hits.size(), index.GetHitCounts()[i]) << what << " page " << page;
                ASSERT_EQ(anchors, hits.hits.empty() ? 0 : hits.hits.back().anchor + hits.hits.back().anchors) << what;
                ++pagesChecked;

                // The page highlighted by searching its text, and the hits read back from it.
                std::string text;
                int cell = 0;
                ASSERT_TRUE(index.FileList().ReadPageToRender(page, text, cell));
                std::string searched;
                std::vector<AnchorPassTag> passes;
                if (useVariants)
                    RenderVariantPage(text, cell, target, index.AlternativesOf(query), searched, nullptr, &passes);
                else
                    render::RenderQuery(text, cell, target, query, searched, nullptr, &passes);
                PageHitsTag searchedHits;
                LocateHits(searched, cell, passes, searchedHits);
                // Pages were highlighted by searching their text only in collections that index
                // punctuation; where it is left out, what it marks around the punctuation was
                // never said before.
                if (seed % 2 == 1 && SameHits(hits, searchedHits)) {
                    ASSERT_EQ(document, searched) << what << " page " << page;
                    ++unchanged;
                }
            }
        }
    }
    // Most pages of the collections that index punctuation the text search highlighted right;
    // they are compared.
    EXPECT_GT(pagesChecked, 1000u);
    EXPECT_GT(unchanged, pagesChecked / 4);
}

// In a collection that leaves punctuation out, a line is found whatever punctuation the query
// has, or none, and the page marks it over the text's own punctuation as one hit; '?' stands for
// a character of the text, never for a punctuation mark.
TEST(VisibleHits, punctuationStandsBetweenNoWords)
{
    test::TempDir dir;
    const PositionRulesTag rules{kBuilderWallGap, false};
    writer::PageInput page;
    page.recordName = "c\\t\\v\\2.txt";
    page.html = build::WrapPlainText("# 登鸛雀樓\n白日依山盡，黃河入海流。", {"題 卷", "卷", 2});
    page.indexed = build::IndexedTexts(page.html, 2, rules);
    ASSERT_EQ(writer::WriteTextSet(dir.Path(), "Index", {page}, {}), "");
    ASSERT_TRUE(writer::WriteFileBytes(dir.Path() / "Index-positions.txt", FormatPositionRules(rules)));
    CIndex index;
    ASSERT_TRUE(index.Open(dir.Folder(), u"Index", INDEX_FULL_TEXT));
    struct Case {
        std::u16string query;
        uint32_t hits;
    };
    const Case cases[] = {{u"依山盡黃河", 1},     {u"依山盡，黃河", 1}, {u"依山盡。黃河", 1},
                          {u"「依山盡」黃河", 1}, {u"盡?黃", 0},        {u"盡？黃", 0},
                          {u"盡?河", 1},          {u"盡??入", 1},       {u"樓白", 0}};
    for (const Case& c : cases) {
        std::u16string query = c.query;
        index.SearchAnd(query, true, false);
        ASSERT_EQ(index.GetHitCounts(), c.hits ? CDWordArray{c.hits} : CDWordArray{})
            << CCodeConverter::Utf16ToUtf8(c.query);
    }
    std::u16string query = u"盡，黃";
    index.SearchAnd(query, true, false);
    std::string document;
    ASSERT_EQ(index.RenderResultPage(0, document, query, 0, false), 1);
    EXPECT_NE(document.find(AnchorTag(0) + std::string(kHighlightStart) + "盡，黃" + std::string(kHighlightEnd)),
              std::string::npos)
        << document;
}

}  // namespace
}  // namespace varo
