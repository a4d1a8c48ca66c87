// Setting the lines of a page in columns: each line is cut into characters (a character with the
// marks that follow it), each measured in the column's direction, and the characters run down
// the columns, main text one by one and 割注 in two halves side by side.
#include "panel/verticallayout.h"

#include "panel/verticalchars.h"
#include "text/codeconverter.h"

#include <algorithm>

namespace varo {

namespace {

constexpr double kEpsilon = 1e-6;
// How many characters a closing mark at a column's start may take along into the next column;
// beyond that the column breaks where the room ends.
constexpr size_t kMaxPushOut = 3;
// A character with more marks than this is set in pieces, so that no box stands for an
// unbounded stretch of text.
constexpr uint32_t kMaxCharacterUnits = 32;
constexpr char32_t kZeroWidthJoiner = 0x200D;
// The length of a rotated character, in ems of its font, when nothing measures it, and the most
// a measure may give.
constexpr double kUnmeasuredAdvance = 0.5;
constexpr double kMaxRotatedAdvance = 4.0;
constexpr char32_t kIdeographicSpace = 0x3000;
// The sizes a layout takes, in pixels.
constexpr double kDefaultEm = 16;
constexpr double kMaxEm = 10000;
constexpr double kMaxColumnHeight = 1e7;

// A character of a line before it is placed.
struct UnitTag {
    uint32_t textBegin = 0;
    uint16_t textLength = 0;
    uint8_t style = 0;
    bool rotated = false;
    bool split = false;  // part of a 割注
    char32_t code = 0;
    char32_t form = 0;
    BreakClass breakClass = BreakClass::kOther;
    double size = 0;
    double advance = 0;  // its length down the column
};

// How a character stands: its vertical form, upright or rotated.
void Orient(UnitTag& unit)
{
    switch (OrientationOf(unit.code)) {
    case Orientation::kUpright: break;
    case Orientation::kRotated: unit.rotated = true; break;
    case Orientation::kUprightForm: unit.form = VerticalFormOf(unit.code); break;
    case Orientation::kRotatedForm:
        unit.form = VerticalFormOf(unit.code);
        unit.rotated = unit.form == 0;
        break;
    }
}

// The characters of a line: each with the combining marks, variation selectors and joined
// characters that follow it.
void CutCharacters(const VerticalPageTag& page, const PageLineTag& line, std::vector<UnitTag>& units)
{
    units.clear();
    const std::u16string_view text = page.text;
    size_t at = line.begin;
    while (at < line.end) {
        UnitTag unit;
        unit.textBegin = static_cast<uint32_t>(at);
        unit.code = CCodeConverter::DecodeUtf16(text, at);
        unit.style = page.styles[unit.textBegin];
        unit.breakClass = BreakClassOf(unit.code);
        char32_t last = unit.code;
        while (at < line.end && at - unit.textBegin < kMaxCharacterUnits) {
            size_t next = at;
            const char32_t code = CCodeConverter::DecodeUtf16(text, next);
            if (last != kZeroWidthJoiner && BreakClassOf(code) != BreakClass::kCombining)
                break;
            last = code;
            at = next;
        }
        unit.textLength = static_cast<uint16_t>(at - unit.textBegin);
        Orient(unit);
        units.push_back(unit);
    }
}

bool IsBlankUnit(const UnitTag& unit)
{
    return unit.breakClass == BreakClass::kSpace || unit.code == kIdeographicSpace;
}

// Sizes and advances: a line that is all annotation is set smaller; an annotation inside a line
// of main text is a 割注.
void Measure(std::vector<UnitTag>& units, double lineSize, const VerticalMetricsTag& metrics)
{
    const bool annotationLine = std::all_of(units.begin(), units.end(), [](const UnitTag& unit) {
        return IsBlankUnit(unit) || (unit.style & kPageAnnotation) != 0;
    });
    for (UnitTag& unit : units) {
        const bool annotation = (unit.style & kPageAnnotation) != 0;
        unit.split = annotation && !annotationLine;
        unit.size = lineSize * (unit.split ? kSplitNoteScale : annotation ? kAnnotationLineScale : 1.0);
        // A measure the font gives is trusted only within reason; without one, or without a
        // sane one, a rotated character takes half an em.
        double advance = 1.0;
        if (unit.rotated) {
            advance = metrics.rotatedAdvance ? metrics.rotatedAdvance(unit.code) : kUnmeasuredAdvance;
            if (!(advance >= 0 && advance <= kMaxRotatedAdvance))
                advance = advance > kMaxRotatedAdvance ? kMaxRotatedAdvance : kUnmeasuredAdvance;
        }
        unit.advance = unit.size * advance;
    }
}

enum class Lane { kCentre, kRight, kLeft };

// Runs the characters of the page's lines down the columns. Column x positions wait until every
// column's width is known: until then a glyph's x is measured from its column's centre line and
// each column keeps the gap that stands before it.
class ColumnFlow {
public:
    ColumnFlow(const VerticalMetricsTag& metrics, std::vector<VerticalGlyphTag>& glyphs,
               std::vector<VerticalColumnTag>& columns)
        : m_metrics(metrics), m_height(std::max(metrics.columnHeight, 1.0)), m_glyphs(glyphs), m_columns(columns)
    {}

    void SetLine(const std::vector<UnitTag>& units, const PageLineTag& line, uint32_t lineIndex)
    {
        m_units = &units;
        m_line = lineIndex;
        double gap = m_columns.empty() ? 0.0 : kColumnGap;
        if (!m_columns.empty() && line.newCell)
            gap += kCellGap;
        else if (!m_columns.empty() && line.heading > 0)
            gap += kHeadingGap;
        NewColumn(line.begin, gap * m_metrics.em);
        for (size_t begin = 0; begin < units.size();) {
            size_t end = begin;
            while (end < units.size() && units[end].split == units[begin].split)
                ++end;
            if (units[begin].split)
                SetSplitNote(begin, end);
            else
                SetMain(begin, end);
            begin = end;
        }
    }

    // Places the columns side by side from the right, and the glyphs in their columns.
    void Finish(double& width, double& height)
    {
        double right = 0;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].width == 0)
                m_columns[i].width = m_metrics.em;  // an empty line
            m_columns[i].x = right - m_gaps[i] - m_columns[i].width;
            right = m_columns[i].x;
        }
        width = -right;
        height = m_height;
        for (VerticalColumnTag& column : m_columns) {
            column.x += width;
            const double centre = column.x + column.width / 2;
            for (uint32_t g = column.firstGlyph; g < column.endGlyph; ++g) {
                m_glyphs[g].x = static_cast<float>(m_glyphs[g].x + centre);
                height = std::max(height, static_cast<double>(m_glyphs[g].y + m_glyphs[g].height));
            }
        }
    }

private:
    const UnitTag& Unit(size_t i) const { return (*m_units)[i]; }

    bool ColumnEmpty() const { return m_columns.back().endGlyph == m_columns.back().firstGlyph; }

    void NewColumn(uint32_t textBegin, double gap)
    {
        VerticalColumnTag column;
        column.firstGlyph = column.endGlyph = static_cast<uint32_t>(m_glyphs.size());
        column.textBegin = textBegin;
        column.line = m_line;
        m_columns.push_back(column);
        m_gaps.push_back(gap);
        m_y = 0;
    }

    void NextColumn(size_t unit) { NewColumn(Unit(unit).textBegin, kColumnGap * m_metrics.em); }

    void Place(const UnitTag& unit, double y, Lane lane)
    {
        VerticalGlyphTag glyph;
        glyph.textBegin = unit.textBegin;
        glyph.textLength = unit.textLength;
        glyph.style = unit.style;
        glyph.rotated = unit.rotated;
        glyph.form = unit.form;
        glyph.size = static_cast<float>(unit.size);
        glyph.width = static_cast<float>(unit.size);
        glyph.height = static_cast<float>(unit.advance);
        glyph.y = static_cast<float>(y);
        glyph.x = static_cast<float>(lane == Lane::kCentre ? -unit.size / 2 : lane == Lane::kRight ? 0.0 : -unit.size);
        m_glyphs.push_back(glyph);
        VerticalColumnTag& column = m_columns.back();
        column.endGlyph = static_cast<uint32_t>(m_glyphs.size());
        // A column is as wide as its widest glyph, both halves of a 割注 counted.
        column.width = std::max(column.width, lane == Lane::kCentre ? unit.size : 2 * unit.size);
    }

    // Places units [begin, end) one under the other from y; returns their length.
    double PlaceRun(size_t begin, size_t end, double y, Lane lane)
    {
        const double top = y;
        for (size_t i = begin; i < end; ++i) {
            Place(Unit(i), y, lane);
            y += Unit(i).advance;
        }
        return y - top;
    }

    double Length(size_t begin, size_t end) const
    {
        double length = 0;
        for (size_t i = begin; i < end; ++i)
            length += Unit(i).advance;
        return length;
    }

    // The end of the units from start that fit into room; at least one when takeOne.
    size_t FitEnd(size_t start, size_t limit, double room, bool takeOne) const
    {
        size_t end = start;
        double used = 0;
        while (end < limit && used + Unit(end).advance <= room + kEpsilon)
            used += Unit(end++).advance;
        return end == start && takeOne && start < limit ? start + 1 : end;
    }

    bool CanBreakBefore(size_t i) const
    {
        return i == 0 || i >= m_units->size() || CanBreakBetween(Unit(i - 1).breakClass, Unit(i).breakClass);
    }

    // Whether unit i may hang below the column's end instead of starting the next column.
    bool Hangs(size_t i) const { return CanHang(Unit(i).code) || IsBlankUnit(Unit(i)); }

    // Where a column really ends when unit end would start the next one: there, if a column may
    // start with it; one later when it is a mark that hangs; else as few units earlier as let the
    // next column start well, but not before minimum. When nothing before it may move (the column
    // ends with a 割注 already placed), it hangs whatever it is; else the column ends there after
    // all (a long run of closing marks).
    size_t BreakEnd(size_t minimum, size_t end, size_t limit) const
    {
        if (end >= limit || CanBreakBefore(end))
            return end;
        if (Hangs(end) && CanBreakBefore(end + 1))
            return end + 1;
        for (size_t k = end; k > minimum && end - k < kMaxPushOut;) {
            --k;
            if (CanBreakBefore(k))
                return k;
        }
        return end == minimum ? end + 1 : end;
    }

    void SetMain(size_t begin, size_t end)
    {
        for (size_t i = begin; i < end;) {
            const bool empty = ColumnEmpty();
            size_t stop = FitEnd(i, end, m_height - m_y, empty);
            stop = BreakEnd(empty ? i + 1 : i, stop, end);
            m_y += PlaceRun(i, stop, m_y, Lane::kCentre);
            i = stop;
            if (i < end)
                NextColumn(i);
        }
    }

    // A 割注 that fits into the room left in the column: where its right half ends, the longer
    // half on the right; 0 when it does not fit (a right half always ends after begin).
    size_t BalancedSplit(size_t begin, size_t end, double room) const
    {
        const double total = Length(begin, end);
        if (total > 2 * room + kEpsilon)
            return 0;
        size_t k = begin;
        double right = 0;
        while (k < end && right + kEpsilon < total / 2)
            right += Unit(k++).advance;
        const auto fits = [&](size_t split) {
            return split > begin && Length(begin, split) <= room + kEpsilon && Length(split, end) <= room + kEpsilon;
        };
        // The left half should not start with a closing mark: the right half takes it, or gives
        // the left half its last character.
        if (k < end && !CanBreakBefore(k)) {
            if (fits(k + 1))
                return k + 1;
            if (fits(k - 1) && CanBreakBefore(k - 1))
                return k - 1;
        }
        if (fits(k))
            return k;
        return fits(k - 1) ? k - 1 : 0;
    }

    void SetSplitNote(size_t begin, size_t end)
    {
        for (size_t i = begin; i < end;) {
            const double room = m_height - m_y;
            if (room + kEpsilon < Unit(i).advance && !ColumnEmpty()) {
                NextColumn(i);
                continue;
            }
            if (const size_t split = BalancedSplit(i, end, room); split > 0) {
                const double right = PlaceRun(i, split, m_y, Lane::kRight);
                m_y += std::max(right, PlaceRun(split, end, m_y, Lane::kLeft));
                return;
            }
            // Longer than the room: both halves run to the column's end and the note goes on in
            // the next column.
            const bool empty = ColumnEmpty();
            const size_t split = BreakEnd(empty ? i + 1 : i, FitEnd(i, end, room, empty), end);
            if (split == i) {
                NextColumn(i);
                continue;
            }
            const size_t stop = BreakEnd(split + 1, FitEnd(split, end, room, false), end);
            const double right = PlaceRun(i, split, m_y, Lane::kRight);
            const double left = PlaceRun(split, stop, m_y, Lane::kLeft);
            i = stop;
            if (i < end)
                NextColumn(i);
            else
                m_y += std::max(right, left);
        }
    }

    const VerticalMetricsTag& m_metrics;
    double m_height;
    std::vector<VerticalGlyphTag>& m_glyphs;
    std::vector<VerticalColumnTag>& m_columns;
    std::vector<double> m_gaps;  // before each column
    const std::vector<UnitTag>* m_units = nullptr;
    uint32_t m_line = 0;
    double m_y = 0;
};

}  // namespace

double HeadingScale(int level)
{
    static constexpr double kScales[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
    return level >= 1 && level <= 6 ? kScales[level - 1] : 1.0;
}

namespace {

// Sizes a caller could get wrong (a font without a size, a view of no height) are brought
// within reason, so that every box has a finite place.
VerticalMetricsTag SaneMetrics(const VerticalMetricsTag& metrics)
{
    VerticalMetricsTag sane = metrics;
    if (!(sane.em >= 1 && sane.em <= kMaxEm))
        sane.em = sane.em > kMaxEm ? kMaxEm : kDefaultEm;
    if (!(sane.columnHeight >= 1 && sane.columnHeight <= kMaxColumnHeight))
        sane.columnHeight = sane.columnHeight > kMaxColumnHeight ? kMaxColumnHeight : sane.em;
    return sane;
}

}  // namespace

void CVerticalLayout::Layout(const VerticalPageTag& page, const VerticalMetricsTag& metrics)
{
    const VerticalMetricsTag sane = SaneMetrics(metrics);
    m_page = &page;
    m_glyphs.clear();
    m_columns.clear();
    m_glyphs.reserve(page.text.size());
    m_columns.reserve(page.lines.size());
    ColumnFlow flow(sane, m_glyphs, m_columns);
    std::vector<UnitTag> units;
    for (size_t i = 0; i < page.lines.size(); ++i) {
        const PageLineTag& line = page.lines[i];
        CutCharacters(page, line, units);
        Measure(units, sane.em * HeadingScale(line.heading), sane);
        flow.SetLine(units, line, static_cast<uint32_t>(i));
    }
    flow.Finish(m_width, m_height);
}

}  // namespace varo
