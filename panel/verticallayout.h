#pragma once
// A page set in vertical columns (縦書き), as the texts were printed: each line of the page
// (verticalpage.h) runs down columns of a given height, the first column on the right; a line
// starts a new column. Each character takes its vertical form or orientation (verticalchars.h),
// and no column starts with a closing mark or 。、 nor ends with an opening mark: 、。，． hang
// below the column's end (ぶら下げ), other marks take the character before them into the next
// column (追い出し). Headings are set bold at their size; an annotation line is set smaller;
// an annotation inside a line of main text is set as two half-size columns side by side (割注),
// the first half on the right, continued in the next column when it does not fit.
//
// The layout is geometry only: boxes in pixels, measured from the left edge of the last column
// and the top of the columns, that the view draws, scrolls to and hit-tests, and that map back to
// positions in the page's text for selection, copy and find.

#include "panel/verticalpage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace varo {

struct VerticalMetricsTag {
    double em = 16;             // the main text's font size, in pixels
    double columnHeight = 480;  // the length of a column, in pixels
    /// The advance of a rotated character (its width when set horizontally), in ems of its font.
    /// The view measures its font; without a measure every rotated character takes half an em.
    std::function<double(char32_t)> rotatedAdvance;
};

/// Sizes, in ems of the main text.
inline constexpr double kAnnotationLineScale = 0.8;  // an annotation that is a line of its own
inline constexpr double kSplitNoteScale = 0.5;       // 割注, two columns in the width of one
inline constexpr double kColumnGap = 0.6;            // between two columns
inline constexpr double kCellGap = 1.5;              // more between the table cells of a page
inline constexpr double kHeadingGap = 0.6;           // more before a heading
/// The size of a heading of level 1 to 6 (as browsers set <h1> .. <h6>).
double HeadingScale(int level);

struct VerticalBoxTag {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
};

/// One character as set: its place in the text, its box and how it is drawn.
struct VerticalGlyphTag {
    uint32_t textBegin = 0;   // its text: the character, with the marks and variation selector after it
    uint16_t textLength = 0;  // in UTF-16 code units
    uint8_t style = 0;        // PageStyle bits
    bool rotated = false;     // turned a quarter clockwise: the box is its advance high and its size wide
    char32_t form = 0;        // the vertical form drawn in place of its text, 0 when the text is drawn
    float x = 0;              // the box
    float y = 0;
    float width = 0;
    float height = 0;
    float size = 0;  // the font size to draw it at, in pixels

    uint32_t TextEnd() const { return textBegin + textLength; }
    VerticalBoxTag Box() const { return {x, y, width, height}; }
};

struct VerticalColumnTag {
    double x = 0;  // left edge
    double width = 0;
    uint32_t firstGlyph = 0;  // its glyphs: [firstGlyph, endGlyph)
    uint32_t endGlyph = 0;
    uint32_t textBegin = 0;  // the text position it starts at
    uint32_t line = 0;       // the page line it sets
};

class CVerticalLayout {
public:
    /// Sets a page in columns of the metrics' height. The page must outlive the layout's use.
    void Layout(const VerticalPageTag& page, const VerticalMetricsTag& metrics);

    /// The extent of the columns: from the left edge of the last column to the right edge of the
    /// first, and from the top to the lowest box (a hanging mark reaches below the column height).
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    const std::vector<VerticalColumnTag>& Columns() const { return m_columns; }
    const std::vector<VerticalGlyphTag>& Glyphs() const { return m_glyphs; }

    /// The columns that reach into the stretch between left and right: [first, end), the
    /// columns running from right to left as their indexes grow.
    std::pair<size_t, size_t> ColumnsBetween(double left, double right) const;
    /// The column that holds a text position (the one after it, for a position between lines).
    size_t ColumnOf(uint32_t position) const;

    /// The text position nearest a point: before or after the character under it, in the column
    /// under it or the nearest one; 0 right of the first column, the text's end left of the last.
    uint32_t PositionAt(double x, double y) const;
    /// The boxes that cover the characters of text[begin, end): one for each run of characters
    /// in a column (in 割注, one for each of its two halves).
    std::vector<VerticalBoxTag> RangeBoxes(uint32_t begin, uint32_t end) const;
    /// The box of the character at a text position, or of the start of its column when there is
    /// no character there (an empty line); an empty box before the first column of an empty page.
    VerticalBoxTag PositionBox(uint32_t position) const;

private:
    // The first glyph whose text ends after position (the glyph count when there is none).
    size_t GlyphAtOrAfter(uint32_t position) const;

    const VerticalPageTag* m_page = nullptr;
    std::vector<VerticalGlyphTag> m_glyphs;
    std::vector<VerticalColumnTag> m_columns;
    double m_width = 0;
    double m_height = 0;
};

}  // namespace varo
