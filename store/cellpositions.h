#pragma once
// Which characters of a page's text cell take a position in an index, and which position. The
// index builder counts positions with it and the page highlighter finds a hit's characters by
// it, so the two agree by construction.
//
// Every character outside tags takes a position in the indexes that hold its item: the full
// text holds every item, the main text the main-text items, the annotations the annotation
// items; where the rules leave punctuation out, punctuation takes none. Entities are not
// decoded ("&amp;" is five characters). With walls (PositionRulesTag),
// the builder leaves wallGap unused positions before and after every wall paragraph: a heading
// (<h1> to <h6>) or a paragraph whose every character other than blanks is annotation (the
// author line of a poem). Paragraphs are the stretches between the tags <p>, </p>, <hN> and
// </hN> (any letter case, with or without attributes); <br> is a line end inside a paragraph.
// Paragraphs of blanks only take part in no wall.

#include "store/pagerender.h"
#include "store/positionrules.h"
#include "text/codeconverter.h"
#include "text/punctuation.h"

#include <cstdint>
#include <memory>
#include <string_view>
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

namespace cellwalk {

enum class TagKind { Other, ParagraphStart, ParagraphEnd, HeadingStart, HeadingEnd };

/// What a tag (from '<' to '>' inclusive) does to the paragraphs.
TagKind ClassifyTag(std::string_view tag);

/// An item's text and kind, whether the cell was cut into copies (FilterItem) or into views of
/// the page (CellItemView): the walk reads both alike.
inline std::string_view TextOf(const std::unique_ptr<FilterItem>& item)
{
    return item->GetText();
}
inline std::string_view TextOf(const render::CellItemView& item)
{
    return item.text;
}
inline bool IsAnnotation(const std::unique_ptr<FilterItem>& item)
{
    return item->GetKind() == FilterItem::kAnnotation;
}
inline bool IsAnnotation(const render::CellItemView& item)
{
    return item.kind == FilterItem::kAnnotation;
}

/// Whether each paragraph of the items (the first before any paragraph tag) begins with a wall:
/// for every paragraph, 1 when a wall stands between it and the substantive paragraph before.
/// Paragraphs of blanks only are never marked.
std::vector<uint8_t> WallsBefore(const std::vector<std::unique_ptr<FilterItem>>& items);
std::vector<uint8_t> WallsBefore(const std::vector<render::CellItemView>& items);

/// The code point at index of UTF-8 text, as CCodeConverter::DecodeUtf8 reads it, moving index
/// past it; the characters of the basic plane without a call.
inline uint32_t Decode(std::string_view text, size_t& index)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(index);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    if (lead >= 0xE0 && lead <= 0xEF && text.size() - index >= 3 && (byte(index + 1) & 0xC0) == 0x80 &&
        (byte(index + 2) & 0xC0) == 0x80) {
        const uint32_t value =
            (uint32_t{lead} & 0x0F) << 12 | (uint32_t{byte(index + 1)} & 0x3F) << 6 | (byte(index + 2) & 0x3F);
        if (value >= 0x800) {
            index += 3;
            return value;
        }
    }
    return CCodeConverter::DecodeUtf8(text, index);
}

/// Walks the items' characters and tags in order: boundary(heading) on a tag that starts a new
/// paragraph, character(item, byte, length, code point) for every character.
template <class Items, class Boundary, class Character>
void WalkCell(const Items& items, Boundary boundary, Character character)
{
    for (size_t itemIndex = 0; itemIndex < items.size(); ++itemIndex) {
        const std::string_view text = TextOf(items[itemIndex]);
        for (size_t i = 0; i < text.size();) {
            if (text[i] == '<') {
                const size_t end = text.find('>', i);
                // An item holds complete tags only; an open one would hide the rest.
                if (end == std::string_view::npos)
                    break;
                switch (ClassifyTag(text.substr(i, end + 1 - i))) {
                case TagKind::ParagraphStart:
                case TagKind::ParagraphEnd:
                case TagKind::HeadingEnd: boundary(false); break;
                case TagKind::HeadingStart: boundary(true); break;
                case TagKind::Other: break;
                }
                i = end + 1;
                continue;
            }
            const size_t start = i;
            const uint32_t c = Decode(text, i);
            character(static_cast<uint32_t>(itemIndex), static_cast<uint32_t>(start), static_cast<uint32_t>(i - start),
                      static_cast<char32_t>(c));
        }
    }
}

}  // namespace cellwalk

/// Calls visit(const CellCharTag&) for every character of the items in order (tags take none).
/// wallBefore is set only where the rules have walls.
template <class Items, class Visit>
void ForEachCellChar(const Items& items, const PositionRulesTag& rules, Visit visit)
{
    std::vector<uint8_t> walls;
    if (rules.wallGap > 0)
        walls = cellwalk::WallsBefore(items);
    size_t paragraph = 0;
    bool paragraphStarted = false;
    cellwalk::WalkCell(
        items,
        [&](bool) {
            ++paragraph;
            paragraphStarted = false;
        },
        [&](uint32_t item, uint32_t byte, uint32_t length, char32_t c) {
            CellCharTag tag{item, byte, length, c, cellwalk::IsAnnotation(items[item]), false};
            if (!paragraphStarted && !walls.empty()) {
                paragraphStarted = true;
                tag.wallBefore = walls[paragraph] != 0;
            }
            visit(tag);
        });
}

/// No position: a character the index kind does not hold.
inline constexpr uint32_t kNoPosition = UINT32_MAX;

/// Counts the positions of one index kind (0 full text, 1 annotations, 2 main text) over the
/// characters ForEachCellChar gives, in order.
class CPositionCounter {
public:
    CPositionCounter(int kind, const PositionRulesTag& rules)
        : m_kind(kind), m_wallGap(rules.wallGap), m_punctuationIndexed(rules.punctuationIndexed)
    {}

    /// The character's position, or kNoPosition when the kind does not hold it. A wall adds its
    /// gap only between two characters the kind holds.
    uint32_t Next(const CellCharTag& c)
    {
        m_wallPending = m_wallPending || c.wallBefore;
        const bool held = m_kind == 0 || (m_kind == 1) == c.annotation;
        if (!held || (!m_punctuationIndexed && IsPunctuation(c.codePoint)))
            return kNoPosition;
        if (m_wallPending && m_next > 0)
            m_next += m_wallGap;
        m_wallPending = false;
        const uint64_t position = m_next++;
        return position < kNoPosition ? static_cast<uint32_t>(position) : kNoPosition;
    }
    /// The number of positions counted so far, walls included.
    uint64_t Count() const { return m_next; }

private:
    int m_kind;
    uint32_t m_wallGap;
    bool m_punctuationIndexed;
    uint64_t m_next = 0;
    bool m_wallPending = false;
};

}  // namespace varo
