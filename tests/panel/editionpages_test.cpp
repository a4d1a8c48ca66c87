// Edition pages (where a page stands in a printed edition) in citations and exported tables: read
// from the stored pages where a collection has them; collections without any stay as they were.
#include "panel/citation.h"
#include "panel/editionpages.h"
#include "panel/tableexport.h"
#include "store/editionpage.h"
#include "tests/support/fixture.h"
#include "tests/support/volumes.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

// 論語 學而: three pages with the edition pages CHANT 001-1a, 001-1b, 001-2a; 孟子 梁惠王: two
// pages without.
class EditionPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<test::VolumeSpec> volumes = {{u"經部", u"論語", u"學而", 1, {U"子曰", U"學而", U"時習"}},
                                                       {u"經部", u"孟子", u"梁惠王", 1, {U"孟子", U"見梁"}}};
        std::vector<writer::PageInput> pages = test::VolumePages(volumes);
        const char* const marked[] = {"CHANT 001-1a", "CHANT 001-1b", "CHANT 001-2a"};
        for (size_t i = 0; i < std::size(marked); ++i) {
            std::string& html = pages[i].html;
            html.replace(html.find("margin"), 6, "學而<br>" + EditionPageMarkup(marked[i]));
        }
        ASSERT_EQ(writer::WriteTextSet(m_dir.Path(), "Index", pages, {}), "");
        std::string catalogue;
        ASSERT_EQ(writer::BuildCatalogueImage(test::CatalogueOf(volumes), catalogue), "");
        ASSERT_TRUE(writer::WriteFileBytes(m_dir.Path() / "zlq.dir", catalogue));
        ASSERT_TRUE(m_store.Open(m_dir.Folder(), u"Index"));
        m_catalogue.SetListingFolder(m_dir.Folder());
        ASSERT_TRUE(m_catalogue.LoadCatalogue(m_dir.Folder(), nullptr));
    }

    SearchNodeTag Result(uint32_t page) const
    {
        return page < 3 ? SearchNodeTag{u"經部", u"論語", u"學而", page, page + 1, 1, 0}
                        : SearchNodeTag{u"經部", u"孟子", u"梁惠王", page, page - 2, 1, 0};
    }

    test::TempDir m_dir;
    CFileList m_store;
    CCatalogue m_catalogue;
};

TEST_F(EditionPages, pagesAndRangesAreReadFromTheStore)
{
    CEditionPages editions(m_store);
    EXPECT_EQ(editions.Of(0), u"CHANT 001-1a");
    EXPECT_EQ(editions.Of(2), u"CHANT 001-2a");
    EXPECT_EQ(editions.Of(3), u"");
    EXPECT_EQ(editions.Of(99), u"");  // no such page
    EXPECT_EQ(editions.Range(0, 3), u"CHANT 001-1a–CHANT 001-2a");
    EXPECT_EQ(editions.Range(1, 1), u"CHANT 001-1b");
    EXPECT_EQ(editions.Range(2, 2), u"CHANT 001-2a");  // the last page names none
    EXPECT_EQ(editions.Range(3, 2), u"");
    EXPECT_EQ(editions.Range(1, 0), u"");
    EXPECT_EQ(editions.Range(2, UINT32_MAX), u"CHANT 001-2a");  // a range past every page
}

TEST_F(EditionPages, citationsNameTheEditionPageWhereThereIsOne)
{
    std::optional<CitationTag> citation = CitationOf(m_catalogue, 1, &m_store);
    ASSERT_TRUE(citation);
    EXPECT_EQ(citation->editionPage, u"CHANT 001-1b");
    EXPECT_EQ(FormatCitation(kDefaultCitationFormat, *citation), u"經部『論語』學而、2頁（CHANT 001-1b）");
    citation = CitationOf(m_catalogue, 4, &m_store);
    ASSERT_TRUE(citation);
    EXPECT_EQ(FormatCitation(kDefaultCitationFormat, *citation), u"經部『孟子』梁惠王、2頁");
    // Without an edition page a placeholder goes with the brackets right around it, and only
    // those.
    struct Case {
        std::u16string format, citation;
    } cases[] = {
        {u"{label}頁({edition})", u"2頁"}, {u"[{edition}] {label}", u" 2"}, {u"【{edition}】", u""},
        {u"〔{edition}〕", u""},           {u"（{edition}", u"（"},         {u"{edition}）", u"）"},
        {u"（{edition}]", u"（]"},         {u"（{label}）", u"（2）"},      {u"({edition}{label})", u"(2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCitation(c.format, *citation), c.citation);
}

TEST_F(EditionPages, tablesOfPagesWithEditionPagesGainAColumn)
{
    CEditionPages editions(m_store);
    EXPECT_EQ(FormatTable(ResultTable({Result(1), Result(3)}, &editions), TableFormat::Tsv),
              "類別\t書名\t巻\t頁\t頁番号\t版本頁\t箇所\n經部\t論語\t學而\t2\t1\tCHANT 001-1b\t1\n"
              "經部\t孟子\t梁惠王\t1\t3\t\t1\n");
    // Pages that name none: the table as it always was.
    EXPECT_EQ(FormatTable(ResultTable({Result(3)}, &editions), TableFormat::Tsv),
              "類別\t書名\t巻\t頁\t頁番号\t箇所\n經部\t孟子\t梁惠王\t1\t3\t1\n");

    KwicLineTag line;
    line.text = u"學而";
    line.hitUnits = 1;
    EXPECT_EQ(FormatTable(KwicTable({line}, {Result(1)}, &editions), TableFormat::Csv),
              "類別,書名,巻,頁,頁番号,版本頁,前,語,後\r\n經部,論語,學而,2,1,CHANT 001-1b,,學,而\r\n");

    std::vector<StatNodeTag> stats = {
        {1, 1, 0, u"經部", 2, 2}, {2, 2, 1, u"論語", 1, 1}, {3, 3, 2, u"學而", 1, 1}, {4, 2, 1, u"孟子", 1, 1}};
    AddEditionRanges(stats, m_catalogue.m_NodeItem, editions);
    EXPECT_EQ(FormatTable(StatisticsTable(stats), TableFormat::Tsv),
              "類別\t書名\t巻\t版本頁\t階層\t頁数\t箇所\n經部\t\t\t\t1\t2\t2\n"
              "經部\t論語\t\tCHANT 001-1a–CHANT 001-2a\t2\t1\t1\n經部\t論語\t學而\tCHANT 001-1a–CHANT 001-2a\t3\t1\t1\n"
              "經部\t孟子\t\t\t2\t1\t1\n");
}

}  // namespace
}  // namespace varo
