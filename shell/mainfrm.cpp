#include "shell/mainfrm.h"

#include "panel/widgets/leftform.h"
#include "shell/settings.h"
#include "shell/splash.h"
#include "shell/st_splitterwnd.h"
#include "shell/varoview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QStatusBar>

namespace {

using namespace varo::shell;

bool IsInside(const QWidget* widget, const QWidget* pane)
{
    return widget != nullptr && pane != nullptr && (widget == pane || pane->isAncestorOf(widget));
}

}  // namespace

CMainFrame::CMainFrame(const FrameFoldersTag& folders, QWidget* parent) : QMainWindow(parent), m_folders(folders)
{
    // The splash covers the screen while the window is built.
    CSplashWnd::OpenSplash(this, ProgramFolder());
    setObjectName(QStringLiteral("CMainFrame"));
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);

    CreateActions();
    CreateMenus();
    CreateToolBar();
    setWindowTitle(kMainWindowCaption);
    // The application icon's large images, and the small icon where a small one is drawn.
    QIcon icon;
    icon.addFile(QStringLiteral(":/varo-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/varo-32.png"), QSize(32, 32));
    icon.addPixmap(
        QPixmap(QStringLiteral(":/varo-small.png")).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    setWindowIcon(icon);
    OnCreateClient();
    LoadBookmarks();
    CreateStatusBar();
    CreateNoFurtherHitKeys();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    qApp->installEventFilter(this);
}

// The mouse's back and forward buttons walk the pages seen, wherever in the window they are
// pressed, as in browsers.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (widget != nullptr && widget->window() == this &&
            (button == Qt::BackButton || button == Qt::ForwardButton)) {
            RunCommand(button == Qt::BackButton ? ID_GO_BACK : ID_GO_FORWARD);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

CMainFrame::~CMainFrame()
{
    m_updateTimer.stop();
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    SaveState();
    KeepReadingWidth();
    m_wndSplitter->NoteSizes();
    m_wndToolBar->SetPanel(nullptr);
    delete m_pLeftForm;
    m_pLeftForm = nullptr;
    StartEndProgram();
    delete m_wndSplitter;  // writes the layout; the text view goes with it
}

// The status bar names the page shown on its right; hit messages show on its left for a while.
void CMainFrame::CreateStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(IdName(ID_VIEW_STATUS_BAR));
    m_position = new QLabel(bar);
    m_position->setObjectName(QStringLiteral("ReaderPosition"));
    bar->addPermanentWidget(m_position);
    // The zoom level, seen without a toolbar.
    m_zoomLevel = new QLabel(bar);
    m_zoomLevel->setObjectName(QStringLiteral("ZoomLevel"));
    bar->addPermanentWidget(m_zoomLevel);
    setStatusBar(bar);
}

QMenu* CMainFrame::createPopupMenu()
{
    // Qt's own menu of the bars would offer to hide the toolbar, under a blank name.
    return nullptr;
}

// The splitter holds the search panel (260 pixels wide) and the text view.
void CMainFrame::OnCreateClient()
{
    m_wndSplitter = new ST_SplitterWnd(0, this);
    m_pLeftForm = new CLeftForm(m_folders.panel);
    m_pView = new CVaroView;
    m_wndSplitter->Create(m_pLeftForm, m_pView, true);
    setCentralWidget(m_wndSplitter);
    m_pLeftForm->SetTextView(m_pView);
    m_pView->SetCitationSource([form = m_pLeftForm] { return form->ShownPageCitation(); });
    m_wndToolBar->SetPanel(&m_pLeftForm->Model());
    m_pLeftForm->Model().SetPageSlider(m_wndToolBar);

    connect(m_pLeftForm, &CLeftForm::stateChanged, this, &CMainFrame::RequestCommandUpdate);
    connect(m_wndToolBar, &CSCrollToolBar::pageChosen, this, &CMainFrame::RequestCommandUpdate);
    connect(m_pView, &CVaroView::navigated, this, &CMainFrame::RequestCommandUpdate);
    connect(m_pView, &QTextEdit::selectionChanged, this, &CMainFrame::RequestCommandUpdate);
    connect(m_pView, &CVaroView::zoomChanged, this, &CMainFrame::RequestCommandUpdate);
    connect(m_pView, &CVaroView::pageSimplified, this, [this] {
        statusBar()->showMessage(QStringLiteral("この頁は入れ子や表が深すぎるため、書式の一部を省いて表示しています"
                                                "（本文はすべて表示しています）。"),
                                 kOfferMessageMilliseconds);
    });
    connect(m_pView, &CVaroView::backRequested, this, [this] { RunCommand(ID_GO_BACK); });
    connect(m_pView, &CVaroView::forwardRequested, this, [this] { RunCommand(ID_GO_FORWARD); });
    m_pView->SetFindAlternatives([this](const std::u16string& what) { return FindAlternatives(what); });
    // The panel places its controls for its width when the bar is let go.
    connect(m_wndSplitter, &ST_SplitterWnd::barReleased, this, [this] {
        m_pLeftForm->LayoutPanel();
        m_pLeftForm->update();
    });
    connect(m_pLeftForm, &CLeftForm::roomWanted, this, &CMainFrame::GivePanelRoom);
}

void CMainFrame::OnInitialUpdate()
{
    m_pLeftForm->OnInitialUpdate();
    m_pView->Navigate(CVaroView::kBlank);
    UpdateCommandUI();
}

QAction* CMainFrame::Action(int id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::OnFocusChanged(QWidget* now)
{
    if (IsInside(now, m_pView))
        m_activePane = Pane::View;
    else if (IsInside(now, m_pLeftForm))
        m_activePane = Pane::LeftForm;
    RequestCommandUpdate();
}

QString CMainFrame::ProgramFolder() const
{
    return m_folders.program.isEmpty() ? QCoreApplication::applicationDirPath() : m_folders.program;
}

void CMainFrame::StartEndProgram() const
{
    const QString program = QDir(ProgramFolder()).filePath(kEndProgramName);
    if (QFileInfo(program).isFile())
        QProcess::startDetached(program, {});
}
