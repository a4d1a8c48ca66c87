#include "shell/verticalview.h"

#include "shell/varoview.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using varo::shell::VerticalMarkTag;

namespace {

// How far one step of the wheel or an arrow key moves: about two columns.
constexpr double kColumnsPerStep = 2.0;
// The pitch of a column of the main text, in ems.
constexpr double kColumnPitch = 1.0 + varo::kColumnGap;

// What the last column says of a page longer than the vertical view sets.
const QString kTruncatedNotice = QStringLiteral(
    "（この頁は長すぎるため、縦書きではここまでを示しています。続きは横書きで読めます：「表示」→「縦書き」）");

}  // namespace

CVerticalView::CVerticalView(QWidget* parent) : QAbstractScrollArea(parent), m_font(QApplication::font())
{
    setObjectName(QStringLiteral("VerticalView"));
    // The page starts on the right: the bar's handle stands at its right end at the start, and
    // moving it to the left reads on, as the bar of a right-to-left page does.
    horizontalScrollBar()->setLayoutDirection(Qt::RightToLeft);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_fonts = varo::shell::CVerticalFonts(m_font);
}

void CVerticalView::SetPage(const QByteArray& html)
{
    m_page = varo::ReadVerticalPage(std::string_view(html.constData(), static_cast<size_t>(html.size())));
    if (m_page.truncated)
        varo::AppendLine(m_page, kTruncatedNotice.toStdU16String(), varo::kPageAnnotation);
    m_selectionAnchor = m_selectionCursor = 0;
    m_hit.clear();
    m_found.clear();
    m_currentFound = -1;
    LayOut();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit selectionChanged();
}

void CVerticalView::Clear()
{
    SetPage(QByteArray());
}

void CVerticalView::SetPageFont(const QFont& font)
{
    const int top = TopPosition();
    m_font = font;
    m_fonts = varo::shell::CVerticalFonts(m_font);
    LayOut();
    ScrollToPosition(top);
    viewport()->update();
}

double CVerticalView::Em() const
{
    if (m_font.pointSizeF() > 0)
        return m_font.pointSizeF() * logicalDpiY() / 72.0;
    return std::max(m_font.pixelSize(), 1);
}

double CVerticalView::ColumnHeight() const
{
    const double em = Em();
    return std::max(viewport()->height() - (kTopMargin + kBottomMargin) * em, kMinimumColumn * em);
}

void CVerticalView::LayOut()
{
    const auto measure = [this](char32_t c) { return m_fonts.RotatedAdvance(c); };
    m_layout.Layout(m_page, {.em = Em(), .columnHeight = ColumnHeight(), .rotatedAdvance = measure});
    m_laidOutHeight = viewport()->height();
    UpdateScrollBars();
}

void CVerticalView::UpdateScrollBars()
{
    const double em = Em();
    const int width = static_cast<int>(std::lround(m_layout.Width() + 2 * kSideMargin * em));
    // A mark hanging below a column stands in the bottom margin.
    const double columns = std::max(m_layout.Height(), ColumnHeight() + kHangingRoom * em);
    const int height = static_cast<int>(std::lround(columns + (kTopMargin + kBottomMargin - kHangingRoom) * em));
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(static_cast<int>(kColumnPitch * em));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(static_cast<int>(em));
}

// The columns are right-aligned in the view when they do not fill it; the horizontal bar's value
// is how far the reader has scrolled from the first column.
QPointF CVerticalView::Origin() const
{
    const double em = Em();
    const double contentWidth = m_layout.Width() + 2 * kSideMargin * em;
    return QPointF(viewport()->width() - contentWidth + horizontalScrollBar()->value() + kSideMargin * em,
                   kTopMargin * em - verticalScrollBar()->value());
}

int CVerticalView::PositionAt(QPoint viewportPoint) const
{
    const QPointF origin = Origin();
    return static_cast<int>(m_layout.PositionAt(viewportPoint.x() - origin.x(), viewportPoint.y() - origin.y()));
}

int CVerticalView::TopPosition() const
{
    const auto& columns = m_layout.Columns();
    if (columns.empty())
        return 0;
    const QPointF origin = Origin();
    const size_t first = m_layout.ColumnsBetween(-origin.x(), viewport()->width() - origin.x()).first;
    return static_cast<int>(columns[std::min(first, columns.size() - 1)].textBegin);
}

void CVerticalView::ScrollToPosition(int position)
{
    const auto& columns = m_layout.Columns();
    if (columns.empty() || position < 0)
        return;
    const varo::VerticalColumnTag& column = columns[m_layout.ColumnOf(static_cast<uint32_t>(position))];
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(m_layout.Width() - (column.x + column.width))));
}

void CVerticalView::CentreOn(int position)
{
    if (m_layout.Columns().empty() || position < 0)
        return;
    const varo::VerticalBoxTag box = m_layout.PositionBox(static_cast<uint32_t>(position));
    const QPointF origin = Origin();
    const double dx = origin.x() + box.x + box.width / 2 - viewport()->width() / 2.0;
    const double dy = origin.y() + box.y + box.height / 2 - viewport()->height() / 2.0;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(std::lround(dx)));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(std::lround(dy)));
}

void CVerticalView::SetCurrentHit(const std::vector<varo::TextRangeTag>& pieces)
{
    m_hit = pieces;
    viewport()->update();
}

void CVerticalView::SetFindMarks(const std::vector<varo::TextRangeTag>& matches, long current)
{
    m_found = matches;
    m_currentFound = current;
    viewport()->update();
}

QString CVerticalView::SelectedText() const
{
    const int start = SelectionStart();
    return QString::fromUtf16(m_page.text.data() + start, SelectionEnd() - start);
}

void CVerticalView::Select(int begin, int end)
{
    const int size = static_cast<int>(m_page.text.size());
    m_selectionAnchor = std::clamp(begin, 0, size);
    m_selectionCursor = std::clamp(end, 0, size);
    viewport()->update();
    emit selectionChanged();
}

void CVerticalView::SelectAll()
{
    Select(0, static_cast<int>(m_page.text.size()));
}

std::vector<VerticalMarkTag> CVerticalView::Marks() const
{
    std::vector<VerticalMarkTag> marks;
    for (const varo::TextRangeTag& piece : m_hit)
        marks.push_back({piece.begin, piece.end, CVaroView::kCurrentHitColour, false});
    for (size_t i = 0; i < m_found.size(); ++i) {
        const bool current = static_cast<long>(i) == m_currentFound;
        marks.push_back({m_found[i].begin, m_found[i].end,
                         current ? CVaroView::kCurrentFindMatchColour : CVaroView::kFindMatchColour, false});
    }
    if (HasSelection()) {
        marks.push_back({static_cast<uint32_t>(SelectionStart()), static_cast<uint32_t>(SelectionEnd()),
                         palette().color(QPalette::Highlight), true});
    }
    return marks;
}

// Only the columns in the region to paint are drawn: scrolling moves what is shown and paints
// the strip it uncovers.
void CVerticalView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QPointF origin = Origin();
    varo::shell::VerticalColoursTag colours;
    colours.text = palette().color(QPalette::Text);
    colours.selectedText = palette().color(QPalette::HighlightedText);
    DrawColumns(painter, m_layout, m_page,
                m_layout.ColumnsBetween(area.left() - origin.x(), area.right() + 1 - origin.x()), origin, Marks(),
                colours, m_fonts);
}

// The columns are as long as the view is high: a change of height (of the window, or a scroll
// bar coming or going) sets the page again, keeping the reader's column; a change of width only
// shows more or fewer columns.
bool CVerticalView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const int top = TopPosition();
        if (viewport()->height() != m_laidOutHeight)
            LayOut();
        else
            UpdateScrollBars();
        ScrollToPosition(top);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The columns move right as the bar's value grows (the reader reads on to the left), the other
// way from the offset the scroll area hands over.
void CVerticalView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(-dx, dy);
}

void CVerticalView::ScrollBy(double columns)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(columns * kColumnPitch * Em())));
}

void CVerticalView::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: {
        const int position = PositionAt(event->position().toPoint());
        m_selectionCursor = position;
        if (!(event->modifiers() & Qt::ShiftModifier))
            m_selectionAnchor = position;
        m_selecting = true;
        viewport()->update();
        emit selectionChanged();
        break;
    }
    case Qt::RightButton: emit contextMenuRequested(event->globalPosition().toPoint()); break;
    case Qt::BackButton: emit backRequested(); break;
    case Qt::ForwardButton: emit forwardRequested(); break;
    default: QAbstractScrollArea::mousePressEvent(event); return;
    }
    event->accept();
}

void CVerticalView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    // Dragging past the view's side scrolls the columns there into view.
    const QPoint point = event->position().toPoint();
    if (point.x() < 0)
        ScrollBy(0.5);
    else if (point.x() > viewport()->width())
        ScrollBy(-0.5);
    m_selectionCursor = PositionAt(point);
    viewport()->update();
    emit selectionChanged();
}

void CVerticalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
}

// A double click selects the page's line under it: a line of a poem, a paragraph, a heading.
void CVerticalView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const uint32_t position = static_cast<uint32_t>(PositionAt(event->position().toPoint()));
    for (const varo::PageLineTag& line : m_page.lines) {
        if (position >= line.begin && position <= line.end) {
            Select(static_cast<int>(line.begin), static_cast<int>(line.end));
            break;
        }
    }
    m_selecting = false;
}

// The view's owner opens its menu on the right button's press.
void CVerticalView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

// The wheel turns the columns: towards the reader reads on (to the left), as a vertical page
// would scroll down. Ctrl+wheel zooms.
void CVerticalView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta.y() != 0)
            emit zoomRequested(delta.y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    const double steps = (delta.x() - delta.y()) / 120.0;
    ScrollBy(steps * kColumnsPerStep);
    event->accept();
}

void CVerticalView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (HasSelection())
            QGuiApplication::clipboard()->setText(SelectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool canScrollDown = verticalScrollBar()->maximum() > 0;
    const double page = viewport()->width() / (kColumnPitch * Em());
    switch (event->key()) {
    case Qt::Key_Left: ScrollBy(1); break;
    case Qt::Key_Right: ScrollBy(-1); break;
    case Qt::Key_Down:
        if (canScrollDown)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else
            ScrollBy(1);
        break;
    case Qt::Key_Up:
        if (canScrollDown)
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else
            ScrollBy(-1);
        break;
    case Qt::Key_PageDown: ScrollBy(std::max(page - 1, 1.0)); break;
    case Qt::Key_PageUp: ScrollBy(-std::max(page - 1, 1.0)); break;
    case Qt::Key_Space: ScrollBy((event->modifiers() & Qt::ShiftModifier ? -1 : 1) * std::max(page - 1, 1.0)); break;
    case Qt::Key_Home: horizontalScrollBar()->setValue(0); break;
    case Qt::Key_End: horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}
