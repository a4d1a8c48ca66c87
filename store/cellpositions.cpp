#include "store/cellpositions.h"

#include "text/codeconverter.h"

#include <string_view>

namespace varo {

namespace {

constexpr int kFullText = 0;
constexpr int kAnnotations = 1;

enum class TagKind { Other, ParagraphStart, ParagraphEnd, HeadingStart, HeadingEnd };

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// tag runs from '<' to '>' inclusive.
TagKind ClassifyTag(std::string_view tag)
{
    size_t i = 1;
    const bool closing = i < tag.size() && tag[i] == '/';
    if (closing)
        ++i;
    size_t nameEnd = i;
    while (nameEnd < tag.size() &&
           ((Lower(tag[nameEnd]) >= 'a' && Lower(tag[nameEnd]) <= 'z') || (tag[nameEnd] >= '0' && tag[nameEnd] <= '9')))
        ++nameEnd;
    const std::string_view name = tag.substr(i, nameEnd - i);
    if (nameEnd < tag.size() && tag[nameEnd] != '>' && tag[nameEnd] != '/' && tag[nameEnd] != ' ' &&
        tag[nameEnd] != '\t' && tag[nameEnd] != '\n' && tag[nameEnd] != '\r')
        return TagKind::Other;
    if (name.size() == 1 && Lower(name[0]) == 'p')
        return closing ? TagKind::ParagraphEnd : TagKind::ParagraphStart;
    if (name.size() == 2 && Lower(name[0]) == 'h' && name[1] >= '1' && name[1] <= '6')
        return closing ? TagKind::HeadingEnd : TagKind::HeadingStart;
    return TagKind::Other;
}

bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\u3000';
}

// What a paragraph holds, for the wall rule.
struct ParagraphTag {
    bool heading = false;
    bool mainText = false;    // a character other than a blank in a main-text item
    bool annotation = false;  // a character other than a blank in an annotation item

    bool Substantive() const { return mainText || annotation; }
    bool Wall() const { return Substantive() && (heading || !mainText); }
};

// Walks the items' characters and tags in order; on a tag that starts a new paragraph, calls
// boundary(heading), and for every character char(item, byte, length, code point).
template <class Boundary, class Char>
void WalkCell(const std::vector<std::unique_ptr<FilterItem>>& items, Boundary boundary, Char character)
{
    for (size_t itemIndex = 0; itemIndex < items.size(); ++itemIndex) {
        const std::string_view text = items[itemIndex]->GetText();
        for (size_t i = 0; i < text.size();) {
            if (text[i] == '<') {
                const size_t end = text.find('>', i);
                // An item holds complete tags only; an open one would hide the rest from the index.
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
            const uint32_t c = CCodeConverter::DecodeUtf8(text, i);
            character(static_cast<uint32_t>(itemIndex), static_cast<uint32_t>(start), static_cast<uint32_t>(i - start),
                      static_cast<char32_t>(c));
        }
    }
}

}  // namespace

void ForEachCellChar(const std::vector<std::unique_ptr<FilterItem>>& items, const PositionRulesTag& rules,
                     const std::function<void(const CellCharTag&)>& visit)
{
    // First the paragraphs, to know which are walls; then the characters, a wall before the
    // first character of a paragraph that stands next to a wall.
    std::vector<ParagraphTag> paragraphs(1);
    if (rules.wallGap > 0)
        WalkCell(
            items, [&](bool heading) { paragraphs.push_back({heading}); },
            [&](uint32_t item, uint32_t, uint32_t, char32_t c) {
                if (IsBlank(c))
                    return;
                (items[item]->GetKind() == FilterItem::kAnnotation ? paragraphs.back().annotation
                                                                   : paragraphs.back().mainText) = true;
            });
    size_t paragraph = 0;
    bool paragraphStarted = false;
    bool anyBefore = false;
    bool lastWasWall = false;
    WalkCell(
        items,
        [&](bool) {
            ++paragraph;
            paragraphStarted = false;
        },
        [&](uint32_t item, uint32_t byte, uint32_t length, char32_t c) {
            CellCharTag tag{item, byte, length, c, items[item]->GetKind() == FilterItem::kAnnotation, false};
            if (rules.wallGap > 0 && !paragraphStarted && paragraphs[paragraph].Substantive()) {
                paragraphStarted = true;
                const bool wall = paragraphs[paragraph].Wall();
                tag.wallBefore = anyBefore && (wall || lastWasWall);
                anyBefore = true;
                lastWasWall = wall;
            }
            visit(tag);
        });
}

uint32_t CPositionCounter::Next(const CellCharTag& c)
{
    m_wallPending = m_wallPending || c.wallBefore;
    const bool held = m_kind == kFullText || (m_kind == kAnnotations) == c.annotation;
    if (!held)
        return kNoPosition;
    if (m_wallPending && m_next > 0)
        m_next += m_wallGap;
    m_wallPending = false;
    const uint64_t position = m_next++;
    return position < kNoPosition ? static_cast<uint32_t>(position) : kNoPosition;
}

}  // namespace varo
