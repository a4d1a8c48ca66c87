// Reads an arbitrary text as varo-build reads a source text: as a page of the plain-text page
// format, as a Kanripo juan file and as a plain-text title file, and wraps every page it gives
// in the page template as the builder does. Every text of a page splits into main text and
// annotations without loss; on text the builder would take (UTF-8 without control characters),
// each Kanripo page's edition page is read back from its stored page as it was written.
//
// Input: u8 page size (times 4, at least 10), then the text to the end.

#include "fuzz/fuzzinput.h"

#include "engine/index.h"
#include "store/editionpage.h"
#include "store/positionrules.h"
#include "tools/varo-build/kanripojuan.h"
#include "tools/varo-build/pagetext.h"
#include "tools/varo-build/plaintitle.h"
#include "tools/varo-build/validtext.h"

using namespace varo;
using namespace varo::build;

namespace {

// The stored page of a page text, and its indexed texts as the builder counts them, walls and
// all: the full text's characters are the main text's and the annotations', nothing lost or
// made up between them.
std::string CheckPage(const std::string& text, const PageFrame& frame)
{
    std::string html = WrapPlainText(text, frame);
    const std::array<std::u32string, 3> indexed = IndexedTexts(html, frame.label, {kBuilderWallGap});
    VARO_FUZZ_CHECK(CharacterCount(indexed[INDEX_FULL_TEXT]) ==
                    CharacterCount(indexed[INDEX_MAIN_TEXT]) + CharacterCount(indexed[INDEX_ANNOTATIONS]));
    return html;
}

void CheckKanripo(std::string_view text, bool valid)
{
    KanripoJuan juan;
    if (!ParseKanripoJuan(text, juan).empty())
        return;
    // A page break starts a page; there are never more pages than the text has bytes, plus one.
    VARO_FUZZ_CHECK(juan.pages.size() <= text.size() + 1);
    uint64_t label = 1;
    for (const KanripoPage& page : juan.pages) {
        VARO_FUZZ_CHECK(page.editionPage.size() <= kMaxEditionPageBytes);
        const std::string html = CheckPage(page.text, {"T", "V", label, page.editionPage, page.notes});
        if (valid)
            VARO_FUZZ_CHECK(EditionPageOf(html, static_cast<int>(label % 2)) == page.editionPage);
        ++label;
    }
}

void CheckPlainTitle(std::string_view text, size_t pageSize)
{
    uint64_t label = 1;
    for (const PlainTextVolume& volume : SplitPlainTextTitle(text, pageSize, "T")) {
        VARO_FUZZ_CHECK(!volume.pages.empty());
        for (const std::string& page : volume.pages) {
            VARO_FUZZ_CHECK(!page.empty());
            CheckPage(page, {"T", volume.name, label++});
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader input(data, size);
    const size_t pageSize = std::max<size_t>(10, size_t{input.Byte()} * 4);
    const std::string_view text(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 1),
                                size - std::min<size_t>(size, 1));
    const bool valid = TextFault(text, true).empty();
    CheckPage(std::string(text), {"T", "V", 2});
    CheckKanripo(text, valid);
    CheckPlainTitle(text, pageSize);
    return 0;
}
