// A hit is one thing everywhere: what the search counts on a page is what the result page marks.
// Random collections written as varo-build writes them (plain-text pages with poem headings,
// author lines, annotations and walls), random terms drawn from the page texts with '?', '？',
// '*' and variants, for the three targets: every result page's hits equal the search's count.
// And where highlighting by searching the page text (what the store does on its own, and what
// result pages were before) marks exactly the search's hits, the result page is byte for byte
// the same document.

#include "tests/support/fixture.h"

#include "engine/index.h"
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
    explicit RandomCollection(uint32_t seed) : m_random(seed)
    {
        const PositionRulesTag rules{kBuilderWallGap};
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

QueryAlternatives AlternativesOf(const CIndex& index, std::u16string_view query)
{
    QueryAlternatives alternatives;
    for (size_t i = 0; i < query.size();) {
        const std::vector<uint32_t> members = index.GetVariants(CCodeConverter::DecodeUtf16(query, i));
        alternatives.emplace_back(members.begin(), members.end());
    }
    return alternatives;
}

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
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandomCollection collection(seed);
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
                    RenderVariantPage(text, cell, target, AlternativesOf(index, query), searched, nullptr, &passes);
                else
                    render::RenderQuery(text, cell, target, query, searched, nullptr, &passes);
                PageHitsTag searchedHits;
                LocateHits(searched, cell, passes, searchedHits);
                if (SameHits(hits, searchedHits)) {
                    ASSERT_EQ(document, searched) << what << " page " << page;
                    ++unchanged;
                }
            }
        }
    }
    // Most pages of these collections the text search highlighted right; they are compared.
    EXPECT_GT(pagesChecked, 1000u);
    EXPECT_GT(unchanged, pagesChecked / 2);
}

}  // namespace
}  // namespace varo
