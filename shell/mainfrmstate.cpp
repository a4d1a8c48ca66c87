// What the main window keeps for the reader: the bookmarks, and across starts the window's place
// and size, the zoom, the search target and scope, the last search and the page last shown.
#include "shell/mainfrm.h"

#include "panel/widgets/leftform.h"
#include "shell/bookmarksdialog.h"
#include "shell/messagebox.h"
#include "shell/readingfont.h"
#include "shell/settings.h"
#include "shell/settingslist.h"
#include "shell/st_splitterwnd.h"
#include "shell/varoview.h"

#include <QScreen>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

namespace {

using namespace varo::shell;

const QString kFrameSection = QStringLiteral("MainFrame");
const QString kBookmarkSection = QStringLiteral("Bookmarks");
const QString kLastPlaceGoneText =
    QStringLiteral("前回最後に見ていた頁が今の資料集に見つからないため、目録の初めから始めます。");
constexpr int kLastPlaceMessageMilliseconds = 15000;
const QString kBookmarkAddedText =
    QStringLiteral("この頁にしおりを付けました。「しおり」→「しおりの一覧」（Ctrl+B）で開けます。");
const QString kBookmarkRemovedText = QStringLiteral("この頁のしおりを外しました。");
const QString kBookmarksFullText =
    QStringLiteral("しおりが多すぎて、これ以上付けられません。要らないしおりを一覧から削除して下さい。");
const QString kBookmarksNewerText =
    QStringLiteral("しおりは新しい版の varo で保存されているため、この版では読むことも変えることもできません。");
const QString kBookmarksUnreadableText = QStringLiteral(
    "しおりの保存データの版（Version）が読めないため、しおりを読むことも変えることもできません。"
    "設定ファイル %1 の [Bookmarks] の項を確かめて下さい。");
const QString kBookmarksNotSavedText = QStringLiteral(
    "しおりの変更を設定ファイル %1 に保存できませんでした。"
    "変更はこの窓を閉じるまで残り、次に保存できたときに保存されます。"
    "設定ファイルのあるフォルダーに書き込めるか確かめて下さい。");
const QString kPanelSection = QStringLiteral("SearchPanel");

// Why the bookmarks of a store of this kind can be neither read nor changed.
QString BookmarkStoreRefusal(varo::BookmarkStoreKind kind)
{
    return kind == varo::BookmarkStoreKind::Newer ? kBookmarksNewerText
                                                  : kBookmarksUnreadableText.arg(SettingsFileName());
}

}  // namespace

// The shown page's bookmark, worked out again only when another page is shown.
std::optional<varo::BookmarkTag> CMainFrame::ShownBookmark() const
{
    const varo::CLeftFormModel& panel = m_pLeftForm->Model();
    if (m_pView->IsBlank())
        return std::nullopt;
    if (panel.m_pageDisplay.m_shownPage != m_bookmarkPage) {
        m_bookmarkPage = panel.m_pageDisplay.m_shownPage;
        m_shownBookmark = panel.ShownBookmark();
    }
    return m_shownBookmark;
}

void CMainFrame::LoadBookmarks()
{
    auto settings = OpenSettings();
    settings->beginGroup(kBookmarkSection);
    m_bookmarkStore =
        varo::CBookmarks::StoreKind(settings->value(QStringLiteral("Version")).toString().toStdU16String());
    // A newer program's bookmarks, or ones of a version nobody can tell, stay as they are.
    m_bookmarks.FromLines(m_bookmarkStore == varo::BookmarkStoreKind::Readable ? varo::CBookmarks::kFormatVersion : 0,
                          StoredLines(*settings, QStringLiteral("Entries")));
    settings->endGroup();
}

// The list merged with the store as it is now (another window may have written it since) and
// written back; the user is told when the store may not or cannot be written, and the changes
// then stay for the next save.
bool CMainFrame::SaveBookmarks()
{
    const SettingsUpdate update = UpdateSettingsLocked([this](QSettings& settings) {
        settings.beginGroup(kBookmarkSection);
        m_bookmarkStore =
            varo::CBookmarks::StoreKind(settings.value(QStringLiteral("Version")).toString().toStdU16String());
        const bool readable = m_bookmarkStore == varo::BookmarkStoreKind::Readable;
        if (readable) {
            m_bookmarks.MergeStored(StoredLines(settings, QStringLiteral("Entries")));
            settings.setValue(QStringLiteral("Version"), varo::CBookmarks::kFormatVersion);
            SetLines(settings, QStringLiteral("Entries"), m_bookmarks.ToLines());
        }
        settings.endGroup();
        return readable;
    });
    if (update == SettingsUpdate::Written) {
        m_bookmarks.MarkSaved();
        return true;
    }
    ShowMessageBox(this, update == SettingsUpdate::Refused ? BookmarkStoreRefusal(m_bookmarkStore)
                                                           : kBookmarksNotSavedText.arg(SettingsFileName()));
    return false;
}

void CMainFrame::OnToggleBookmark()
{
    const std::optional<varo::BookmarkTag> shown = ShownBookmark();
    if (!shown)
        return;
    if (m_bookmarkStore != varo::BookmarkStoreKind::Readable) {
        ShowMessageBox(this, BookmarkStoreRefusal(m_bookmarkStore));
        return;
    }
    const bool wasThere = m_bookmarks.IndexOf(*shown).has_value();
    const bool added = m_bookmarks.Toggle(*shown);
    if (!wasThere && !added) {
        ShowMessageBox(this, kBookmarksFullText);
        return;
    }
    if (SaveBookmarks())
        statusBar()->showMessage(added ? kBookmarkAddedText : kBookmarkRemovedText, kStatusMessageMilliseconds);
}

void CMainFrame::OnBookmarkList()
{
    if (m_bookmarkStore != varo::BookmarkStoreKind::Readable) {
        ShowMessageBox(this, BookmarkStoreRefusal(m_bookmarkStore));
        return;
    }
    const varo::CCatalogue& catalogue = m_pLeftForm->Model().m_catalogue;
    CBookmarksDialog dialog(
        m_bookmarks,
        [&catalogue](const varo::BookmarkTag& bookmark) { return varo::FindBookmark(catalogue, bookmark).has_value(); },
        this);
    const varo::CLeftFormModel& panel = m_pLeftForm->Model();
    dialog.SetOpenings([&panel](const varo::BookmarkTag& bookmark) {
        return QString::fromStdU16String(panel.BookmarkOpening(bookmark));
    });
    connect(&dialog, &CBookmarksDialog::changed, this, &CMainFrame::SaveBookmarks);
    int chosen = -1;
    connect(&dialog, &CBookmarksDialog::openRequested, this, [&chosen](int index) { chosen = index; });
    dialog.exec();
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_bookmarks.Entries().size())
        OpenBookmark(m_bookmarks.Entries()[static_cast<size_t>(chosen)]);
}

void CMainFrame::OpenBookmark(const varo::BookmarkTag& bookmark)
{
    m_pLeftForm->FollowContentsSlot(m_pLeftForm->Model().ShowBookmark(bookmark));
    RequestCommandUpdate();
}

// What the next start restores: the window's place and size (maximised or not), whether the
// status bar shows, and the search target and scope. The splitter keeps its own entry.
void CMainFrame::SaveState() const
{
    auto settings = OpenSettings();
    settings->beginGroup(kFrameSection);
    settings->setValue(QStringLiteral("Geometry"), saveGeometry());
    settings->setValue(QStringLiteral("StatusBar"), !statusBar()->isHidden());
    settings->setValue(QStringLiteral("Zoom"), m_pView->ZoomPercent());
    settings->setValue(QStringLiteral("Vertical"), m_pView->IsVertical());
    settings->setValue(QStringLiteral("Reopen"), m_reopen);
    // The page shown, for the next start; none when there is none to name.
    const std::optional<varo::LastPlaceTag> last = m_pLeftForm->Model().LastPlace();
    if (last && !m_pView->IsBlank())
        settings->setValue(QStringLiteral("LastPlace"), QString::fromStdU16String(varo::LastPlaceLine(*last)));
    else
        settings->remove(QStringLiteral("LastPlace"));
    settings->endGroup();
    const varo::CLeftFormModel& panel = m_pLeftForm->Model();
    settings->beginGroup(kPanelSection);
    settings->setValue(QStringLiteral("Target"), panel.m_target);
    settings->setValue(QStringLiteral("WholeCollection"), panel.IsWholeCollectionScope());
    settings->setValue(QStringLiteral("Scope"), int{panel.m_scopeRecord});
    settings->setValue(QStringLiteral("ScopePath"), QString::fromStdU16String(panel.m_scopePath));
    settings->endGroup();
}

void CMainFrame::RestoreState()
{
    auto settings = OpenSettings();
    settings->beginGroup(kFrameSection);
    const QByteArray geometry = settings->value(QStringLiteral("Geometry")).toByteArray();
    statusBar()->setVisible(settings->value(QStringLiteral("StatusBar"), true).toBool());
    m_pView->SetReadingFont(StoredReadingFont());
    m_pView->SetZoomPercent(settings->value(QStringLiteral("Zoom"), varo::CReadingZoom::kDefaultPercent).toInt());
    m_pView->SetVertical(settings->value(QStringLiteral("Vertical"), false).toBool());
    m_reopen = settings->value(QStringLiteral("Reopen"), true).toBool();
    const QString lastPlace = settings->value(QStringLiteral("LastPlace")).toString();
    settings->endGroup();
    settings->beginGroup(kPanelSection);
    const int target = settings->value(QStringLiteral("Target"), varo::TARGET_FULL_TEXT).toInt();
    const bool whole = settings->value(QStringLiteral("WholeCollection"), false).toBool();
    const int scope = settings->value(QStringLiteral("Scope"), 0).toInt();
    const QString scopePath = settings->value(QStringLiteral("ScopePath")).toString();
    settings->endGroup();
    if (m_reopen)
        ReopenLastSearch();
    m_pLeftForm->RestoreSearchState(target, whole, scope, scopePath.toStdU16String());
    if (m_reopen && !lastPlace.isEmpty())
        ReopenLastPlace(lastPlace);
    if (!m_wndSplitter->LoadLayout(AvailableWidth()))
        m_wndSplitter->SetFirstPaneWidth(FirstStartPanelWidth());
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        PlaceNormalWindow();
    RequestCommandUpdate();
}

// The options and the words of the last search come back into the panel, ready to search
// again; a search inside the results is not, since no results are listed yet.
void CMainFrame::ReopenLastSearch()
{
    const auto& searches = m_pLeftForm->Model().m_history.Entries();
    if (searches.empty())
        return;
    varo::SearchHistoryEntryTag last = searches.front();
    last.refine = false;
    m_pLeftForm->ApplyHistoryEntry(last);
}

// The page shown when the program last ended, as it was; a page the collection no longer has
// leaves the start as it was, and the status bar says why.
void CMainFrame::ReopenLastPlace(const QString& line)
{
    const std::optional<varo::LastPlaceTag> last = varo::ParseLastPlaceLine(line.toStdU16String());
    varo::CLeftFormModel& panel = m_pLeftForm->Model();
    if (last && panel.Reopen(*last)) {
        m_pLeftForm->FollowContentsSlot(panel.CurrentVolumeSlot());
        return;
    }
    statusBar()->showMessage(kLastPlaceGoneText, kLastPlaceMessageMilliseconds);
}

// The width that shows this collection's names whole in the result list, within two fifths of
// the screen and never below the splitter's first width (260 pixels).
int CMainFrame::FirstStartPanelWidth() const
{
    const int usual = ST_SplitterWnd::kFirstPaneWidth;
    return std::clamp(m_pLeftForm->FittingWidth(), usual, std::max(usual, AvailableWidth() * 2 / 5));
}

// A first start: a normal window of a good reading size in the middle of the screen, which is
// what un-maximising gives; the window itself starts maximised.
void CMainFrame::PlaceNormalWindow()
{
    const QRect available = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1024, 700);
    const QSize size(std::min(available.width() * 9 / 10, 1280), std::min(available.height() * 9 / 10, 860));
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available));
    setWindowState(windowState() | Qt::WindowMaximized);
}

int CMainFrame::AvailableWidth() const
{
    return screen() != nullptr ? screen()->availableGeometry().width() : 1024;
}
