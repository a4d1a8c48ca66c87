#pragma once
// What a page may make the text view do. The view builds a tree of a page's elements and lays
// it out, and some shapes of markup cost it far more than their size: elements nested a hundred
// thousand deep take it minutes to build, some thousands of tables inside tables overflow its
// stack, and what stands in a table costs it about three times as much as the same outside it,
// with every level of tables (a page's text stands in the template's table: 3,000 paragraphs
// take 25 ms outside a table, 0.24 s in one, 1.5 s three deep). Pages are untrusted, so the view
// is given each page with the markup beyond these limits left out: the text stays, in a flatter
// structure. A page within the limits, as every page of the collections is (the full sample's
// nest 10 deep at most, in one table, with at most 200 tags), is given as it is, byte for byte.
//
// The limits are counted on the tree the view builds, so the tags are read as it reads them:
// every '<' opens a tag, a start tag's parent is found by the view's rules (a <p> closes an
// open <p> and the inline elements inside it, a second <li> closes the first, a row or cell goes
// up to its table or row, and one without them gets a table of its own), and an end tag closes
// the nearest open element of its name, or nothing.

#include <cstddef>
#include <string>
#include <string_view>

namespace varo {

struct MarkupLimitsTag {
    size_t depth = 100;     // elements open inside each other
    size_t tableDepth = 4;  // tables inside each other
    /// The work of all tags: a start tag weighs 3 to the power of the tables it stands in (1
    /// outside tables, 3 in one, 9 in two ...), an end tag that closes nothing 1. 50,000 keeps
    /// what the tags cost the view to a second or so; the text costs apart from it.
    size_t work = 50000;
};

/// The page as the view may be given it: each start tag that would take the tree past a limit
/// is left out, with the end tag that would close it, and past the limit of work so is an end
/// tag that closes nothing; text, comments and every other tag stay as they are. Where a tag
/// left out would leave the text after it in a table or a row outside a cell (which the view
/// drops), the text gets a cell and the rest of the page goes into it as text. left, when given,
/// receives the number of tags left out (0: the page is returned unchanged).
///   "<b><b><b>x</b></b></b>" with depth 2 => "<b><b>x</b></b>"
std::string BoundMarkup(std::string_view page, const MarkupLimitsTag& limits = {}, size_t* left = nullptr);

}  // namespace varo
