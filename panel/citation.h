#pragma once
// "引用をコピー": a passage taken from the text view followed by a line that says where it comes
// from, in a format the reader chooses. Any page record can be named from the catalogue, so
// the citation works for a result page and for a page opened from the contents tree alike.

#include "panel/catalogue.h"
#include "store/filelist.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varo {

/// The placeholders of a citation format: by their Japanese names, which the format dialog
/// offers, and by the English names formats saved earlier hold, which keep working. {版本頁} is
/// the page's place in a printed edition, such as "CHANT 001-1a", where the collection names one.
struct CitationPlaceholderTag {
    std::u16string_view name;     // "{書名}"
    std::u16string_view english;  // "{title}"
    std::u16string_view meaning;  // what it stands for, as the format dialog says it
};
inline constexpr CitationPlaceholderTag kCitationPlaceholders[] = {
    {u"{類別}", u"{category}", u"類別"},
    {u"{書名}", u"{title}", u"書名"},
    {u"{巻}", u"{volume}", u"巻"},
    {u"{頁}", u"{label}", u"頁（巻の中の頁）"},
    {u"{頁番号}", u"{page}", u"頁番号（資料集の通し番号）"},
    {u"{版本頁}", u"{edition}", u"版本の頁（001-1a など。ない頁では外側の括弧ごと省かれます）"},
};
/// The default gives "經部『論語』學而、3頁" for a page without an edition page.
inline constexpr char16_t kDefaultCitationFormat[] = u"{類別}『{書名}』{巻}、{頁}頁（{版本頁}）";

struct CitationTag {
    std::u16string category;
    std::u16string title;
    std::u16string volume;
    uint32_t label = 0;
    uint32_t page = 0;
    std::u16string editionPage{};  // empty when the page names none
};

/// The page's place in the catalogue: the entry it is read in (CPageLocator) and the entries
/// above it, and, given the text store, its edition page; none when no entry holds it.
std::optional<CitationTag> CitationOf(const CCatalogue& catalogue, uint32_t page, const CFileList* store = nullptr);

/// The citation line: the format with its placeholders filled in; anything else, unknown
/// placeholders included, as written. A placeholder without a value (a page without an edition
/// page) is left out together with brackets right around it: （）, (), 〔〕, [], 【】.
///   u"{書名}、{頁}頁" with 論語, 3 => u"論語、3頁"    u"{title}、{label}頁" => the same
///   u"{頁}頁（{版本頁}）" => u"3頁（CHANT 001-2a）", or u"3頁" without an edition page
std::u16string FormatCitation(std::u16string_view format, const CitationTag& citation);

/// The selected text, a line end, the citation line. Line ends inside the selection stay.
std::u16string CitedText(std::u16string_view selection, std::u16string_view format, const CitationTag& citation);

}  // namespace varo
