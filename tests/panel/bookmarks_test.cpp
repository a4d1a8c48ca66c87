// Bookmarks: named by what survives a rebuild of the collection, kept as versioned lines, and
// told when the collection no longer has their page.
#include "panel/bookmarks.h"
#include "panel/pageopening.h"
#include "panel/paneltext.h"
#include "tests/panel/panelfixture_model.h"

#include <gtest/gtest.h>

namespace varo {
namespace {

using test::PanelRig;
using test::VolumeSpec;

constexpr uint32_t kWeiZheng2 = 21;  // 爲政, label 2

TEST(Bookmarks, linesKeepEveryFieldAndWriteBackLinesOfAnotherShape)
{
    CBookmarks bookmarks;
    const BookmarkTag odd{u"經\\部", u"論\t語", u"爲政", 2, 4, 4000000000u, u"note\nwith\\tab\there"};
    EXPECT_TRUE(bookmarks.Toggle(odd));
    EXPECT_TRUE(bookmarks.Toggle({u"史部", u"史記", u"", 7, 8, 25, u""}));
    std::vector<std::u16string> lines = bookmarks.ToLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"史部\t史記\t\t7\t8\t25\t");
    lines.insert(lines.begin() + 1, {u"", u"a\tb\tc\t1\t2\t3", u"a\tb\tc\tx\t2\t3\t", u"a\tb\tc\t1\t2\t4294967296\t",
                                     u"a\tb\tc\t1\t2\t3\tnote\textra"});

    CBookmarks read;
    ASSERT_TRUE(read.FromLines(CBookmarks::kFormatVersion, lines));
    ASSERT_EQ(read.Entries().size(), 3u);  // the last odd line's extra tab belongs to its note
    const BookmarkTag& back = read.Entries()[0];
    EXPECT_TRUE(back.SamePage(odd));
    EXPECT_EQ(back.note, odd.note);
    EXPECT_EQ(back.pageHint, odd.pageHint);
    EXPECT_EQ(read.Entries()[1].note, u"note\textra");
    // What cannot be read is written back as it was, after the bookmarks.
    const std::vector<std::u16string> written = read.ToLines();
    EXPECT_EQ(
        std::vector<std::u16string>(written.begin() + 3, written.end()),
        (std::vector<std::u16string>{u"a\tb\tc\t1\t2\t3", u"a\tb\tc\tx\t2\t3\t", u"a\tb\tc\t1\t2\t4294967296\t"}));

    // A store of a format this program does not know is not read.
    EXPECT_FALSE(read.FromLines(CBookmarks::kFormatVersion + 1, lines));
    EXPECT_TRUE(read.Entries().empty());
}

TEST(Bookmarks, storeKindFromTheVersionField)
{
    const std::pair<std::u16string, BookmarkStoreKind> cases[] = {
        {u"", BookmarkStoreKind::Readable},      {u"1", BookmarkStoreKind::Readable},
        {u"2", BookmarkStoreKind::Newer},        {u"4294967295", BookmarkStoreKind::Newer},
        {u"abc", BookmarkStoreKind::Unreadable}, {u"0", BookmarkStoreKind::Unreadable},
        {u"-1", BookmarkStoreKind::Unreadable},  {u"1.5", BookmarkStoreKind::Unreadable},
        {u" 1", BookmarkStoreKind::Unreadable},  {u"99999999999", BookmarkStoreKind::Unreadable},
    };
    for (const auto& [version, kind] : cases)
        EXPECT_EQ(CBookmarks::StoreKind(version), kind) << CCodeConverter::Utf16ToUtf8(version);
}

// Two windows over one store, each merging with what is stored before it writes: every change
// of either survives, and a failed write loses nothing of the next one.
TEST(Bookmarks, twoWindowsMergingBeforeEachWrite_keepEachOthersChanges)
{
    const BookmarkTag x{u"經部", u"論語", u"學而", 1, 3, 0, u""};
    const BookmarkTag y{u"經部", u"論語", u"爲政", 2, 4, 21, u""};
    const BookmarkTag z{u"史部", u"史記", u"", 7, 8, 25, u""};
    std::vector<std::u16string> store = {u"an odd line"};
    const auto save = [&store](CBookmarks& window) {
        window.MergeStored(store);
        store = window.ToLines();
        window.MarkSaved();
    };
    const auto pages = [](const CBookmarks& window) {
        std::vector<uint32_t> labels;
        for (const BookmarkTag& entry : window.Entries())
            labels.push_back(entry.label);
        return labels;
    };
    CBookmarks a;
    CBookmarks b;
    ASSERT_TRUE(a.FromLines(CBookmarks::kFormatVersion, store));
    ASSERT_TRUE(b.FromLines(CBookmarks::kFormatVersion, store));

    ASSERT_TRUE(a.Toggle(x));
    save(a);
    ASSERT_TRUE(b.Toggle(y));
    save(b);
    EXPECT_EQ(pages(b), (std::vector<uint32_t>{1, 2}));

    a.SetNote(0, u"學而の初め");
    save(a);
    b.Remove(0);  // x, with the note a wrote meanwhile
    ASSERT_TRUE(b.Toggle(z));
    b.MergeStored(store);  // a write that failed: the changes stay to be made again
    save(b);
    save(a);
    EXPECT_EQ(pages(a), (std::vector<uint32_t>{2, 7}));
    EXPECT_EQ(store.back(), u"an odd line");
    CBookmarks read;
    ASSERT_TRUE(read.FromLines(CBookmarks::kFormatVersion, store));
    EXPECT_EQ(pages(read), (std::vector<uint32_t>{2, 7}));
}

// More bookmarks than Toggle adds are read and written whole; adding to such a list is refused.
TEST(Bookmarks, storeOfMoreThanTheLimit_isKeptWhole)
{
    CBookmarks big;
    std::vector<std::u16string> lines;
    for (uint32_t label = 1; label <= CBookmarks::kMaxEntries + 500; ++label)
        lines.push_back(u"經部\t論語\t學而\t" + DecimalText(label) + u"\t3\t0\t");
    ASSERT_TRUE(big.FromLines(CBookmarks::kFormatVersion, lines));
    EXPECT_EQ(big.Entries().size(), lines.size());
    EXPECT_FALSE(big.Toggle({u"史部", u"史記", u"", 7, 8, 25, u""}));
    big.MergeStored(lines);
    EXPECT_EQ(big.ToLines(), lines);
}

TEST(Bookmarks, toggleAddsAndRemovesThePageWhateverItsNote)
{
    CBookmarks bookmarks;
    BookmarkTag page{u"經部", u"論語", u"爲政", 2, 4, 21, u""};
    EXPECT_TRUE(bookmarks.Toggle(page));
    bookmarks.SetNote(0, u"君子");
    page.slotHint = 99;
    EXPECT_EQ(bookmarks.IndexOf(page), 0u);
    EXPECT_FALSE(bookmarks.Toggle(page));
    EXPECT_TRUE(bookmarks.Entries().empty());
}

// The collection is rebuilt with a volume before 爲政: its slot and page records move, and the
// bookmark still finds its page by the names and the label.
TEST(Bookmarks, findTheirPageInACollectionRebuiltWithTheSameCatalogue)
{
    PanelRig before;
    CLeftFormModel& old = before.Start();
    const std::optional<BookmarkTag> bookmark = BookmarkOf(old.m_catalogue, kWeiZheng2);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmark->volume, u"爲政");
    EXPECT_EQ(bookmark->label, 2u);

    std::vector<VolumeSpec> volumes = test::StandardVolumes();
    volumes.insert(volumes.begin(), VolumeSpec{u"總部", u"目錄", u"卷一", 1, {U"目", U"錄"}});
    PanelRig after(volumes);
    CLeftFormModel& panel = after.Start();
    const std::optional<BookmarkPlaceTag> place = FindBookmark(panel.m_catalogue, *bookmark);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->page, kWeiZheng2 + 2);
    EXPECT_NE(place->slot, bookmark->slotHint);
    EXPECT_EQ(panel.ShowBookmark(*bookmark), place->slot);
    EXPECT_EQ(panel.m_pageDisplay.m_shownPage, kWeiZheng2 + 2);
    EXPECT_EQ(panel.m_curPage, 2);
    EXPECT_TRUE(after.ports.messages.empty());
}

// A changed collection: the volume renamed, the page beyond the volume's range, no catalogue.
TEST(Bookmarks, changedOrMissingCollectionIsToldAndShowsNothing)
{
    std::vector<VolumeSpec> volumes = test::StandardVolumes();
    volumes[1].volume = u"爲政篇";
    PanelRig rig(volumes);
    CLeftFormModel& panel = rig.Start();
    const BookmarkTag renamed{u"經部", u"論語", u"爲政", 2, 4, 21, u""};
    const BookmarkTag beyond{u"經部", u"論語", u"爲政篇", 4, 4, 23, u""};
    const BookmarkTag before{u"經部", u"論語", u"學而", 4, 3, 0, u""};
    for (const BookmarkTag& gone : {renamed, beyond, before}) {
        EXPECT_FALSE(FindBookmark(panel.m_catalogue, gone)) << gone.label;
        EXPECT_EQ(panel.ShowBookmark(gone), 0);
    }
    EXPECT_TRUE(rig.ports.navigations.empty());
    ASSERT_EQ(rig.ports.messages.size(), 3u);
    EXPECT_EQ(rig.ports.messages[0], kBookmarkGoneMessage);

    CCatalogue empty;
    EXPECT_FALSE(FindBookmark(empty, renamed));
    EXPECT_FALSE(BookmarkOf(empty, 21));
}

// What a page opens with tells the bookmarks of one volume apart: its first heading, or else
// its first line with text, from the cell that holds the page's text.
TEST(PageOpening, headingOrFirstLine)
{
    const auto page = [](const std::string& first, const std::string& second) {
        return "<html><head><title>t</title></head><body><table><tr><TD width=80>" + first + "</TD><TD width=450>" +
               second + "</TD></tr></table></body></html>";
    };
    struct Case {
        std::string page;
        std::u16string opening;
    } const cases[] = {
        {page("樂府", "<p>〔唐〕王昌齡</p><h4>長信怨</h4><p>金井梧桐秋葉黃</p>"), u"長信怨"},
        {page("<p> </p><p>學而時習之，<br>不亦說乎</p>", "卷一"), u"學而時習之，"},
        {page("卷一", "<p><font size=-1 color=\"#993366\">〔唐〕</font>王維</p>"), u"〔唐〕王維"},
        {page("卷一", "<h4>A &amp; B&nbsp;&lt;C&gt;</h4>"), u"A & B <C>"},
        {page("卷一", "<p>一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳</p>"),
         u"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯…"},
        {page("", ""), u""},
        {"not a page at all", u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.page);
        EXPECT_EQ(PageOpening(test.page), test.opening);
    }
    PanelRig rig;
    CLeftFormModel& panel = rig.Start();
    EXPECT_EQ(panel.BookmarkOpening(*BookmarkOf(panel.m_catalogue, 0)), u"詩云詩云詩");
    EXPECT_EQ(panel.BookmarkOpening(BookmarkTag{u"經部", u"論語", u"爲政", 99, 4, 21, u""}), u"");
}

// The page of the last run: a result page comes back rendered with its search, at its hit and
// place in the text, also from a line of the settings store; a page the collection lost does not.
TEST(LastPlace, reopensAResultPageAsItWasLeft)
{
    PanelRig first;
    CLeftFormModel& panel = first.Start();
    panel.OnContentsSelect(1);
    first.ports.Type(u"詩");
    panel.RunSearch();
    panel.ShowHit(0, 2);
    first.ports.top = 12;
    const std::optional<LastPlaceTag> last = panel.LastPlace();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->result);
    EXPECT_EQ(last->anchor, 2);
    const std::optional<LastPlaceTag> read = ParseLastPlaceLine(LastPlaceLine(*last));
    ASSERT_TRUE(read);

    PanelRig second;
    CLeftFormModel& again = second.Start();
    ASSERT_TRUE(again.Reopen(*read));
    EXPECT_EQ(second.ports.navigations.back().second, u"0002");
    EXPECT_EQ(again.m_pageDisplay.m_shownPage, 0u);
    EXPECT_EQ(second.ports.scrolledTo, 12);
    EXPECT_EQ(again.CurrentVolumeSlot(), 3);
    EXPECT_NE(again.ReaderPositionText().find(u"検索結果 3 / 3"), std::u16string::npos);

    LastPlaceTag gone = *read;
    gone.page.volume = u"大雅";
    EXPECT_FALSE(again.Reopen(gone));
    // Lines of another shape: too few fields, a flag that is not 0 or 1, a target out of range.
    for (const std::u16string line : {u"", u"a\tb\tc\t1\t2\t3\t\t1\t0\t1\t0\t0",
                                      u"a\tb\tc\t1\t2\t3\t\t2\t0\t1\t0\t0\tq", u"a\tb\tc\t1\t2\t3\t\t1\t7\t1\t0\t0\tq"})
        EXPECT_FALSE(ParseLastPlaceLine(line)) << line.size();
    EXPECT_TRUE(ParseLastPlaceLine(u"a\tb\tc\t1\t2\t3\t\t1\t2\t1\t0\t0\tq"));
}

}  // namespace
}  // namespace varo
