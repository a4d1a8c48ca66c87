#pragma once
// The stored page of a source page and the texts the index is built from.

#include "store/positionrules.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varo::build {

/// The exact tags by which the renderer recognises an annotation.
inline constexpr std::string_view kAnnotationStart = "<font size=-1 color=\"#993366\">";
inline constexpr std::string_view kAnnotationEnd = "</font>";

struct PageFrame {
    std::string title;   // the page's <title>
    std::string margin;  // the short text of the cell that does not hold the page text
    uint64_t label = 0;  // selects the text cell: label mod 2 (0 the first cell)
    /// Where the page stands in a printed edition ("CHANT 001-1a"), written below the margin
    /// text in the marker that EditionPageOf (store/editionpage.h) reads back; none when empty.
    std::string editionPage{};
    /// Lines of the margin below the edition page, such as what a character outside Unicode
    /// stands for.
    std::vector<std::string> notes{};
};

/// Wraps a plain-text page in the page template. Each line is a paragraph; a line starting
/// with '#' is a heading; a line ending in a backslash continues its paragraph or heading on the
/// next line, after a line break (<br>); {…} marks an annotation, which ends at '}' or with its
/// paragraph; a backslash takes the next character literally (\{ \} \\ \#); blank lines are
/// skipped; '&', '<' and '>' become entities. Lines end at LF, CR LF or a lone CR; blanks and
/// tabs around a line are dropped.
///   "# 學而\n子曰{孔子}" => ...<h4>學而</h4><p>子曰<font size=-1 color="#993366">孔子</font></p>...
///   "床前明月光\\\n疑是地上霜" => ...<p>床前明月光<br>疑是地上霜</p>...
std::string WrapPlainText(std::string_view text, const PageFrame& frame);

/// What stands at the positions of a wall: no character, and no slot.
inline constexpr char32_t kWallFiller = 0xFFFFFFFF;

/// The indexed texts of a stored page, indexed by index kind (0 full text, 1 annotations,
/// 2 main text), one position per element: the characters of the text cell (label mod 2) as
/// ForEachCellChar gives them (store/cellpositions.h), each at the position CPositionCounter
/// counts for it, and kWallFiller at the positions of the walls the rules leave. Kind 0 is all
/// items in order, kind 2 the main-text items, kind 1 the annotation items. Entities stay as
/// they are written (each of their characters takes a position).
std::array<std::u32string, 3> IndexedTexts(std::string_view html, uint64_t label, const PositionRulesTag& rules = {});

/// The characters of an indexed text, its wall fillers left out.
uint64_t CharacterCount(const std::u32string& text);

/// Whether a line of the page format ends in a backslash that escapes nothing (an odd run of
/// backslashes), and so continues its paragraph on the next line.
///   "甲\\" => true    "甲\\\\" => false (an escaped backslash)
bool EndsInContinuation(std::string_view line);

/// Escapes '&', '<' and '>' for HTML text.
std::string EscapeHtml(std::string_view text);

}  // namespace varo::build
