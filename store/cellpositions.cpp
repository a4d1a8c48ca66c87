#include "store/cellpositions.h"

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

std::vector<uint8_t> cellwalk::WallsBefore(const std::vector<std::unique_ptr<FilterItem>>& items)
{
    std::vector<ParagraphTag> paragraphs(1);
    WalkCell(
        items, [&](bool heading) { paragraphs.push_back({heading}); },
        [&](uint32_t item, uint32_t, uint32_t, char32_t c) {
            if (IsBlank(c))
                return;
            (items[item]->GetKind() == FilterItem::kAnnotation ? paragraphs.back().annotation
                                                               : paragraphs.back().mainText) = true;
        });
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

}  // namespace varo
