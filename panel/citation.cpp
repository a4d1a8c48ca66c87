/*
 * Names a page record for a citation and fills a user format with those names. CitationOf finds
 * the entry that reads the page and derives its label as bookmarks do. It then collects the level
 * 1 to 3 names above the entry and, when given the text store, the edition page. FormatCitation
 * scans the format once, replacing known placeholders; an empty value takes an adjacent bracket
 * pair away with it. CitedText puts the selection above that line.
 */
#include "panel/citation.h"

#include "panel/catalogueorder.h"
#include "panel/editionpages.h"
#include "panel/paneltext.h"

namespace varo {

namespace {

// Opening and closing pairs, in both full-width and half-width forms.
constexpr std::pair<char16_t, char16_t> kBrackets[] = {
    {u'（', u'）'}, {u'(', u')'}, {u'〔', u'〕'}, {u'[', u']'}, {u'【', u'】'}};

// Whether the citation so far ends in an opening bracket that the format closes right at rest.
bool BracketsAround(std::u16string_view out, std::u16string_view rest)
{
    // Only brackets touching the placeholder count: the last unit written so far must open, and
    // the next unit of the format must close the same pair.
    for (const auto& [open, close] : kBrackets)
        if (!out.empty() && out.back() == open && !rest.empty() && rest.front() == close)
            return true;
    return false;
}

}  // namespace

std::optional<CitationTag> CitationOf(const CCatalogue& catalogue, uint32_t page, const CFileList* store)
{
    if (catalogue.m_root == nullptr)
        return std::nullopt;
    const ContentsNodeTag* entry = CPageLocator(*catalogue.m_root).EntryOf(page);
    if (entry == nullptr)
        return std::nullopt;
    CitationTag citation;
    citation.page = page;
    // The entry holds the page, so page + 1 >= docID.
    citation.label = page + 1 - entry->docID + entry->curFileName;
    // When two nodes on the path share a level, the one nearer the root wins, as in the bookmarks'
    // NamesOf.
    for (const ContentsNodeTag* node = entry; node != nullptr; node = node->parent) {
        if (node->level == 1)
            citation.category = node->name;
        else if (node->level == 2)
            citation.title = node->name;
        else if (node->level == 3)
            citation.volume = node->name;
    }
    // A new CEditionPages is made on each call, so no edition page is cached from one citation to
    // the next.
    if (store != nullptr)
        citation.editionPage = CEditionPages(*store).Of(page);
    return citation;
}

std::u16string FormatCitation(std::u16string_view format, const CitationTag& citation)
{
    const std::pair<std::u16string_view, std::u16string> fields[] = {
        {u"{category}", citation.category},      {u"{title}", citation.title},
        {u"{volume}", citation.volume},          {u"{label}", DecimalText(citation.label)},
        {u"{page}", DecimalText(citation.page)}, {u"{edition}", citation.editionPage},
    };
    std::u16string out;
    for (size_t i = 0; i < format.size();) {
        bool replaced = false;
        for (const auto& [name, value] : fields) {
            // At each position the placeholders are tried in table order. When none matches, one
            // unit is copied, so "{unknown}" comes out unchanged.
            if (format.substr(i).starts_with(name)) {
                out += value;
                i += name.size();
                // With an empty edition, "{label}頁（{edition}）" has produced "3頁（" when the rest of
                // the format starts with "）". The "（" is popped and the "）" skipped, leaving "3頁".
                if (value.empty() && BracketsAround(out, format.substr(i))) {
                    out.pop_back();
                    ++i;
                }
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += format[i++];
    }
    return out;
}

std::u16string CitedText(std::u16string_view selection, std::u16string_view format, const CitationTag& citation)
{
    return std::u16string(selection) + u"\n" + FormatCitation(format, citation);
}

}  // namespace varo
