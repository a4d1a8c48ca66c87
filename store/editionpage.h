#pragma once
// The edition page a stored page names: where the page stands in a printed edition, such as
// "CHANT 001-1a" (edition CHANT, juan 1, leaf 1, side a), for citations and exported tables. The
// builder writes it into the page's margin cell (the cell that does not hold the text) inside a
// marker of its own, so it is shown with the page and never searched. A page without the marker
// has no edition page, as every page of a collection built before there were any.

#include <cstddef>
#include <string>
#include <string_view>

namespace varo {

inline constexpr std::string_view kEditionPageStart = "<span class=\"edition-page\">";
inline constexpr std::string_view kEditionPageEnd = "</span>";
/// An edition page is a short name; anything longer in the marker is not one.
inline constexpr size_t kMaxEditionPageBytes = 100;

/// The edition page of a stored page whose text stands in cell textCell (0 the first cell, 1 the
/// second): the text between the first kEditionPageStart of the other cell and the next
/// kEditionPageEnd, with &amp; &lt; &gt; and &quot; decoded. Empty when that cell has no marker,
/// or when what the marker holds is not a short line of text (longer than kMaxEditionPageBytes,
/// holding a tag or a control character, or not closed).
///   margin cell "學而<br><span class="edition-page">CHANT 001-1a</span>" => "CHANT 001-1a"
std::string EditionPageOf(std::string_view page, int textCell);

/// The margin markup of an edition page: the marker around the page escaped for HTML.
///   "A&B 1a" => <span class="edition-page">A&amp;B 1a</span>
std::string EditionPageMarkup(std::string_view editionPage);

}  // namespace varo
