#include "shell/verticaldrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varo::shell {

namespace {

// CJK fonts draw an ideograph in the em box from 0.88 em above the baseline to 0.12 em below
// it (the ideographic em box of OpenType): an upright character stands with its baseline that
// far down its box, and a turned one with its em box centred on the column.
constexpr double kEmBoxAscent = 0.88;
constexpr double kEmBoxCentre = 0.38;  // below the centre of the em box, the baseline
// A size to measure widths at, large enough that rounding does not show.
constexpr int kMeasureSize = 200;
// Prepared texts and measures kept at most: many times the characters a screen shows.
constexpr qsizetype kMaxPrepared = 20000;

QString GlyphText(const VerticalGlyphTag& glyph, const VerticalPageTag& page)
{
    if (glyph.form != 0)
        return QString::fromUcs4(&glyph.form, 1);
    return QString::fromUtf16(page.text.data() + glyph.textBegin, glyph.textLength);
}

QRectF BoxAt(const VerticalBoxTag& box, QPointF origin)
{
    return QRectF(origin.x() + box.x, origin.y() + box.y, box.width, box.height);
}

void DrawGlyph(QPainter& painter, const VerticalGlyphTag& glyph, const CVerticalFonts::PreparedTag& prepared,
               QPointF origin)
{
    const double x = origin.x() + glyph.x;
    const double y = origin.y() + glyph.y;
    if (glyph.rotated) {
        painter.save();
        painter.translate(x + glyph.width / 2.0, y);
        painter.rotate(90);
        painter.drawStaticText(QPointF(0, kEmBoxCentre * glyph.size - prepared.ascent), prepared.text);
        painter.restore();
        return;
    }
    painter.drawStaticText(
        QPointF(x + (glyph.width - prepared.width) / 2, y + kEmBoxAscent * glyph.size - prepared.ascent),
        prepared.text);
}

// The marks' boxes within the text the columns hold, filled.
void DrawMarks(QPainter& painter, const CVerticalLayout& layout, uint32_t begin, uint32_t end, QPointF origin,
               const std::vector<VerticalMarkTag>& marks)
{
    for (const VerticalMarkTag& mark : marks) {
        const uint32_t from = std::max(mark.begin, begin);
        const uint32_t to = std::min(mark.end, end);
        if (from >= to)
            continue;
        for (const VerticalBoxTag& box : layout.RangeBoxes(from, to))
            painter.fillRect(BoxAt(box, origin), mark.background);
    }
}

bool Selected(const std::vector<VerticalMarkTag>& marks, uint32_t position)
{
    return std::any_of(marks.begin(), marks.end(), [position](const VerticalMarkTag& mark) {
        return mark.selection && position >= mark.begin && position < mark.end;
    });
}

}  // namespace

CVerticalFonts::CVerticalFonts(const QFont& base) : m_base(base) {}

quint64 CVerticalFonts::Key(float pixelSize, bool bold)
{
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    return (static_cast<quint64>(size) << 1) | (bold ? 1 : 0);
}

const QFont& CVerticalFonts::Font(float pixelSize, bool bold)
{
    const quint64 key = Key(pixelSize, bold);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        QFont font(m_base);
        font.setPixelSize(static_cast<int>(key >> 1));
        font.setBold(bold);
        found = m_fonts.insert(key, font);
    }
    return found.value();
}

// The prepared texts of a page's few thousand different characters stay while the page font
// does.
const CVerticalFonts::PreparedTag& CVerticalFonts::Prepared(const QString& text, float pixelSize, bool bold)
{
    const QPair<QString, quint64> key(text, Key(pixelSize, bold));
    auto found = m_prepared.find(key);
    if (found == m_prepared.end()) {
        // A page of ever new characters starts the store afresh rather than growing it.
        if (m_prepared.size() >= kMaxPrepared)
            m_prepared.clear();
        const QFont& font = Font(pixelSize, bold);
        PreparedTag prepared;
        prepared.text = QStaticText(text);
        prepared.text.setTextFormat(Qt::PlainText);
        prepared.text.prepare(QTransform(), font);
        const QFontMetricsF metrics(font);
        prepared.width = metrics.horizontalAdvance(text);
        prepared.ascent = metrics.ascent();
        found = m_prepared.insert(key, prepared);
    }
    return found.value();
}

double CVerticalFonts::RotatedAdvance(char32_t c)
{
    auto found = m_advances.find(c);
    if (found == m_advances.end()) {
        if (m_advances.size() >= kMaxPrepared)
            m_advances.clear();
        const QFontMetricsF metrics(Font(kMeasureSize, false));
        found = m_advances.insert(c, metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) / kMeasureSize);
    }
    return found.value();
}

void DrawColumns(QPainter& painter, const CVerticalLayout& layout, const VerticalPageTag& page,
                 std::pair<size_t, size_t> columns, QPointF origin, const std::vector<VerticalMarkTag>& marks,
                 const VerticalColoursTag& colours, CVerticalFonts& fonts)
{
    const auto& all = layout.Columns();
    if (columns.first >= columns.second || columns.second > all.size())
        return;
    const auto& glyphs = layout.Glyphs();
    const uint32_t firstGlyph = all[columns.first].firstGlyph;
    const uint32_t endGlyph = all[columns.second - 1].endGlyph;
    for (uint32_t g = firstGlyph; g < endGlyph; ++g) {
        if (glyphs[g].style & kPageHighlight)
            painter.fillRect(BoxAt(glyphs[g].Box(), origin), colours.highlightBackground);
    }
    const uint32_t begin = all[columns.first].textBegin;
    const uint32_t end = columns.second < all.size() ? all[columns.second].textBegin : page.text.size();
    DrawMarks(painter, layout, begin, end, origin, marks);
    // The font and the pen change only where the glyphs' sizes and colours change.
    const QFont* font = nullptr;
    QColor pen;
    for (uint32_t g = firstGlyph; g < endGlyph; ++g) {
        const VerticalGlyphTag& glyph = glyphs[g];
        const bool bold = (glyph.style & kPageBold) != 0;
        const QFont* glyphFont = &fonts.Font(glyph.size, bold);
        if (glyphFont != font)
            painter.setFont(*(font = glyphFont));
        const QColor& glyphPen = Selected(marks, glyph.textBegin)       ? colours.selectedText
                                 : (glyph.style & kPageHighlight) != 0  ? colours.highlightText
                                 : (glyph.style & kPageAnnotation) != 0 ? colours.annotation
                                                                        : colours.text;
        if (glyphPen != pen)
            painter.setPen(pen = glyphPen);
        DrawGlyph(painter, glyph, fonts.Prepared(GlyphText(glyph, page), glyph.size, bold), origin);
    }
}

}  // namespace varo::shell
