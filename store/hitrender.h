#pragma once
// Rendering a result page from the hits the search found: each hit's characters are found by
// their positions in the page text (store/cellpositions.h), so the page shows exactly the hits
// the search counted, overlapping ones and those that run across a paragraph end, a line break
// or an annotation included.
//
// The markup is the byte highlighter's (store/highlight.cpp), so that a page it highlighted
// right comes out byte for byte as before:
//
//   a literal (characters of the term):  <a name="0007"></a><b style='…'>甲</b>
//   what a '?' between two of them stood for:  <b style='…'><a name="0008"></a>丙</b>
//   what a '*' stood for:  unmarked
//
// Anchors run term by term (with the variant option, form by form in the order the variant
// expansion of the query first names the forms), each term's hits in the order of the page.
// A piece that runs across a tag or from one item of the cell into the next is marked in each
// stretch of text it covers; only its first stretch carries the anchor.

#include "store/hitpositions.h"
#include "store/positionrules.h"
#include "store/variantrender.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varo {

/// What a render from hits is given: the page, the hits and how to read them.
struct HitRenderInputTag {
    std::string_view page;                            // the stored page's text
    int cell = 0;                                     // the cell its label selects: 0 the first, 1 the second
    int target = 0;                                   // 0 full text, 1 main text, 2 annotations
    PositionRulesTag rules;                           // how the index of the target counts positions
    std::u16string_view query;                        // the query the hits are of
    const std::vector<TermHitsTag>* terms = nullptr;  // its terms' hits (CIndex::FindPageHits)
    /// With the variant option: the forms of each code point of the query (the order of the
    /// forms sets the order of the anchors); null without it.
    const QueryAlternatives* alternatives = nullptr;
    /// At most this many hits are marked; the rest stay plain (complete then says so).
    size_t maxHits = SIZE_MAX;
};

/// What a render from hits gave.
struct HitRenderTag {
    /// False when a hit's positions do not name the characters of its term in the page: the
    /// index was not built from these pages with these rules (another builder counted
    /// positions differently), and the page must be highlighted by searching its text instead.
    bool mapped = false;
    /// Whether every hit was marked (false once maxHits is reached).
    bool complete = true;
    int anchors = 0;
};

/// Renders the page in the result template with every hit marked and anchored into output, and
/// fills hits, when given, with each hit's place in the cell's text. On a render that is not
/// mapped, output and hits are left empty.
HitRenderTag RenderHits(const HitRenderInputTag& input, std::string& output, PageHitsTag* hits = nullptr);

}  // namespace varo
