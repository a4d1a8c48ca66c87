#pragma once
// A page as the vertical view reads it: the rendered document (a result page with its hit
// markup and anchors, or a stored page as it is) turned into lines of text with what each
// character is (main text or annotation, highlighted or not, bold), the page's anchors, and the
// positions of all of it in one text. The layout sets each line in columns; copy, find in page
// and the hit commands work on the text.
//
// The reader knows the few tags the pages use and reads every other page safely: a paragraph,
// heading, table cell, list item or division is a line of its own, <br> ends a line, the title,
// style sheets and scripts are not shown, entities are decoded, runs of blanks collapse as a
// browser collapses them. Whatever a page holds, reading it costs time and memory in proportion
// to its bytes, within the limits below.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

/// What a character of the page is, as bits of its style.
enum PageStyle : uint8_t {
    kPageAnnotation = 1,  // inside the annotation tags
    kPageHighlight = 2,   // inside a highlight piece of the renderer
    kPageBold = 4,        // inside <b> (other than a highlight), <strong> or a heading
};

/// A line of the page: a paragraph, a heading, a cell's text, or a part of one between line
/// breaks. Its characters are text[begin, end).
struct PageLineTag {
    uint32_t begin = 0;
    uint32_t end = 0;
    uint8_t heading = 0;   // 1 to 6 inside <h1> .. <h6>, 0 otherwise
    bool newCell = false;  // the first line of a table cell that follows another cell's lines
};

struct PageAnchorTag {
    std::u16string name;
    uint32_t position = 0;  // the text position the anchor stands at: before the character it names
};

struct TextRangeTag {
    uint32_t begin = 0;
    uint32_t end = 0;
};

struct VerticalPageTag {
    std::u16string text;                 // the lines, each followed by '\n' but the last
    std::vector<uint8_t> styles;         // the PageStyle of each code unit of text
    std::vector<PageLineTag> lines;      // in reading order
    std::vector<PageAnchorTag> anchors;  // in document order, so in text order
    bool truncated = false;              // the page went on beyond the limits: only its start is read
};

/// How much of a page the reader takes. A page beyond them is read up to the limit it reaches
/// and marked truncated; the defaults leave every page of a collection whole (a page record
/// holds 32 MiB at most, but the longest pages of real collections hold some 100,000
/// characters).
struct PageReadLimitsTag {
    std::size_t maxTextUnits = std::size_t{1} << 20;  // UTF-16 code units of text
    std::size_t maxLines = std::size_t{1} << 18;
    std::size_t maxAnchors = std::size_t{1} << 16;
    std::size_t maxNesting = 256;    // open font and b elements whose ends are matched
    std::size_t maxAnchorName = 64;  // bytes of an anchor's name; a longer one is cut
};

/// Reads a page document (UTF-8 HTML).
///   "<p>子曰<font size=-1 color="#993366">注</font></p><p>學而</p>" => text u"子曰注\n學而",
///   two lines, 注 an annotation
VerticalPageTag ReadVerticalPage(std::string_view html, const PageReadLimitsTag& limits = {});

/// Adds a line of text in one style at the page's end: what the view says about the page, such
/// as that it was cut short.
void AppendLine(VerticalPageTag& page, std::u16string_view text, uint8_t style);

/// The text position of the anchor of a name, or -1 when the page has none.
long AnchorPosition(const VerticalPageTag& page, std::u16string_view name);

/// The highlighted pieces of the hit whose first anchor is numbered first (the renderer's
/// "0003" is 3) and which takes anchors anchors: from each anchor over the highlighted
/// characters that follow it, up to the next anchor (so neighbouring hits, 悠 in 悠悠, stay
/// apart) and across line ends where the highlight goes on. Anchors the page lacks give no
/// piece.
std::vector<TextRangeTag> HitPieces(const VerticalPageTag& page, int first, int anchors);

/// The position in the text to that has as many characters before it as position has in the
/// text from, blanks, line ends and the markers of table cells not counted: a place in the page
/// as one view holds its text, found in another view's text of the same page. A position after
/// the last character counted matches the position right after the last one in to.
///   from u"甲 乙\n丙", position 4 (丙), to u"\uFDD0甲乙\u2029丙" => 4
size_t MatchPosition(std::u16string_view from, size_t position, std::u16string_view to);

}  // namespace varo
