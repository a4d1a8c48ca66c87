#pragma once
// The page in vertical columns (縦書き): a scroll area that shows a page document set by the
// vertical layout (panel/verticallayout.h), the first column on the right, scrolling from right
// to left as the reader reads on. The wheel, the arrow keys, Page Up / Page Down, Space, Home
// and End move through the columns; the mouse selects text, which copies in reading order; the
// current hit and find matches are marked in their own colours. The columns are as long as the
// view is high, and the layout follows the view's height and the zoom, keeping the column the
// reader is at.

#include "panel/verticallayout.h"
#include "shell/verticaldrawing.h"

#include <QAbstractScrollArea>
#include <QByteArray>

#include <functional>
#include <vector>

class QPrinter;

class CVerticalView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CVerticalView(QWidget* parent = nullptr);

    /// Shows a page document (UTF-8 HTML). The selection and the marks go; the view starts at the
    /// page's first column.
    void SetPage(const QByteArray& html);
    void Clear();
    const varo::VerticalPageTag& Page() const { return m_page; }
    const varo::CVerticalLayout& Layout() const { return m_layout; }

    /// The page font: its families, and its size in points (the zoom changes the size).
    void SetPageFont(const QFont& font);
    const QFont& PageFont() const { return m_font; }

    /// The text position of the first column in view (the rightmost one shown), and scrolling
    /// the column of a position to the view's right edge.
    int TopPosition() const;
    void ScrollToPosition(int position);
    /// Scrolls so that the character at a position stands in the middle of the view.
    void CentreOn(int position);

    /// The current hit's pieces and the find matches with the current one, marked in colours
    /// of their own.
    void SetCurrentHit(const std::vector<varo::TextRangeTag>& pieces);
    const std::vector<varo::TextRangeTag>& CurrentHit() const { return m_hit; }
    void SetFindMarks(const std::vector<varo::TextRangeTag>& matches, long current);

    bool HasSelection() const { return m_selectionAnchor != m_selectionCursor; }
    int SelectionStart() const { return std::min(m_selectionAnchor, m_selectionCursor); }
    int SelectionEnd() const { return std::max(m_selectionAnchor, m_selectionCursor); }
    /// The selected text in reading order, a line end between the page's lines.
    QString SelectedText() const;
    void Select(int begin, int end);
    void SelectAll();

    /// Prints the page in vertical columns, the first sheet holding the first columns on its
    /// right; footer draws what every sheet carries (its number, a header) in the sheet's
    /// margins: (painter, the sheet's text rectangle, sheet number from 1, sheets).
    using SheetDecoration = std::function<void(QPainter&, const QRectF&, int, int)>;
    void Print(QPrinter* printer, const SheetDecoration& decoration) const;

    /// Margins around the columns, in ems of the page font; the bottom margin leaves room for
    /// a mark that hangs below a column.
    static constexpr double kSideMargin = 1.0;
    static constexpr double kTopMargin = 0.8;
    static constexpr double kBottomMargin = 1.6;
    static constexpr double kHangingRoom = 1.0;
    /// Columns are never shorter than this, in ems: a lower view scrolls down too.
    static constexpr double kMinimumColumn = 6.0;

signals:
    void selectionChanged();
    void contextMenuRequested(const QPoint& globalPosition);
    /// Ctrl+wheel: zoom in (steps > 0) or out.
    void zoomRequested(int steps);
    void backRequested();
    void forwardRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double Em() const;
    double ColumnHeight() const;
    void LayOut();
    void UpdateScrollBars();
    /// Where the layout's origin stands in the viewport.
    QPointF Origin() const;
    int PositionAt(QPoint viewportPoint) const;
    void ScrollBy(double columns);
    std::vector<varo::shell::VerticalMarkTag> Marks() const;

    QFont m_font;
    varo::shell::CVerticalFonts m_fonts;
    varo::VerticalPageTag m_page;
    varo::CVerticalLayout m_layout;
    double m_laidOutHeight = -1;
    int m_selectionAnchor = 0;
    int m_selectionCursor = 0;
    bool m_selecting = false;
    std::vector<varo::TextRangeTag> m_hit;
    std::vector<varo::TextRangeTag> m_found;
    long m_currentFound = -1;
};
