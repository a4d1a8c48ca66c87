// The command set of the main window: the commands with their menu captions, toolbar tips and
// keys, the menus, the toolbar, the rules that enable the commands, and what each one does.
#include "shell/mainfrm.h"

#include "panel/widgets/leftform.h"
#include "shell/messagebox.h"
#include "shell/readingfont.h"
#include "shell/scrolltoolbar.h"
#include "shell/st_splitterwnd.h"
#include "shell/varo.h"
#include "shell/varoview.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

#include <vector>

namespace {

using namespace varo::shell;

struct CommandTag {
    int id;
    const char* caption;  // menu caption; none for commands reached by keys only
    const char* tip;      // toolbar tooltip; none for commands without a button
    std::vector<QKeySequence> keys;
};

const std::vector<CommandTag>& Commands()
{
    static const std::vector<CommandTag> commands = {
        {ID_FILE_PRINT_SETUP, "印刷設定(&S)", nullptr, {}},
        {ID_FILE_PRINT, "印刷(&P)", "印刷", {}},
        {ID_APP_EXIT, "終了(&X)", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_Q)}},
        {ID_EDIT_COPY,
         "コピー(&C)",
         "コピー",
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_SELECT_ALL, "すべて選択(&Q)", "すべて選択", {QKeySequence(Qt::CTRL | Qt::Key_A)}},
        {ID_EDIT_FIND, "頁内検索(&F)...", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        // Ctrl+plus is Ctrl+= on keyboards whose plus needs Shift, and Ctrl+; on Japanese ones.
        {ID_VIEW_ZOOM_IN,
         "拡大(&I)",
         nullptr,
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::Key_Semicolon)}},
        {ID_VIEW_ZOOM_OUT, "縮小(&O)", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        {ID_VIEW_ZOOM_RESET, "元の大きさ(&R)", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {ID_VIEW_FONT, "本文のフォント(&N)...", nullptr, {}},
        {ID_VIEW_VERTICAL, "縦書き(&V)", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_T)}},
        {ID_GO_BACK, "戻る(&B)", nullptr, {QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {ID_GO_FORWARD, "進む(&W)", nullptr, {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {ID_BOOKMARK_TOGGLE, "しおりを付ける(&D)", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_D)}},
        {ID_BOOKMARK_LIST, "しおりの一覧(&L)...", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_B)}},
        {ID_VIEW_REOPEN, "前回の続きから開く(&C)", nullptr, {}},
        {ID_VIEW_TOOLBAR, "ツールバー(&T)", nullptr, {}},
        {ID_VIEW_STATUS_BAR, "状態バー(&S)", nullptr, {}},
        {ID_VIEW_SHOW_ALL, "全表示(&p)", nullptr, {QKeySequence(Qt::Key_F11)}},
        // Page Up / Page Down alone scroll the shown page; with Ctrl they turn it.
        {ID_PREVIOUS_PAGE, "上の頁へ(&P)", "上の頁", {QKeySequence(Qt::CTRL | Qt::Key_PageUp)}},
        {ID_NEXT_PAGE, "次の頁へ(&N)", "次の頁", {QKeySequence(Qt::CTRL | Qt::Key_PageDown)}},
        {ID_PREVIOUS_VOLUME, "上の巻へ", "上の巻へ", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp)}},
        {ID_NEXT_VOLUME, "次の巻へ", "次の巻へ", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown)}},
        {ID_PREVIOUS_HIT, "上の検索結果", "上の検索結果", {QKeySequence(Qt::ALT | Qt::Key_F3)}},
        {ID_NEXT_HIT, "次の検索結果", "次の検索結果", {QKeySequence(Qt::Key_F3)}},
        {ID_APP_ABOUT, "バージョン(&A)...", "情報", {}},
        {ID_HELP, "ヘルプ", nullptr, {QKeySequence(Qt::Key_F1)}},
        {ID_FILE_PRINT_DIALOG, "プリンターを選んで印刷(&R)...", nullptr, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {ID_NEXT_PANE, nullptr, nullptr, {QKeySequence(Qt::Key_F6)}},
        {ID_PREVIOUS_PANE, nullptr, nullptr, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    return commands;
}

constexpr int kSeparator = 0;

const QString kNoPrinterMessage = QStringLiteral(
    "印刷できるプリンターがありません。プリンターを設定してから、もう一度印刷して下さい。"
    "（Ctrl+P の印刷画面からは PDF ファイルに印刷することもできます。）");
const QString kNoGuideMessage =
    QStringLiteral("ヘルプのファイルが見つかりません：%1\nプログラムをインストールし直して下さい。");
const QString kNoBrowserMessage = QStringLiteral(
    "ヘルプを開くブラウザーが見つかりませんでした。ブラウザーをインストールするか、次のファイルをブラウザーで開いて下さ"
    "い：\n%1");

struct MenuTag {
    const char* caption;
    std::vector<int> items;
};

const std::vector<MenuTag>& Menus()
{
    static const std::vector<MenuTag> menus = {
        {"ファイル(&F)", {ID_FILE_PRINT_SETUP, ID_FILE_PRINT, ID_FILE_PRINT_DIALOG, kSeparator, ID_APP_EXIT}},
        {"編集(&E)", {ID_EDIT_COPY, ID_EDIT_SELECT_ALL, kSeparator, ID_EDIT_FIND}},
        {"表示(&V)",
         {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_SHOW_ALL, kSeparator, ID_VIEW_VERTICAL, ID_VIEW_ZOOM_IN,
          ID_VIEW_ZOOM_OUT, ID_VIEW_ZOOM_RESET, ID_VIEW_FONT, kSeparator, ID_GO_BACK, ID_GO_FORWARD, kSeparator,
          ID_VIEW_REOPEN}},
        {"一覧(&L)",
         {ID_PREVIOUS_PAGE, ID_NEXT_PAGE, kSeparator, ID_PREVIOUS_VOLUME, ID_NEXT_VOLUME, kSeparator, ID_PREVIOUS_HIT,
          ID_NEXT_HIT}},
        {"しおり(&B)", {ID_BOOKMARK_TOGGLE, ID_BOOKMARK_LIST}},
        {"ヘルプ(&H)", {ID_APP_ABOUT, ID_HELP}},
    };
    return menus;
}

}  // namespace

void CMainFrame::CreateActions()
{
    for (const CommandTag& command : Commands()) {
        auto* action = new QAction(this);
        action->setObjectName(IdName(command.id));
        if (command.caption != nullptr)
            action->setText(QString::fromUtf8(command.caption));
        if (command.tip != nullptr) {
            action->setToolTip(QString::fromUtf8(command.tip));
            action->setIconText(QString::fromUtf8(command.tip));
        }
        action->setShortcuts(QList<QKeySequence>(command.keys.begin(), command.keys.end()));
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Actions outside the menus still need the window to reach their keys.
        addAction(action);
        m_actions[id] = action;
    }
    m_actions[ID_VIEW_TOOLBAR]->setCheckable(true);
    m_actions[ID_BOOKMARK_TOGGLE]->setCheckable(true);
    m_actions[ID_VIEW_REOPEN]->setCheckable(true);
    m_actions[ID_VIEW_STATUS_BAR]->setCheckable(true);
    m_actions[ID_VIEW_VERTICAL]->setCheckable(true);
}

void CMainFrame::CreateMenus()
{
    for (const MenuTag& description : Menus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(description.caption));
        for (int id : description.items) {
            if (id == kSeparator)
                menu->addSeparator();
            else
                menu->addAction(m_actions.at(id));
        }
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
    // The menu bar has no menu of its own under the right button.
    menuBar()->setContextMenuPolicy(Qt::PreventContextMenu);
}

// F3 and Alt+F3 where the hit commands cannot move: the keys of the disabled commands say why
// in the status bar instead of doing nothing. They are live only while their command is not.
void CMainFrame::CreateNoFurtherHitKeys()
{
    const std::pair<int, bool> keys[] = {{ID_NEXT_HIT, true}, {ID_PREVIOUS_HIT, false}};
    for (const auto& [id, next] : keys) {
        auto* shortcut = new QShortcut(m_actions.at(id)->shortcuts().first(), this);
        shortcut->setObjectName(IdName(id) + QStringLiteral("-end"));
        shortcut->setEnabled(false);
        const bool forward = next;
        connect(shortcut, &QShortcut::activated, this, [this, forward] {
            const QString text = QString::fromStdU16String(m_pLeftForm->Model().NoFurtherHitText(forward));
            if (!text.isEmpty())
                statusBar()->showMessage(text, kStatusMessageMilliseconds);
        });
        m_noFurtherHitKeys[id] = shortcut;
    }
}

void CMainFrame::CreateToolBar()
{
    m_wndToolBar = new CSCrollToolBar(this);
    m_wndToolBar->setObjectName(IdName(ID_VIEW_TOOLBAR));
    // Every button's command exists by now: a missing one is a fault of this program.
    if (!m_wndToolBar->Create([this](int id) { return Action(id); }))
        qFatal("the toolbar names a command the window does not have");
    m_wndToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_wndToolBar->setFloatable(false);
    m_wndToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    connect(m_wndToolBar, &QToolBar::visibilityChanged, this, &CMainFrame::RequestCommandUpdate);
}

bool CMainFrame::IsCommandEnabled(int id) const
{
    const varo::CLeftFormModel& panel = m_pLeftForm->Model();
    const bool blank = m_pView->IsBlank();
    switch (id) {
    case ID_FILE_PRINT_SETUP:
    case ID_FILE_PRINT:
    case ID_EDIT_SELECT_ALL: return !blank;
    case ID_EDIT_COPY: return m_activePane == Pane::View ? m_pView->CanCopy() : !blank;
    // The print dialog works from either pane: the menu names it, and a greyed item that
    // depends on which pane last had the focus would puzzle.
    case ID_FILE_PRINT_DIALOG: return !blank;
    case ID_PREVIOUS_PAGE: return panel.CanPreviousPage();
    case ID_NEXT_PAGE: return panel.CanNextPage();
    case ID_PREVIOUS_VOLUME: return panel.CanPreviousVolume();
    case ID_NEXT_VOLUME: return panel.CanNextVolume();
    case ID_PREVIOUS_HIT: return panel.CanPreviousHit() || panel.CanGoOnToResult(false);
    case ID_NEXT_HIT: return panel.CanNextHit() || panel.CanGoOnToResult(true);
    case ID_EDIT_FIND: return !blank;
    case ID_VIEW_ZOOM_IN: return m_pView->CanZoomIn();
    case ID_VIEW_ZOOM_OUT: return m_pView->CanZoomOut();
    case ID_VIEW_ZOOM_RESET: return m_pView->ZoomPercent() != varo::CReadingZoom::kDefaultPercent;
    case ID_BOOKMARK_TOGGLE: return ShownBookmark().has_value();
    case ID_GO_BACK: return panel.CanGoBack();
    case ID_GO_FORWARD: return panel.CanGoForward();
    default: return true;
    }
}

void CMainFrame::UpdateCommandUI()
{
    for (const auto& [id, action] : m_actions)
        action->setEnabled(IsCommandEnabled(id));
    m_actions.at(ID_VIEW_TOOLBAR)->setChecked(!m_wndToolBar->isHidden());
    m_actions.at(ID_VIEW_STATUS_BAR)->setChecked(!statusBar()->isHidden());
    m_actions.at(ID_VIEW_REOPEN)->setChecked(m_reopen);
    m_actions.at(ID_VIEW_VERTICAL)->setChecked(m_pView->IsVertical());
    const std::optional<varo::BookmarkTag> shown = ShownBookmark();
    m_actions.at(ID_BOOKMARK_TOGGLE)->setChecked(shown && m_bookmarks.IndexOf(*shown));
    for (const auto& [id, shortcut] : m_noFurtherHitKeys)
        shortcut->setEnabled(!m_actions.at(id)->isEnabled());
    m_position->setText(QString::fromStdU16String(m_pLeftForm->Model().ReaderPositionText()));
    m_zoomLevel->setText(QStringLiteral("倍率 %1%").arg(m_pView->ZoomPercent()));
}

void CMainFrame::RequestCommandUpdate()
{
    m_updateTimer.start();
}

// A command that arrives while its rule does not hold (a click queued before the buttons were
// updated) does nothing.
void CMainFrame::RunCommand(int id)
{
    if (!IsCommandEnabled(id))
        return;
    varo::CLeftFormModel& panel = m_pLeftForm->Model();
    switch (id) {
    case ID_FILE_PRINT_SETUP: OnPrintSetup(); break;
    case ID_FILE_PRINT: OnPrint(); break;
    case ID_FILE_PRINT_DIALOG: m_pView->PrintWithDialog(); break;
    case ID_APP_EXIT: close(); break;
    case ID_EDIT_COPY: m_pView->CopySelection(); break;
    case ID_EDIT_SELECT_ALL: m_pView->SelectAllText(); break;
    case ID_EDIT_FIND: m_pView->OpenFindBar(); break;
    case ID_VIEW_ZOOM_IN: m_pView->ZoomIn(); break;
    case ID_VIEW_ZOOM_OUT: m_pView->ZoomOut(); break;
    case ID_VIEW_ZOOM_RESET: m_pView->ZoomReset(); break;
    case ID_VIEW_FONT: OnChooseFont(); break;
    case ID_BOOKMARK_TOGGLE: OnToggleBookmark(); break;
    case ID_BOOKMARK_LIST: OnBookmarkList(); break;
    case ID_GO_BACK: m_pLeftForm->FollowContentsSlot(panel.GoBack()); break;
    case ID_GO_FORWARD: m_pLeftForm->FollowContentsSlot(panel.GoForward()); break;
    case ID_VIEW_TOOLBAR: m_wndToolBar->setVisible(m_wndToolBar->isHidden()); break;
    case ID_VIEW_STATUS_BAR: statusBar()->setVisible(statusBar()->isHidden()); break;
    case ID_VIEW_SHOW_ALL: OnShowAll(); break;
    case ID_VIEW_REOPEN: m_reopen = !m_reopen; break;
    case ID_VIEW_VERTICAL: m_pView->SetVertical(!m_pView->IsVertical()); break;
    case ID_PREVIOUS_PAGE: panel.PreviousPage(); break;
    case ID_NEXT_PAGE: panel.NextPage(); break;
    case ID_PREVIOUS_VOLUME: OnPreviousVolume(); break;
    case ID_NEXT_VOLUME: OnNextVolume(); break;
    case ID_PREVIOUS_HIT: OnHitStep(false); break;
    case ID_NEXT_HIT: OnHitStep(true); break;
    case ID_APP_ABOUT: OnAbout(); break;
    case ID_HELP: OnHelp(); break;
    case ID_NEXT_PANE:
    case ID_PREVIOUS_PANE: OnOtherPane(); break;
    default: break;
    }
    RequestCommandUpdate();
}

// With the text view active 印刷設定 is its page setup; otherwise the print preview.
void CMainFrame::OnPrintSetup()
{
    if (m_activePane == Pane::View)
        m_pView->PageSetup();
    else
        m_pView->PrintPreview();
}

void CMainFrame::OnPrint()
{
    if (!m_pView->PrintNow())
        ShowMessageBox(this, kNoPrinterMessage);
}

// Past the page's last (first) hit the hit commands first offer the neighbouring result page in
// the status bar, and go there when given again.
void CMainFrame::OnHitStep(bool next)
{
    const QString text = QString::fromStdU16String(m_pLeftForm->Model().StepThroughHits(next));
    if (!text.isEmpty())
        statusBar()->showMessage(text, kOfferMessageMilliseconds);
    else
        statusBar()->clearMessage();  // an offer, if one was made, has been taken
    m_pLeftForm->FollowContentsSlot(m_pLeftForm->Model().CurrentVolumeSlot());
}

// The reader's font for the pages, kept across starts; the zoom goes on scaling it.
void CMainFrame::OnChooseFont()
{
    QFontDialog dialog(m_pView->ReadingFont(), this);
    dialog.setWindowTitle(QStringLiteral("本文のフォント"));
    // The pages are Chinese: the dialog lists the fonts that write it, and its sample shows it.
    if (auto* scripts = dialog.findChild<QComboBox*>()) {
        const int chinese = scripts->findText(QFontDatabase::writingSystemName(QFontDatabase::TraditionalChinese));
        if (chinese >= 0) {
            // The dialog follows its list of scripts when the reader picks one in it.
            scripts->setCurrentIndex(chinese);
            emit scripts->activated(chinese);
        }
    }
    dialog.setCurrentFont(m_pView->ReadingFont());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont font = dialog.selectedFont();
    m_pView->SetReadingFont(ReadingFontOf(font));
    StoreReadingFont(font);
}

void CMainFrame::OnShowAll()
{
    m_wndSplitter->ToggleHidden(0);
    if (m_pLeftForm->isHidden() && m_activePane == Pane::LeftForm) {
        m_activePane = Pane::View;
        m_pView->setFocus(Qt::OtherFocusReason);
    }
}

// The volume commands show the new volume's first page, then select its item in the contents
// tree, also when it lies under another title or category; the selection shows the same page
// again and makes the volume the scope, as a selection by the user does.
void CMainFrame::OnNextVolume()
{
    const int slot = m_pLeftForm->Model().NextVolume();
    if (slot > 0)
        m_pLeftForm->SelectContentsSlot(slot);
}

void CMainFrame::OnPreviousVolume()
{
    const int slot = m_pLeftForm->Model().PreviousVolume();
    if (slot > 0)
        m_pLeftForm->SelectContentsSlot(slot);
}

void CMainFrame::OnHelp()
{
    const QString guide = QDir(ProgramFolder()).filePath(kUserGuidePath);
    if (!QFileInfo(guide).isFile())
        ShowMessageBox(this, kNoGuideMessage.arg(QDir::toNativeSeparators(guide)));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        ShowMessageBox(this, kNoBrowserMessage.arg(QDir::toNativeSeparators(guide)));
}

void CMainFrame::OnAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

// F6 and Shift+F6 both move to the other pane: there are two.
void CMainFrame::OnOtherPane()
{
    if (m_activePane == Pane::LeftForm) {
        m_activePane = Pane::View;
        m_pView->setFocus(Qt::OtherFocusReason);
    } else if (!m_pLeftForm->isHidden()) {
        m_activePane = Pane::LeftForm;
        m_pLeftForm->setFocus(Qt::OtherFocusReason);
    }
}
