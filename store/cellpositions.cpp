#include "store/cellpositions.h"

#include <algorithm>

namespace varo {

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsNameChar(char c)
{
    return (Lower(c) >= 'a' && Lower(c) <= 'z') || (c >= '0' && c <= '9');
}

// What a paragraph holds, for the wall rule.
struct ParagraphTag {
    bool heading = false;
    bool mainText = false;    // a character other than a blank in a main-text item
    bool annotation = false;  // a character other than a blank in an annotation item

    bool Substantive() const { return mainText || annotation; }
    bool Wall() const { return Substantive() && (heading || !mainText); }
};

}  // namespace

cellwalk::TagKind cellwalk::ClassifyTag(std::string_view tag)
{
    size_t i = 1;
    const bool closing = i < tag.size() && tag[i] == '/';
    if (closing)
        ++i;
    size_t nameEnd = i;
    while (nameEnd < tag.size() && IsNameChar(tag[nameEnd]))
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

namespace {

// Whether a run of text outside tags holds a character other than a blank (space, tab, line
// end, the ideographic space U+3000), read from its bytes without decoding them.
bool HoldsText(std::string_view run)
{
    for (size_t i = 0; i < run.size(); ++i) {
        const char c = run[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (run.substr(i, 3) == "\xE3\x80\x80") {
            i += 2;
            continue;
        }
        return true;
    }
    return false;
}

template <class Items>
std::vector<uint8_t> Walls(const Items& items)
{
    using cellwalk::ClassifyTag;
    using cellwalk::TagKind;
    // The paragraphs and what they hold, from the tags and the runs of text between them.
    std::vector<ParagraphTag> paragraphs(1);
    for (const auto& item : items) {
        const std::string_view text = cellwalk::TextOf(item);
        const bool annotation = cellwalk::IsAnnotation(item);
        for (size_t i = 0; i < text.size();) {
            const size_t open = std::min(text.find('<', i), text.size());
            if (open > i && HoldsText(text.substr(i, open - i)))
                (annotation ? paragraphs.back().annotation : paragraphs.back().mainText) = true;
            if (open == text.size())
                break;
            const size_t close = text.find('>', open);
            // An item holds complete tags only; an open one hides the rest, as in WalkCell.
            if (close == std::string_view::npos)
                break;
            const TagKind kind = ClassifyTag(text.substr(open, close + 1 - open));
            if (kind != TagKind::Other)
                paragraphs.push_back({kind == TagKind::HeadingStart});
            i = close + 1;
        }
    }
    // A wall stands before a substantive paragraph that is a wall or follows one.
    std::vector<uint8_t> walls(paragraphs.size(), 0);
    const ParagraphTag* previous = nullptr;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (!paragraphs[p].Substantive())
            continue;
        walls[p] = previous != nullptr && (paragraphs[p].Wall() || previous->Wall()) ? 1 : 0;
        previous = &paragraphs[p];
    }
    return walls;
}

}  // namespace

std::vector<uint8_t> cellwalk::WallsBefore(const std::vector<std::unique_ptr<FilterItem>>& items)
{
    return Walls(items);
}

std::vector<uint8_t> cellwalk::WallsBefore(const std::vector<render::CellItemView>& items)
{
    return Walls(items);
}

}  // namespace varo
