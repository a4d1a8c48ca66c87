// The text view in vertical columns (縦書き): the vertical view lies over the text browser and
// shows the same page; the view's commands reach whichever of the two shows the page, and a
// switch keeps the reader's place, the current hit and the find bar's matches.
#include "shell/varoview.h"

#include "shell/findbar.h"
#include "shell/verticalview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

void CVaroView::CreateVerticalView()
{
    m_verticalView = new CVerticalView(this);
    m_verticalView->hide();
    connect(m_verticalView, &CVerticalView::contextMenuRequested, this, &CVaroView::ShowContextMenu);
    connect(m_verticalView, &CVerticalView::zoomRequested, this, [this](int steps) {
        if (steps > 0)
            ZoomIn();
        else
            ZoomOut();
    });
    connect(m_verticalView, &CVerticalView::backRequested, this, &CVaroView::backRequested);
    connect(m_verticalView, &CVerticalView::forwardRequested, this, &CVaroView::forwardRequested);
    connect(m_verticalView, &CVerticalView::selectionChanged, this, &QTextEdit::selectionChanged);
    // The view's own keys (引用をコピー) work while the vertical view has the focus.
    m_verticalView->addActions(actions());
}

void CVaroView::SetVertical(bool vertical)
{
    if (vertical == m_isVertical)
        return;
    const int place = TopPosition();
    const bool focused = hasFocus() || m_verticalView->hasFocus();
    m_isVertical = vertical;
    // The browser's own scroll bars would stand over the vertical view's.
    const Qt::ScrollBarPolicy bars = vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(bars);
    setVerticalScrollBarPolicy(bars);
    if (vertical) {
        m_verticalView->SetPageFont(document()->defaultFont());
        m_verticalView->SetPage(m_pageBytes);
        m_verticalView->setGeometry(rect());
        m_verticalView->show();
        m_verticalView->raise();
        m_findBar->raise();
        setFocusProxy(m_verticalView);
    } else {
        setFocusProxy(nullptr);
        m_verticalView->hide();
        m_verticalView->Clear();
    }
    PlaceFindBar();
    const qsizetype hash = m_location.indexOf(QLatin1Char('#'));
    MarkCurrentHit(hash >= 0 ? m_location.mid(hash + 1) : QString(), m_currentHitAnchors);
    if (m_findBar->isVisible())
        RunFind(0);
    else
        UpdateMarks();
    ScrollToPosition(place);
    if (focused)
        setFocus(Qt::OtherFocusReason);
    emit selectionChanged();
}

bool CVaroView::CanCopy() const
{
    return m_isVertical ? m_verticalView->HasSelection() : textCursor().hasSelection();
}

// The text find in page looks in: the document's raw text, whose positions are the document's
// own, or the vertical view's text, whose positions are its own.
QString CVaroView::PageText() const
{
    if (m_isVertical)
        return QString::fromStdU16String(m_verticalView->Page().text);
    return document()->toRawText();
}

// A hit takes one anchor for each of its highlighted pieces, from its first.
void CVaroView::MarkVerticalHit(int anchor, int anchors)
{
    const std::vector<varo::TextRangeTag> pieces =
        anchor >= 0 ? varo::HitPieces(m_verticalView->Page(), anchor, anchors) : std::vector<varo::TextRangeTag>();
    m_verticalView->SetCurrentHit(pieces);
    if (pieces.empty())
        return;
    for (const varo::TextRangeTag& piece : pieces)
        m_hitPieces.emplace_back(static_cast<int>(piece.begin), static_cast<int>(piece.end - piece.begin));
    CentreOn(static_cast<int>(pieces.front().begin));
}

void CVaroView::UpdateVerticalMarks()
{
    std::vector<varo::TextRangeTag> matches;
    for (const varo::PageMatchTag& match : m_find.Matches())
        matches.push_back(
            {static_cast<uint32_t>(match.position), static_cast<uint32_t>(match.position + match.length)});
    m_verticalView->SetFindMarks(matches, m_find.Current());
}

// Every sheet is headed with the page's citation at the top of its right margin, above the first
// column, and carries its number at the foot, in the page font, as horizontal printouts do.
int CVaroView::PrintVertical(QPrinter& printer) const
{
    const QFont font = document()->defaultFont();
    const QString header = PrintHeader();
    int sheets = 0;
    m_verticalView->Print(&printer, [&printer, &font, &header, &sheets](QPainter& painter, const QRectF& text,
                                                                        int sheet, int) {
        sheets = std::max(sheets, sheet);
        QFont noteFont = font;
        noteFont.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.75 : 10);
        painter.setFont(QFont(noteFont, painter.device()));
        const QFontMetricsF metrics(painter.font());
        const double gap = 5 * printer.resolution() / 72.0;
        painter.setPen(Qt::black);
        const QString shownHeader = metrics.elidedText(header, Qt::ElideRight, text.width());
        painter.drawText(
            QPointF(text.right() - metrics.horizontalAdvance(shownHeader), text.top() - gap - metrics.descent()),
            shownHeader);
        const QString number = QString::number(sheet);
        painter.drawText(
            QPointF(text.right() - metrics.horizontalAdvance(number), text.bottom() + metrics.ascent() + gap), number);
    });
    return sheets;
}
