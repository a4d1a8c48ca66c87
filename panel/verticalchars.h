#pragma once
// How a character stands in a vertical column and where a column may end, after Unicode's own
// tables (generated into verticaltables.cpp from Debian's unicode-data):
//   - orientation (UAX #50): ideographs, kana and full-width forms stand upright; Latin letters,
//     digits and most symbols of horizontal scripts are rotated a quarter turn clockwise; CJK
//     punctuation takes its vertical presentation form (、 => ︑, 「 => ﹁, ： => ︓) and, where
//     Unicode has none, stands upright (Tu) or is rotated (Tr);
//   - line breaking (UAX #14, the classes that matter for CJK text): no column starts with a
//     closing mark, a non-starter such as 。、 ！ 々 or a small kana, or the second half of …… or
//     ——, and none ends with an opening mark.

#include <cstdint>

namespace varo {

enum class Orientation : uint8_t {
    kUpright,      // U: drawn as it is
    kRotated,      // R: turned a quarter clockwise
    kUprightForm,  // Tu: its vertical form where Unicode has one, else upright
    kRotatedForm,  // Tr: its vertical form where Unicode has one, else rotated
};

/// The line-break classes of UAX #14 that the column breaking tells apart.
enum class BreakClass : uint8_t {
    kOther,         // ideographs, kana, and everything else: a column may end before or after it
    kOpening,       // OP, and the quotation marks “ ‘: 「 （ 〔 《 — never last in a column
    kClosing,       // CL, CP, and the quotation marks ” ’: 」 ） 、 。 — never first
    kNonStarter,    // NS, CJ, EX, IS: 々 ゝ ぁ ー ！ ？ ： — never first
    kInseparable,   // IN: … ‥ — never first
    kDash,          // B2: — — two of them stay together
    kBreakAfter,    // BA, HY: the ideographic space, hyphens — never first
    kBreakBefore,   // BB: never last
    kGlue,          // GL, WJ: no break on either side
    kQuotation,     // QU other than “ ” ‘ ’: " ' — no break on either side
    kCombining,     // CM, ZWJ: marks and variation selectors, part of the character before them
    kSpace,         // SP and line ends: never first, a break may follow
    kAlphanumeric,  // AL, HL, NU, PR, PO, SY: a word or number is not broken
};

Orientation OrientationOf(char32_t c);
BreakClass BreakClassOf(char32_t c);

/// The vertical presentation form a character of orientation Tu or Tr takes, or 0 when Unicode
/// has none: 、 => U+FE11, 「 => U+FE41, ， (U+FF0C) => U+FE10, ． => 0.
char32_t VerticalFormOf(char32_t c);

/// Whether a column may end between a character of class before and one of class after.
bool CanBreakBetween(BreakClass before, BreakClass after);

/// The marks that may hang below the end of a column rather than start the next one
/// (ぶら下げ): the ideographic and full-width comma and full stop, and their vertical forms.
bool CanHang(char32_t c);

}  // namespace varo
