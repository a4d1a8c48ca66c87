#pragma once
// One juan file of a Kanripo text (the Kanripo project's mandoku format, org-mode text) turned
// into the builder's pages, one page for each page of the printed edition:
//
//   #+TITLE: 論語                     properties (#+…) and comment lines (#…): not page text
//   <pb:KR1h0004_CHANT_001-1a>¶       a page of the printed edition begins: edition CHANT,
//                                     juan 1, leaf 1, side a
//   ** 1 《學而篇第一》                a heading (stars, a blank, the text)
//   子曰：¶                           ¶ ends a printed line: a line break inside the paragraph
//   「學而時習之，¶
//                                     a blank line ends a paragraph
//   &KR0008;                          a character outside Unicode
//
// A line end without ¶ joins the two lines: it is the digital edition's own, not the printer's.
// The pages come out in the plain-text page format (pagetext.h), ready for WrapPlainText.

#include <string>
#include <string_view>
#include <vector>

namespace varo::build {

struct KanripoPage {
    std::string text;         // the page in the plain-text page format
    std::string editionPage;  // "CHANT 001-1a"; empty for text before the first page break
    /// What each character outside Unicode on the page stands for, one line each, in the order
    /// they first occur: "<the character> KR0008".
    std::vector<std::string> notes;
};

struct KanripoJuan {
    std::string title;    // #+TITLE; empty when the file has none
    std::string edition;  // the edition its first page break names, else #+PROPERTY: BASEEDITION
    std::string heading;  // the text of its first heading; empty when it has none
    std::vector<KanripoPage> pages;
    std::vector<std::string> warnings;  // each begins "line N: "
};

/// A Kanripo entity &KRnnnn; names a character that Unicode lacks. It becomes the private-use
/// character U+E000 + nnnn, which has an index slot, so it is shown and searched like any other
/// character and stands for the same entity in every title. Numbers beyond U+F8FF have none.
inline constexpr char32_t kFirstGaijiCharacter = 0xE000;
inline constexpr char32_t kLastGaijiCharacter = 0xF8FF;
/// What stands for a character that has no place of its own: the geta mark, the printer's sign
/// for a missing character.
inline constexpr std::string_view kMissingCharacter = "〓";

/// The private-use character of a Kanripo entity name: "KR0008" => U+E008; 0 for any other
/// name and for numbers without a private-use character.
char32_t GaijiCharacter(std::string_view entityName);

/// The edition page a page break names: "KR1h0004_CHANT_001-1a" => "CHANT 001-1a" (the text's
/// ID left out); "X_001-1a" => "001-1a"; "1a" => "1a".
std::string EditionPageOfBreak(std::string_view pageBreak);

/// Turns a juan file's text (well-formed UTF-8, checked before) into its pages. Text before the
/// first page break that holds anything becomes a page without an edition page. Returns an
/// empty string, or why the file is refused ("line N: …"): a page break that is not closed on
/// its line.
std::string ParseKanripoJuan(std::string_view text, KanripoJuan& juan);

}  // namespace varo::build
