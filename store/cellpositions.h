#pragma once
// Which characters of a page's text cell take a position in an index, and which position. The
// index builder counts positions with it and the page highlighter finds a hit's characters by
// it, so the two agree by construction.
//
// Every character outside tags takes a position in the indexes that hold its item: the full
// text holds every item, the main text the main-text items, the annotations the annotation
// items. Entities are not decoded ("&amp;" is five characters). With walls (PositionRulesTag),
// the builder leaves wallGap unused positions before and after every wall paragraph: a heading
// (<h1> to <h6>) or a paragraph whose every character other than blanks is annotation (the
// author line of a poem). Paragraphs are the stretches between the tags <p>, </p>, <hN> and
// </hN> (any letter case, with or without attributes); <br> is a line end inside a paragraph.
// Paragraphs of blanks only take part in no wall.

#include "store/pagerender.h"
#include "store/positionrules.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace varo {

/// One character of a text cell.
struct CellCharTag {
    uint32_t item = 0;    // the item it stands in, in SplitFilterItems order
    uint32_t byte = 0;    // its first byte in the item's text
    uint32_t length = 0;  // its bytes
    char32_t codePoint = 0;
    bool annotation = false;
    bool wallBefore = false;  // a wall stands between it and the characters before it
};

/// Calls visit for every character of the items in order (tags take none). wallBefore is set
/// only where the rules have walls.
void ForEachCellChar(const std::vector<std::unique_ptr<FilterItem>>& items, const PositionRulesTag& rules,
                     const std::function<void(const CellCharTag&)>& visit);

/// No position: a character the index kind does not hold.
inline constexpr uint32_t kNoPosition = UINT32_MAX;

/// Counts the positions of one index kind (0 full text, 1 annotations, 2 main text) over the
/// characters ForEachCellChar gives, in order.
class CPositionCounter {
public:
    CPositionCounter(int kind, const PositionRulesTag& rules) : m_kind(kind), m_wallGap(rules.wallGap) {}

    /// The character's position, or kNoPosition when the kind does not hold it. A wall adds its
    /// gap only between two characters the kind holds.
    uint32_t Next(const CellCharTag& c);
    /// The number of positions counted so far, walls included.
    uint64_t Count() const { return m_next; }

private:
    int m_kind;
    uint32_t m_wallGap;
    uint64_t m_next = 0;
    bool m_wallPending = false;
};

}  // namespace varo
