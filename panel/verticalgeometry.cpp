// Questions a view asks of a page set in columns: what stands where, which text a point names,
// which boxes a stretch of text covers.
#include "panel/verticallayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varo {

namespace {

// How far a point lies from a box (0 inside it), the distance down the column weighing less,
// so that a point beside a column finds the character level with it.
double DistanceTo(const VerticalBoxTag& box, double x, double y)
{
    const double dx = std::max({box.x - x, 0.0, x - box.Right()});
    const double dy = std::max({box.y - y, 0.0, y - box.Bottom()});
    return 4 * dx * dx + dy * dy;
}

bool Adjoins(const VerticalBoxTag& above, const VerticalBoxTag& below)
{
    constexpr double kTolerance = 0.01;
    return std::abs(above.x - below.x) < kTolerance && std::abs(above.width - below.width) < kTolerance &&
           std::abs(above.Bottom() - below.y) < kTolerance;
}

}  // namespace

std::pair<size_t, size_t> CVerticalLayout::ColumnsBetween(double left, double right) const
{
    const auto first = std::partition_point(m_columns.begin(), m_columns.end(),
                                            [right](const VerticalColumnTag& column) { return column.x >= right; });
    const auto end = std::partition_point(
        first, m_columns.end(), [left](const VerticalColumnTag& column) { return column.x + column.width > left; });
    return {static_cast<size_t>(first - m_columns.begin()), static_cast<size_t>(end - m_columns.begin())};
}

size_t CVerticalLayout::ColumnOf(uint32_t position) const
{
    const auto after =
        std::upper_bound(m_columns.begin(), m_columns.end(), position,
                         [](uint32_t at, const VerticalColumnTag& column) { return at < column.textBegin; });
    return after == m_columns.begin() ? 0 : static_cast<size_t>(after - m_columns.begin()) - 1;
}

size_t CVerticalLayout::GlyphAtOrAfter(uint32_t position) const
{
    const auto found =
        std::partition_point(m_glyphs.begin(), m_glyphs.end(),
                             [position](const VerticalGlyphTag& glyph) { return glyph.TextEnd() <= position; });
    return static_cast<size_t>(found - m_glyphs.begin());
}

uint32_t CVerticalLayout::PositionAt(double x, double y) const
{
    if (m_columns.empty())
        return 0;
    // The first column whose left edge is not right of the point.
    const size_t i =
        static_cast<size_t>(std::partition_point(m_columns.begin(), m_columns.end(),
                                                 [x](const VerticalColumnTag& column) { return column.x > x; }) -
                            m_columns.begin());
    if (i == m_columns.size())
        return m_page ? static_cast<uint32_t>(m_page->text.size()) : 0;
    size_t c = i;
    if (x > m_columns[i].x + m_columns[i].width) {
        if (i == 0)
            return 0;
        // In the gap between columns i (left) and i - 1 (right): the nearer one.
        const double toRight = m_columns[i - 1].x - x;
        const double toLeft = x - (m_columns[i].x + m_columns[i].width);
        c = toRight < toLeft ? i - 1 : i;
    }
    const VerticalColumnTag& column = m_columns[c];
    if (column.firstGlyph == column.endGlyph)
        return column.textBegin;
    size_t nearest = column.firstGlyph;
    double best = std::numeric_limits<double>::max();
    for (size_t g = column.firstGlyph; g < column.endGlyph; ++g) {
        const double distance = DistanceTo(m_glyphs[g].Box(), x, y);
        if (distance < best) {
            best = distance;
            nearest = g;
        }
    }
    const VerticalGlyphTag& glyph = m_glyphs[nearest];
    return y < glyph.y + glyph.height / 2 ? glyph.textBegin : glyph.TextEnd();
}

std::vector<VerticalBoxTag> CVerticalLayout::RangeBoxes(uint32_t begin, uint32_t end) const
{
    std::vector<VerticalBoxTag> boxes;
    for (size_t g = GlyphAtOrAfter(begin); g < m_glyphs.size() && m_glyphs[g].textBegin < end; ++g) {
        const VerticalBoxTag box = m_glyphs[g].Box();
        if (!boxes.empty() && Adjoins(boxes.back(), box))
            boxes.back().height = box.Bottom() - boxes.back().y;
        else
            boxes.push_back(box);
    }
    return boxes;
}

VerticalBoxTag CVerticalLayout::PositionBox(uint32_t position) const
{
    if (m_columns.empty())
        return {};
    const VerticalColumnTag& column = m_columns[ColumnOf(position)];
    const size_t g = GlyphAtOrAfter(position);
    if (g >= column.firstGlyph && g < column.endGlyph)
        return m_glyphs[g].Box();
    return {column.x, 0, column.width, 0};
}

}  // namespace varo
