#include "shell/varoview.h"

#include "shell/findbar.h"
#include "shell/messagebox.h"
#include "shell/pagetable.h"
#include "shell/readingfont.h"
#include "shell/verticalview.h"
#include "store/markupbounds.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QWheelEvent>

namespace {

const QString kUnreadablePageText =
    QStringLiteral("頁のファイル %1 を読めませんでした。もう一度その頁を選ぶか、プログラムを起動し直して下さい。");

// The template names its first cell's background relative to the page file.
const QString kTemplateBackground = QStringLiteral("../Back.gif");
const QString kOwnBackground = QStringLiteral(":/Back.gif");

// The program's own picture a page names, as a resource path; empty for anything else.
QString OwnPicturePath(const QUrl& name)
{
    const QString text = name.toString();
    if (text == kTemplateBackground)
        return kOwnBackground;
    if (name.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + name.path();
    // A resource path (":/name") is no valid URL, but keeps its path.
    if (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")))
        return name.path();
    return {};
}

// What stands in for a picture the page may not load: nothing to see. It must be a picture,
// not an empty value: for a null resource the document would read the file itself.
QVariant NoPicture()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace

CVaroView::CVaroView(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("CVaroView"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CVaroView::FollowLink);
    const QFont pageFont = DefaultReadingFont();
    document()->setDefaultFont(pageFont);
    m_basePointSize = pageFont.pointSizeF();
    m_findBar = new CFindBar(this);
    connect(m_findBar, &CFindBar::textChanged, this, [this] { RunFind(textCursor().selectionStart()); });
    connect(m_findBar, &CFindBar::nextRequested, this, &CVaroView::FindNext);
    connect(m_findBar, &CFindBar::previousRequested, this, &CVaroView::FindPrevious);
    connect(m_findBar, &CFindBar::closed, this, &CVaroView::OnFindClosed);
    auto* cite = new QAction(QStringLiteral("引用をコピー"), this);
    cite->setObjectName(QStringLiteral("copyCitation"));
    cite->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    cite->setShortcutContext(Qt::WidgetShortcut);
    connect(cite, &QAction::triggered, this, &CVaroView::CopyCitation);
    addAction(cite);
    CreateVerticalView();
}

void CVaroView::Navigate(const std::u16string& path, const std::u16string& anchor)
{
    QString location = QString::fromStdU16String(path);
    if (!anchor.empty())
        location += QLatin1Char('#') + QString::fromStdU16String(anchor);
    Navigate(location);
}

// A place is a position in the page's text document, in either view: the vertical view's own
// positions are matched to it.
int CVaroView::TopPosition() const
{
    if (IsBlank())
        return 0;
    if (m_isVertical) {
        const std::u16string text = document()->toRawText().toStdU16String();
        return static_cast<int>(
            varo::MatchPosition(m_verticalView->Page().text, static_cast<size_t>(m_verticalView->TopPosition()), text));
    }
    return std::max(cursorForPosition(QPoint(0, 0)).position(), 0);
}

void CVaroView::ScrollToPosition(int position)
{
    if (IsBlank() || position <= 0)
        return;
    if (m_isVertical) {
        const std::u16string text = document()->toRawText().toStdU16String();
        m_verticalView->ScrollToPosition(
            static_cast<int>(varo::MatchPosition(text, static_cast<size_t>(position), m_verticalView->Page().text)));
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(std::min(position, document()->characterCount() - 1));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(cursor).top());
}

void CVaroView::NavigateToHit(const std::u16string& path, const std::u16string& anchor, int anchors)
{
    m_hitAnchors = std::max(anchors, 1);
    Navigate(path, anchor);
}

void CVaroView::Navigate(const QString& location)
{
    m_location = location;
    if (location == kBlank) {
        clear();
        m_pageBytes.clear();
        if (m_isVertical)
            m_verticalView->Clear();
    } else {
        const qsizetype hash = location.indexOf(QLatin1Char('#'));
        Load(hash < 0 ? location : location.left(hash));
        // An anchor the page lacks leaves the page at its top.
        moveCursor(QTextCursor::Start);
        if (hash >= 0)
            scrollToAnchor(location.mid(hash + 1));
        MarkCurrentHit(hash >= 0 ? location.mid(hash + 1) : QString(), m_hitAnchors);
    }
    m_hitAnchors = 1;
    if (location == kBlank)
        m_hitPieces.clear();
    // A new page: the find bar, when open, finds its text in it.
    if (m_findBar->isVisible())
        RunFind(0);
    else
        UpdateMarks();
    emit navigated(m_location);
}

void CVaroView::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString page = QStringLiteral("<p>%1</p>").arg(kUnreadablePageText.arg(path.toHtmlEscaped()));
        setHtml(page);
        m_pageBytes = page.toUtf8();
        if (m_isVertical)
            m_verticalView->SetPage(m_pageBytes);
        varo::shell::ShowMessageBox(this, kUnreadablePageText.arg(path));
        return;
    }
    const QByteArray stored = file.readAll();
    // Pages are untrusted: the view is given only the markup it can lay out in reasonable time,
    // whatever the page's nesting (store/markupbounds.h).
    size_t left = 0;
    const std::string bounded = varo::BoundMarkup({stored.constData(), static_cast<size_t>(stored.size())}, {}, &left);
    const QByteArray bytes = left == 0 ? stored : QByteArray::fromStdString(bounded);
    // The page names its charset (UTF-8); a page without one is taken as UTF-8 too.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(bytes);
    // No base location: what the page names is not looked up beside the page file.
    setHtml(html);
    LayOutPageTables(*document(), viewport()->width());
    // The vertical view reads the page as decoded (and bounded), in UTF-8 whatever the file's
    // charset.
    m_pageBytes = html.toUtf8();
    if (m_isVertical)
        m_verticalView->SetPage(m_pageBytes);
    if (left > 0)
        emit pageSimplified();
}

QVariant CVaroView::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return QString();  // an empty style sheet (or page): nothing is read
    const QString path = OwnPicturePath(name);
    if (path.isEmpty())
        return NoPicture();
    QFile file(path);
    if (!QFileInfo(file).isFile() || file.size() > kMaxPictureBytes || !file.open(QIODevice::ReadOnly))
        return NoPicture();
    const QImage image = QImage::fromData(file.read(kMaxPictureBytes));
    return image.isNull() ? NoPicture() : QVariant(image);
}

// A link moves to an anchor of the shown page; a link anywhere else is not followed.
void CVaroView::FollowLink(const QUrl& link)
{
    if (!IsBlank() && link.hasFragment() && link.path().isEmpty() && link.scheme().isEmpty() && link.host().isEmpty())
        scrollToAnchor(link.fragment());
}

void CVaroView::CopySelection()
{
    if (m_isVertical) {
        if (CanCopy())
            QGuiApplication::clipboard()->setText(SelectedText());
        return;
    }
    copy();
}

void CVaroView::SelectAllText()
{
    if (m_isVertical)
        m_verticalView->SelectAll();
    else
        selectAll();
}

// The right button opens the view's own two-item menu once a page is shown, and nothing at all
// while the view is blank; the default context menu never opens.
void CVaroView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void CVaroView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    QTextBrowser::mousePressEvent(event);
}

void CVaroView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    QTextBrowser::mouseDoubleClickEvent(event);
}

void CVaroView::ShowContextMenu(const QPoint& globalPosition)
{
    if (IsBlank())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RightClick"));
    // The items name the keys that do the same anywhere in the view.
    QAction* copyAction = menu.addAction(QStringLiteral("コピー(&C)"), this, &CVaroView::CopySelection);
    copyAction->setObjectName(QStringLiteral("32771"));
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* selectAction = menu.addAction(QStringLiteral("すべて選択(&A)"), this, &CVaroView::SelectAllText);
    selectAction->setObjectName(QStringLiteral("32772"));
    selectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    menu.addSeparator();
    QAction* citeAction = menu.addAction(QStringLiteral("引用をコピー"), this, &CVaroView::CopyCitation);
    citeAction->setObjectName(QStringLiteral("copyCitation"));
    citeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    citeAction->setEnabled(CanCopy());
    QAction* formatAction = menu.addAction(QStringLiteral("引用の書式…"), this, &CVaroView::EditCitationFormat);
    formatAction->setObjectName(QStringLiteral("citationFormat"));
    menu.exec(globalPosition);
}

void CVaroView::ZoomIn()
{
    if (m_zoom.ZoomIn())
        ApplyZoom();
}

void CVaroView::ZoomOut()
{
    if (m_zoom.ZoomOut())
        ApplyZoom();
}

void CVaroView::ZoomReset()
{
    if (m_zoom.Reset())
        ApplyZoom();
}

void CVaroView::SetZoomPercent(int percent)
{
    m_zoom.SetPercent(percent);
    ApplyZoom();
}

void CVaroView::SetReadingFont(const QFont& font)
{
    QFont scaled = font;
    m_basePointSize = font.pointSizeF() > 0 ? font.pointSizeF() : m_basePointSize;
    scaled.setPointSizeF(m_basePointSize);
    document()->setDefaultFont(scaled);
    ApplyZoom();
}

QFont CVaroView::ReadingFont() const
{
    QFont font = document()->defaultFont();
    font.setPointSizeF(m_basePointSize);
    return font;
}

// Only the document's font grows or shrinks; the tables already span the view's width, so the
// text reflows at every size. The reader keeps the place: the same text stays at the top.
void CVaroView::ApplyZoom()
{
    const int top = TopPosition();
    QFont font = document()->defaultFont();
    font.setPointSizeF(m_basePointSize * m_zoom.Percent() / 100.0);
    document()->setDefaultFont(font);
    FitPageColumns(*document(), viewport()->width());
    if (m_isVertical)
        m_verticalView->SetPageFont(font);
    ScrollToPosition(top);
    emit zoomChanged(m_zoom.Percent());
}

// Ctrl+wheel zooms: away from the reader enlarges, as in browsers. The view's own wheel zoom
// would change the widget's font behind the level's back.
void CVaroView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            ZoomIn();
        else if (delta < 0)
            ZoomOut();
        event->accept();
        return;
    }
    QTextBrowser::wheelEvent(event);
}

void CVaroView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // The name's cell is bounded by a share of the view's width.
    if (event->size().width() != event->oldSize().width())
        FitPageColumns(*document(), viewport()->width());
    m_verticalView->setGeometry(rect());
    PlaceFindBar();
}

// The bar stands in the view's top right corner, over the page, as in browsers; over vertical
// columns, which begin at the top, in the bottom right corner.
void CVaroView::PlaceFindBar()
{
    const QSize size = m_findBar->sizeHint();
    const int frame = frameWidth();
    const QRect area = m_isVertical ? rect().adjusted(frame, frame, -frame, -frame) : viewport()->geometry();
    const int width = std::min(size.width(), area.width());
    // Above the vertical view's scroll bar, whether a page needs it or not.
    const int bottom = area.bottom() + 1 - m_verticalView->horizontalScrollBar()->sizeHint().height();
    m_findBar->setGeometry(area.right() + 1 - width, m_isVertical ? bottom - size.height() : area.top(), width,
                           size.height());
}

void CVaroView::OpenFindBar()
{
    PlaceFindBar();
    // A selection in the page is the likeliest thing to find.
    const QString selected = SelectedText();
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        m_findBar->Field()->setText(selected);
    m_findBar->Open();
    RunFind(m_isVertical ? m_verticalView->SelectionStart() : textCursor().selectionStart());
}

void CVaroView::OnFindClosed()
{
    m_find.Clear();
    UpdateMarks();
    setFocus(Qt::OtherFocusReason);
}

// Finds the bar's text in the page's raw text, whose positions are the document's own (table
// cells and paragraphs each take one character there, as in the document).
void CVaroView::RunFind(int from)
{
    const std::u16string what = m_findBar->Text().toStdU16String();
    const auto alternatives = m_findAlternatives ? m_findAlternatives(what) : varo::CPageFind::Plain(what);
    m_find.Find(IsBlank() ? std::u16string() : PageText().toStdU16String(), alternatives,
                static_cast<std::size_t>(std::max(from, 0)));
    m_findBar->SetCount(QString::fromStdU16String(m_find.CountText()), !what.empty() && m_find.Count() == 0);
    UpdateMarks();
    if (m_find.Current() >= 0)
        CentreOn(static_cast<int>(m_find.Matches()[static_cast<std::size_t>(m_find.Current())].position));
}

void CVaroView::FindNext()
{
    if (!m_findBar->isVisible()) {
        OpenFindBar();
        return;
    }
    if (m_find.Next()) {
        m_findBar->SetCount(QString::fromStdU16String(m_find.CountText()), false);
        UpdateMarks();
        CentreOn(static_cast<int>(m_find.Matches()[static_cast<std::size_t>(m_find.Current())].position));
    }
}

void CVaroView::FindPrevious()
{
    if (!m_findBar->isVisible()) {
        OpenFindBar();
        return;
    }
    if (m_find.Previous()) {
        m_findBar->SetCount(QString::fromStdU16String(m_find.CountText()), false);
        UpdateMarks();
        CentreOn(static_cast<int>(m_find.Matches()[static_cast<std::size_t>(m_find.Current())].position));
    }
}

void CVaroView::UpdateMarks()
{
    if (m_isVertical) {
        UpdateVerticalMarks();
        return;
    }
    QList<ExtraSelection> marks;
    const auto mark = [this, &marks](int position, int length, const QColor& colour) {
        ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(position);
        selection.cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        selection.format.setBackground(colour);
        marks << selection;
    };
    for (const auto& [position, length] : m_hitPieces)
        mark(position, length, kCurrentHitColour);
    for (std::size_t i = 0; i < m_find.Count(); ++i) {
        const varo::PageMatchTag& match = m_find.Matches()[i];
        const bool current = static_cast<long>(i) == m_find.Current();
        mark(static_cast<int>(match.position), static_cast<int>(match.length),
             current ? kCurrentFindMatchColour : kFindMatchColour);
    }
    setExtraSelections(marks);
}

// Scrolls so that the position stands in the middle of the view, as far as the page allows.
void CVaroView::CentreOn(int position)
{
    if (m_isVertical) {
        m_verticalView->CentreOn(position);
        return;
    }
    if (position < 0 || position >= document()->characterCount())
        return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    const QRect rect = cursorRect(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.center().y() - viewport()->height() / 2);
}
