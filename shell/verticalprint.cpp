// Printing a page in vertical columns: set again in columns as high as the sheet's text area,
// at the page font's size on the printer, and cut into sheets from the right, each sheet
// holding as many whole columns as fit across it.
#include "shell/verticalview.h"

#include <QPainter>
#include <QPrinter>

#include <vector>

namespace {

// The margins a printed page keeps on every side, as the horizontal view's print does: 2 cm.
constexpr double kSheetMarginCm = 2.0;

// Where each sheet starts: the index of its first (rightmost) column.
std::vector<size_t> SheetStarts(const varo::CVerticalLayout& layout, double width)
{
    std::vector<size_t> starts{0};
    const auto& columns = layout.Columns();
    double right = columns.empty() ? 0 : columns[0].x + columns[0].width;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (right - columns[c].x > width && c > starts.back()) {
            starts.push_back(c);
            right = columns[c].x + columns[c].width;
        }
    }
    return starts;
}

}  // namespace

void CVerticalView::Print(QPrinter* printer, const SheetDecoration& decoration) const
{
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const double dpi = printer->resolution();
    const double margin = kSheetMarginCm / 2.54 * dpi;
    const QRectF sheet(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const QRectF text = sheet.adjusted(margin, margin, -margin, -margin);
    const double em = m_font.pointSizeF() > 0 ? m_font.pointSizeF() * dpi / 72.0 : m_font.pixelSize() * dpi / 96.0;
    varo::shell::CVerticalFonts fonts(m_font);
    varo::CVerticalLayout layout;
    layout.Layout(m_page, {.em = em,
                           .columnHeight = std::max(text.height() - em, em),
                           .rotatedAdvance = [&fonts](char32_t c) { return fonts.RotatedAdvance(c); }});
    const std::vector<size_t> starts = SheetStarts(layout, text.width());
    const auto& columns = layout.Columns();
    for (size_t s = 0; s < starts.size(); ++s) {
        if (s > 0)
            printer->newPage();
        const size_t end = s + 1 < starts.size() ? starts[s + 1] : columns.size();
        if (starts[s] < end) {
            const double right = columns[starts[s]].x + columns[starts[s]].width;
            DrawColumns(painter, layout, m_page, {starts[s], end}, QPointF(text.right() - right, text.top()), {},
                        varo::shell::VerticalColoursTag(), fonts);
        }
        if (decoration)
            decoration(painter, text, static_cast<int>(s) + 1, static_cast<int>(starts.size()));
    }
}
