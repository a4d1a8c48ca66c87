// The readers of published corpora: Kanripo juan files and plain-text title files become the
// builder's pages; folders of them become its source tree; a build from them is searched.

#include "tests/support/fixture.h"
#include "tools/varo-build/collection.h"
#include "tools/varo-build/importedpages.h"
#include "tools/varo-build/kanripojuan.h"
#include "tools/varo-build/kanripotree.h"
#include "tools/varo-build/pagetext.h"
#include "tools/varo-build/plaintexttree.h"
#include "tools/varo-build/plaintitle.h"
#include "tools/varo-build/sourceformat.h"

#include "engine/index.h"
#include "store/editionpage.h"
#include "store/filelist.h"
#include "text/codeconverter.h"

#include <gtest/gtest.h>

namespace varo::build {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::Utf32;
constexpr auto WriteFile = test::WriteFileMakingFolders;

bool HasWarning(const std::vector<std::string>& warnings, const std::string& part)
{
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& warning) { return warning.find(part) != std::string::npos; });
}

struct ExpectedPage {
    std::string text;
    std::string editionPage;
};

void ExpectPages(const KanripoJuan& juan, const std::vector<ExpectedPage>& expected, const std::string& source)
{
    ASSERT_EQ(juan.pages.size(), expected.size()) << source;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(juan.pages[i].text, expected[i].text) << source << " page " << i;
        EXPECT_EQ(juan.pages[i].editionPage, expected[i].editionPage) << source << " page " << i;
    }
}

TEST(KanripoJuan, pageBreaksLineEndsHeadingsAndCommentsBecomePages)
{
    struct Case {
        std::string source;
        std::vector<ExpectedPage> pages;
    } cases[] = {
        // A page break mid-line and on a line of its own; the ¶ right after a break shows nothing.
        {"#+TITLE: 書\n<pb:KR1a0001_WYG_001-1a>¶\n甲乙¶\n丙丁<pb:KR1a0001_WYG_001-1b>¶\n戊\n",
         {{"甲乙\\\n丙丁\n", "WYG 001-1a"}, {"戊\n", "WYG 001-1b"}}},
        // A line end without ¶ joins; a blank line ends the paragraph; ¶ at its end shows nothing.
        {"<pb:X_E_1a>\n甲\n乙¶\n丙¶\n\n丁", {{"甲乙\\\n丙\n丁\n", "E 1a"}}},
        // Two ¶ make an empty printed line; a ¶ may stand inside a line.
        {"<pb:X_E_1a>甲¶¶乙¶丙", {{"甲\\\n\\\n乙\\\n丙\n", "E 1a"}}},
        // Headings, comment lines (which end nothing) and properties.
        {"# -*- mode: mandoku-view -*-\n<pb:X_E_1a>¶\n** 1 《學而》¶\n甲¶\n# src: LY 01\n乙\n*不是標題\n",
         {{"# 1 《學而》\n甲\\\n乙*不是標題\n", "E 1a"}}},
        // What the page format would read as markup is escaped.
        {"<pb:X_E_1a>#甲{乙}\\丙", {{"\\#甲\\{乙\\}\\\\丙\n", "E 1a"}}},
        // Text before the first page break is a page without an edition page, blank lines are not.
        {"\n前¶\n<pb:X_E_1a>甲", {{"前\n", ""}, {"甲\n", "E 1a"}}},
        {"#+TITLE: 書\n\n<pb:X_E_1a>甲", {{"甲\n", "E 1a"}}},
        // A page break that ends a page which the next one follows at once leaves an empty page.
        {"<pb:X_E_1a><pb:X_E_1b>甲\r乙\r\n\r\n丙", {{"", "E 1a"}, {"甲乙\n丙\n", "E 1b"}}},
        // A paragraph across a page break goes on as a paragraph of the next page.
        {"<pb:X_E_1a>甲¶乙<pb:X_E_1b>¶丙¶丁", {{"甲\\\n乙\n", "E 1a"}, {"丙\\\n丁\n", "E 1b"}}},
        {"** 卷<pb:X_E_1a>一\n甲", {{"# 卷\n", ""}, {"# 一\n甲\n", "E 1a"}}},
    };
    for (const Case& c : cases) {
        KanripoJuan juan;
        ASSERT_EQ(ParseKanripoJuan(c.source, juan), "") << c.source;
        ExpectPages(juan, c.pages, c.source);
    }
}

TEST(KanripoJuan, propertiesNameTheTitleEditionAndHeading)
{
    KanripoJuan juan;
    ASSERT_EQ(ParseKanripoJuan("#+title:  論語 \n#+PROPERTY: BASEEDITION CHANT\n<pb:KR1h0004_WYG_001-1a>\n"
                               "* 學而\n** 子曰\n",
                               juan),
              "");
    EXPECT_EQ(juan.title, "論語");
    EXPECT_EQ(juan.edition, "WYG");  // the page breaks' edition, which the edition pages name
    EXPECT_EQ(juan.heading, "學而");
    ASSERT_EQ(ParseKanripoJuan("#+PROPERTY: BASEEDITION CHANT\n甲", juan), "");
    EXPECT_EQ(juan.edition, "CHANT");
    EXPECT_EQ(juan.title, "");
}

// A character outside Unicode becomes a private-use character, searched like any other, and
// the page's margin says which entity it stands for.
TEST(KanripoJuan, entitiesBecomeCharactersWithANoteInTheMargin)
{
    KanripoJuan juan;
    ASSERT_EQ(ParseKanripoJuan("<pb:X_E_1a>甲&KR0008;乙&KR0008;&amp;&KR9999;a&b\n<pb:X_E_1b>&KR0008;", juan), "");
    ASSERT_EQ(juan.pages.size(), 2u);
    EXPECT_EQ(juan.pages[0].text, "甲\uE008乙\uE008&〓a&b\n");
    EXPECT_EQ(juan.pages[0].notes, (std::vector<std::string>{"\uE008 KR0008", "〓 &KR9999;"}));
    EXPECT_EQ(juan.pages[1].notes, (std::vector<std::string>{"\uE008 KR0008"}));  // each page names its own
    EXPECT_TRUE(HasWarning(juan.warnings, "line 1: &KR9999; names no character"));

    // The note goes into the margin; the character into the text, where it takes one position.
    const std::string html =
        WrapPlainText(juan.pages[0].text, {"T", "卷一", 1, juan.pages[0].editionPage, juan.pages[0].notes});
    EXPECT_NE(html.find("卷一<br><span class=\"edition-page\">E 1a</span><br>\uE008 KR0008<br>〓 &amp;KR9999;</TD>"),
              std::string::npos)
        << html;
    EXPECT_EQ(IndexedTexts(html, 1)[INDEX_FULL_TEXT], Utf32("甲\uE008乙\uE008&amp;〓a&amp;b"));
    EXPECT_EQ(EditionPageOf(html, 1), "E 1a");

    struct Case {
        std::string name;
        char32_t character;
    } names[] = {{"KR0000", 0xE000}, {"KR0008", 0xE008}, {"KR6399", 0xF8FF}, {"KR6400", 0},
                 {"KR", 0},          {"KR12a", 0},       {"kr0008", 0},      {"KR000000008", 0}};
    for (const Case& c : names)
        EXPECT_EQ(GaijiCharacter(c.name), c.character) << c.name;
}

TEST(KanripoJuan, refusesAPageBreakNotClosedOnItsLineAndDropsOtherMarkers)
{
    KanripoJuan juan;
    EXPECT_EQ(ParseKanripoJuan("#+TITLE: 書\n甲<pb:X_E_1a\n>", juan),
              "line 2: the page break <pb:… is not closed by '>' on its line");
    ASSERT_EQ(ParseKanripoJuan("<pb:X_E_1a>甲<md:X_1a.1>乙\n丙<md:y>丁 a<b 戊&", juan), "");
    ExpectPages(juan, {{"甲乙丙丁 a<b 戊&\n", "E 1a"}}, "markers");
    EXPECT_TRUE(HasWarning(juan.warnings, "line 1: dropped 2 markers other than page breaks, such as <md:X_1a.1>"));

    struct Case {
        std::string pageBreak, editionPage;
    } breaks[] = {
        {"KR1h0004_CHANT_001-1a", "CHANT 001-1a"}, {"X_001-1a", "001-1a"}, {"1a", "1a"}, {"A_B_C_1a", "B_C 1a"}};
    for (const Case& c : breaks)
        EXPECT_EQ(EditionPageOfBreak(c.pageBreak), c.editionPage) << c.pageBreak;
}

std::vector<std::vector<std::string>> PagesOf(const std::vector<PlainTextVolume>& volumes)
{
    std::vector<std::vector<std::string>> pages;
    for (const PlainTextVolume& volume : volumes)
        pages.push_back(volume.pages);
    return pages;
}

std::vector<std::string> NamesOf(const std::vector<PlainTextVolume>& volumes)
{
    std::vector<std::string> names;
    for (const PlainTextVolume& volume : volumes)
        names.push_back(volume.name);
    return names;
}

TEST(PlainTitle, headingsMakeVolumesAndBlankLinesParagraphs)
{
    struct Case {
        std::string text;
        std::vector<std::string> names;
        std::vector<std::vector<std::string>> pages;
    } cases[] = {
        // Without volume headings the file is one volume named as the title; lines of a
        // paragraph are kept as lines.
        {"床前明月光\n疑是地上霜\n\n\n舉頭\r\n", {"題"}, {{"床前明月光\\\n疑是地上霜\n舉頭\n"}}},
        {"# 上\n甲\n乙\n\n## 小\n丙\n# 下\n丁", {"上", "下"}, {{"# 上\n甲\\\n乙\n# 小\n丙\n"}, {"# 下\n丁\n"}}},
        // Text before the first volume heading is the front matter.
        {"序\r# 卷一\r甲", {"卷首", "卷一"}, {{"序\n"}, {"# 卷一\n甲\n"}}},
        // A backslash at a line's end changes nothing; escapes and annotations pass as written;
        // a heading never takes the next line into it.
        {"甲\\\n乙\\\n\n\\#丙{注}\n## 題\\\n丁", {"題"}, {{"甲\\\n乙\n\\#丙{注}\n# 題\n丁\n"}}},
        {"#\n甲\n#\n", {"卷1"}, {{"甲\n"}}},
        {"\n \n\t\n", {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<PlainTextVolume> volumes = SplitPlainTextTitle(c.text, 400, "題");
        EXPECT_EQ(NamesOf(volumes), c.names) << c.text;
        EXPECT_EQ(PagesOf(volumes), c.pages) << c.text;
    }
}

TEST(PlainTitle, pagesAreCutAtParagraphEndsNearThePageSize)
{
    const std::string ten = "一二三四五六七八九十";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> pages;
    } cases[] = {
        {"a page takes what brings it nearer the size",
         ten + "\n\n" + "甲乙\n\n" + ten + ten + "\n\n" + "丙",
         {ten + "\n甲乙\n", ten + ten + "\n", "丙\n"}},
        {"a heading goes with what follows it",
         ten + ten + "\n## 題\n" + ten,
         {ten + ten + "\n", "# 題\n" + ten + "\n"}},
        {"a paragraph of more than two pages is cut at its line ends",
         ten + "\n" + ten + "\n" + ten + "\n" + ten + "\n" + ten,
         {ten + "\\\n" + ten + "\n", ten + "\\\n" + ten + "\n", ten + "\n"}},
        {"a line of more than two pages is cut after the sentence end nearest to the page size",
         "甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午。未申酉戌亥甲乙丙丁。" + ten + "一二三四五六七",
         {"甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午。\n", "未申酉戌亥甲乙丙丁。" + ten + "一二三四五六七\n"}},
        {"or after the page size, never inside an escape; an annotation cut goes on",
         "{" + ten + "一二三四五六七八\\{" + ten + ten + "}",
         {"{" + ten + "一二三四五六七八\\{\n", "{" + ten + ten + "}\n"}},
    };
    for (const Case& c : cases) {
        const std::vector<PlainTextVolume> volumes = SplitPlainTextTitle(c.text, 20, "題");
        ASSERT_EQ(volumes.size(), 1u) << c.what;
        EXPECT_EQ(volumes[0].pages, c.pages) << c.what;
    }
}

// Reads a tree of the format from root, asserting that it is accepted.
SourceTree ReadTree(const fs::path& root, SourceFormat format, std::vector<std::string>& warnings)
{
    SourceTree tree;
    const std::string error = ReadSourceOfFormat(root, format, kDefaultPageSize, tree, warnings);
    EXPECT_EQ(error, "");
    return tree;
}

std::vector<std::string> Names(const SourceTree& tree)
{
    std::vector<std::string> names;
    for (const auto& category : tree.categories) {
        names.push_back(category.name);
        for (const auto& title : category.titles) {
            names.push_back("  " + title.name);
            for (const auto& volume : title.volumes)
                names.push_back("    " + volume.name + " " + std::to_string(volume.pages.size()));
        }
    }
    return names;
}

TEST(KanripoTree, textsGoIntoTheSectionsOfTheirIdsWithEditionsNamed)
{
    TempDir dir;
    const fs::path root = dir.Path() / "corpus";
    const std::string header = "# -*- mode: mandoku-view -*-\n";
    WriteFile(root / "KR3a0001" / "KR3a0001_002.txt", header + "#+TITLE: 孔子家語\n<pb:KR3a0001_SBCK_002-1a>乙");
    WriteFile(root / "KR3a0001" / "KR3a0001_001.txt",
              header + "#+TITLE: 孔子家語\n<pb:KR3a0001_SBCK_001-1a>\n* 相魯第一\n甲<pb:KR3a0001_SBCK_001-1b>丙");
    WriteFile(root / "KR3a0001" / "Readme.org", "#+TITLE: 孔子家語\n");
    WriteFile(root / "KR3a0001" / "notes.txt", "x");
    WriteFile(root / "branches" / "KR1h0004-WYG" / "KR1h0004_001.txt",
              header + "#+TITLE: 論語\n<pb:KR1h0004_WYG_001-1a>甲");
    WriteFile(root / "KR1h0004" / "KR1h0004_001.txt", header + "#+TITLE: 論語\n<pb:KR1h0004_CHANT_001-1a>甲");
    WriteFile(root / "KR1h0004" / "KR1h0004_002.txt", header + "#+TITLE: 論語\n");
    WriteFile(root / "mine" / "ZZ0001_001.txt", header + "<pb:ZZ0001_A_1a>甲");

    EXPECT_EQ(DetectSourceFormat(root), SourceFormat::Kanripo);
    std::vector<std::string> warnings;
    const SourceTree tree = ReadTree(root, SourceFormat::Kanripo, warnings);
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"經部", "  論語（CHANT）", "    卷1 1", "  論語（WYG）", "    卷1 1", "子部",
                                        "  孔子家語", "    相魯第一 2", "    卷2 1", "其他", "  ZZ0001", "    卷1 1"}));
    EXPECT_TRUE(HasWarning(warnings, "ignored KR3a0001/notes.txt: not a juan file"));
    EXPECT_TRUE(HasWarning(warnings, "left out the juan KR1h0004/KR1h0004_002.txt: it has no text"));
    const SourceVolume& volume = tree.categories[1].titles[0].volumes[0];
    EXPECT_EQ(volume.pages[1].recordName, "KR3a0001\\KR3a0001_001.txt\\0002.txt");
    EXPECT_EQ(volume.pages[1].label, 2u);

    // A source folder that is itself a repository is one title.
    const SourceTree one = ReadTree(root / "KR3a0001", SourceFormat::Kanripo, warnings);
    EXPECT_EQ(Names(one), (std::vector<std::string>{"子部", "  孔子家語", "    相魯第一 2", "    卷2 1"}));
    EXPECT_EQ(one.categories[0].titles[0].volumes[0].pages[0].recordName, "KR3a0001\\KR3a0001_001.txt\\0001.txt");
}

TEST(KanripoTree, refusalsNameTheFileAndLine)
{
    TempDir dir;
    WriteFile(dir.Path() / "KR1a0001" / "KR1a0001_001.txt", "#+TITLE: 周易\n\n甲<pb:KR1a0001_tls_001-1a");
    SourceTree tree;
    std::vector<std::string> warnings;
    EXPECT_EQ(ReadKanripoTree(dir.Path(), tree, warnings),
              "KR1a0001/KR1a0001_001.txt, line 3: the page break <pb:… is not closed by '>' on its line");
    WriteFile(dir.Path() / "KR1a0001" / "KR1a0001_001.txt", "#+TITLE: 周易\n甲\x1B乙");
    EXPECT_EQ(ReadKanripoTree(dir.Path(), tree, warnings),
              "the file KR1a0001/KR1a0001_001.txt holds the control character U+001B at byte 19, line 2; a source text "
              "must be UTF-8 text");
    fs::remove_all(dir.Path() / "KR1a0001");
    WriteFile(dir.Path() / "notes" / "a.txt", "甲");
    EXPECT_NE(ReadKanripoTree(dir.Path(), tree, warnings).find("holds no Kanripo texts"), std::string::npos);
}

TEST(PlainTextTree, filesAreTitlesAndFoldersCategories)
{
    TempDir dir;
    const fs::path root = dir.Path() / "01_詩";
    WriteFile(root / "2_唐詩.txt", "# 卷一\n甲\n# 卷二\n乙");
    WriteFile(root / "10_宋詞.TXT", "丙");
    WriteFile(root / "yitizi.txt", "4E7E,5E72\n");
    WriteFile(root / "cover.png", "x");
    WriteFile(root / "曲" / "元曲.txt", "丁");
    WriteFile(root / "曲" / "雜劇" / "西廂記.txt", "戊");
    WriteFile(root / "空" / "空.txt", "\n\n");

    EXPECT_EQ(DetectSourceFormat(root), SourceFormat::PlainText);
    std::vector<std::string> warnings;
    const SourceTree tree = ReadTree(root, SourceFormat::PlainText, warnings);
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{"詩", "  唐詩", "    卷一 1", "    卷二 1", "  宋詞", "    宋詞 1", "曲",
                                        "  元曲", "    元曲 1", "曲/雜劇", "  西廂記", "    西廂記 1"}));
    EXPECT_TRUE(HasWarning(warnings, "ignored cover.png: not a text file"));
    EXPECT_TRUE(HasWarning(warnings, "left out the title 空/空.txt: it has no text"));
    EXPECT_EQ(tree.categories[0].titles[0].volumes[1].pages[0].recordName, "2_唐詩.txt\\2\\0001.txt");
}

TEST(SourceFormat, namesAndDetection)
{
    EXPECT_EQ(ParseSourceFormat("kanripo"), SourceFormat::Kanripo);
    EXPECT_EQ(ParseSourceFormat("text"), SourceFormat::PlainText);
    EXPECT_EQ(ParseSourceFormat("folders"), SourceFormat::Folders);
    EXPECT_EQ(ParseSourceFormat("auto"), std::nullopt);

    TempDir dir;
    WriteFile(dir.Path() / "layout" / "c" / "t" / "v" / "0001.txt", "甲");
    WriteFile(dir.Path() / "layout" / "notes.txt", "甲");
    EXPECT_EQ(DetectSourceFormat(dir.Path() / "layout"), SourceFormat::Folders);
    // A plain-text title named like a juan file, starting with a volume heading, is plain text.
    WriteFile(dir.Path() / "texts" / "tang_300.txt", "# 卷一\n甲");
    EXPECT_EQ(DetectSourceFormat(dir.Path() / "texts"), SourceFormat::PlainText);
    EXPECT_EQ(DetectSourceFormat(dir.Path() / "missing"), SourceFormat::Folders);
}

// A juan file or title file changed between the two reads is refused, not written half.
TEST(ImportedPages, aFileChangedSinceTheTreeWasReadIsRefused)
{
    TempDir dir;
    WriteFile(dir.Path() / "KR1a0001" / "KR1a0001_001.txt", "#+TITLE: 周易\n<pb:X_E_1a>甲<pb:X_E_1b>乙");
    std::vector<std::string> warnings;
    const SourceTree tree = ReadTree(dir.Path(), SourceFormat::Kanripo, warnings);
    const SourceTitle& title = tree.categories.at(0).titles.at(0);
    std::vector<std::string> editionPages;
    const ImportedPageHandler collect = [&](const SourceVolume&, const SourcePage& page, const std::string& html) {
        editionPages.push_back(EditionPageOf(html, static_cast<int>(page.label % 2)));
        return std::string();
    };
    ASSERT_EQ(ReadImportedTitle(tree, title, collect), "");
    EXPECT_EQ(editionPages, (std::vector<std::string>{"E 1a", "E 1b"}));
    WriteFile(dir.Path() / "KR1a0001" / "KR1a0001_001.txt", "#+TITLE: 周易\n<pb:X_E_1a>甲");
    EXPECT_NE(ReadImportedTitle(tree, title, collect).find("KR1a0001/KR1a0001_001.txt no longer holds the pages"),
              std::string::npos);
}

// The published excerpts end to end: built into a collection, a phrase across a printed line end
// is found, and every page names its edition page.
TEST(KanripoBuild, publishedExcerptsBuildAndAPhraseAcrossALineEndIsFound)
{
    TempDir dir;
    BuildOptions options{VARO_KANRIPO_EXCERPTS, dir.Path() / "out", std::nullopt, {}};
    BuildSummary summary;
    ASSERT_EQ(BuildCollection(options, nullptr, summary), "");
    EXPECT_EQ(summary.format, SourceFormat::Kanripo);
    EXPECT_EQ(summary.categories, 1u);
    EXPECT_EQ(summary.titles, 2u);
    EXPECT_EQ(summary.volumes, 3u);
    EXPECT_EQ(summary.pages, 5u + 2u + 6u);  // 周易 卷1 5 pages, 卷2 2, 論語 卷1 6

    CIndex index;
    ASSERT_TRUE(index.Open(CCodeConverter::Utf8ToUtf16((dir.Path() / "out").string()), u"Index", INDEX_FULL_TEXT));
    // 學而時習之，¶ 不亦說乎？ on page 001-1a of 論語, the eighth page of the collection.
    std::u16string query = u"時習之*不亦說乎";
    index.SearchAnd(query, true, false);
    ASSERT_EQ(index.GetHitPages(), (CDWordArray{7}));
    std::string page;
    int cell = 0;
    ASSERT_TRUE(index.FileList().ReadPageToRender(7, page, cell));
    EXPECT_EQ(EditionPageOf(page, cell), "CHANT 001-1a");
    // Punctuation takes no position: the line is found as quoted without it, or with other.
    for (std::u16string quoted : {u"習之不亦", u"習之。不亦"}) {
        index.SearchAnd(quoted, true, false);
        EXPECT_EQ(index.GetHitPages(), (CDWordArray{7}));
    }
}

TEST(PlainTextBuild, aFolderOfTextFilesBuildsWithItsPageSize)
{
    TempDir dir;
    std::string poems;
    for (int i = 0; i < 30; ++i)
        poems += "床前明月光，\n疑是地上霜。\n\n";
    WriteFile(dir.Path() / "texts" / "唐詩.txt", poems);
    BuildOptions options{dir.Path() / "texts", dir.Path() / "out", std::nullopt, {}};
    options.pageSize = 50;
    BuildSummary summary;
    ASSERT_EQ(BuildCollection(options, nullptr, summary), "");
    EXPECT_EQ(summary.format, SourceFormat::PlainText);
    EXPECT_EQ(summary.pages, 8u);              // four poems of 12 characters a page, near 50
    EXPECT_EQ(summary.characters, 30u * 10u);  // the punctuation takes no position

    CIndex index;
    ASSERT_TRUE(index.Open(CCodeConverter::Utf8ToUtf16((dir.Path() / "out").string()), u"Index", INDEX_FULL_TEXT));
    std::u16string query = u"光，疑";
    index.SearchAnd(query, true, false);
    EXPECT_EQ(index.GetHitPages().size(), 8u);
}

}  // namespace
}  // namespace varo::build
