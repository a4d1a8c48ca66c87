#pragma once
// What a page opens with, to tell pages apart in a list of them (the bookmarks): the first
// heading of its text (a poem's title), or where it has none its first line.

#include <cstddef>
#include <string>
#include <string_view>

namespace varo {

/// The opening of a stored page's text: the text of the cell that holds the page's text (the
/// one with more of it), its first heading, or else its first line that holds any text; tags
/// dropped, the common entities read, at most maxCharacters characters (a cut one ends in …).
/// Empty for a page without text.
///   "…<TD>卷一</TD><TD><h4>長信怨</h4><p>金井梧桐…</p></TD>…" => u"長信怨"
///   "…<TD><p>學而時習之</p></TD>…" => u"學而時習之"
std::u16string PageOpening(std::string_view page, size_t maxCharacters = 24);

}  // namespace varo
