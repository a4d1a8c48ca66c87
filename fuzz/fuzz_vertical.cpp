// Reads arbitrary bytes as a page for the vertical view and sets it in columns of any height,
// with the reader's limits as the program has them or small enough for an input to reach them,
// and rotated characters measured sanely or not at all. The text read back column by column is
// the page's text; every box lies inside the layout; a point anywhere names a position between
// characters; the boxes of a range and the pieces of every hit stay inside the text.
//
// Input: u8 column height (in eighths of an em), u8 options (bit 0: small limits; bits 1-2: how
// rotated characters measure), u32-prefixed page bytes.

#include "fuzz/fuzzinput.h"

#include "panel/verticallayout.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace varo;

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_vertical: %s\n", what);
        std::abort();
    }
}

// Measures a rotated character: not at all (half an em), sanely, or with values a font never
// gives, which the layout must bound.
std::function<double(char32_t)> Measure(int mode)
{
    switch (mode) {
    case 1: return [](char32_t c) { return 0.3 + (c % 7) / 10.0; };
    case 2: return [](char32_t c) { return c % 2 ? -1.0 : 1e9; };
    case 3: return [](char32_t) { return std::numeric_limits<double>::quiet_NaN(); };
    default: return {};
    }
}

void CheckPage(const VerticalPageTag& page)
{
    Check(page.styles.size() == page.text.size(), "a style for every unit");
    uint32_t previous = 0;
    for (const PageLineTag& line : page.lines) {
        Check(line.begin >= previous && line.begin <= line.end && line.end <= page.text.size(), "lines in order");
        previous = line.end;
    }
    previous = 0;
    for (const PageAnchorTag& anchor : page.anchors) {
        Check(anchor.position >= previous && anchor.position <= page.text.size(), "anchors in order");
        previous = anchor.position;
    }
}

void CheckLayout(const VerticalPageTag& page, const CVerticalLayout& layout)
{
    std::u16string back;
    const auto& columns = layout.Columns();
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0 && columns[c].line != columns[c - 1].line)
            back += u'\n';
        for (uint32_t g = columns[c].firstGlyph; g < columns[c].endGlyph; ++g) {
            const VerticalGlyphTag& glyph = layout.Glyphs()[g];
            Check(glyph.textLength > 0 && glyph.TextEnd() <= page.text.size(), "glyph inside the text");
            Check(glyph.x >= -1e-3 && glyph.x + glyph.width <= layout.Width() + 1e-3, "glyph across the layout");
            Check(glyph.y >= 0 && glyph.y + glyph.height <= layout.Height() + 1e-3, "glyph down the layout");
            Check(std::isfinite(glyph.height), "finite advance");
            back += page.text.substr(glyph.textBegin, glyph.textLength);
        }
    }
    Check(back == page.text, "read back in column order");
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const uint32_t position = layout.PositionAt(layout.Width() * (i - 1) / 6, layout.Height() * (j - 1) / 6);
            Check(position <= page.text.size(), "point inside the text");
            Check(layout.RangeBoxes(0, position).size() <= layout.Glyphs().size(), "boxes of a range");
            layout.PositionBox(position);
        }
    }
    for (size_t a = 0; a <= page.anchors.size() && a < 64; ++a) {
        for (const TextRangeTag& piece : HitPieces(page, static_cast<int>(a), 3))
            Check(piece.begin < piece.end && piece.end <= page.text.size(), "hit piece inside the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader input(data, size);
    const double height = (input.Byte() + 1) / 8.0;
    const uint8_t options = input.Byte();
    const std::string_view html = input.Blob(4);
    PageReadLimitsTag limits;
    if (options & 1)
        limits = {.maxTextUnits = 200, .maxLines = 20, .maxAnchors = 8, .maxNesting = 4, .maxAnchorName = 6};
    const VerticalPageTag page = ReadVerticalPage(html, limits);
    CheckPage(page);
    CVerticalLayout layout;
    layout.Layout(page, {.em = 10, .columnHeight = height * 10, .rotatedAdvance = Measure((options >> 1) & 3)});
    CheckLayout(page, layout);
    return 0;
}
