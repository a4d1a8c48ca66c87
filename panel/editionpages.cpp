/*
 * Caches each page record's edition page, converted to UTF-16, and joins the first and last of a
 * record range into one span for the statistics table.
 */
#include "panel/editionpages.h"

#include "store/editionpage.h"
#include "text/codeconverter.h"

#include <algorithm>

namespace varo {

const std::u16string& CEditionPages::Of(uint32_t page)
{
    // try_emplace stores an empty string on the first request, so a page that fails to read is
    // cached as empty and never read again. References into an unordered_map survive later
    // inserts, so the returned reference stays valid.
    const auto [it, added] = m_pages.try_emplace(page);
    std::string text;
    int cell = 0;
    if (added && m_store.ReadPageToRender(page, text, cell))
        it->second = CCodeConverter::Utf8ToUtf16(EditionPageOf(text, cell));
    return it->second;
}

std::u16string CEditionPages::Range(uint32_t first, uint32_t count)
{
    if (count == 0)
        return {};
    // A catalogue record is untrusted: a range past the last page number ends there.
    const uint32_t last = count - 1 > UINT32_MAX - first ? UINT32_MAX : first + (count - 1);
    const std::u16string start = Of(first);
    const std::u16string& end = Of(last);
    if (start.empty() || end.empty() || start == end)
        return start.empty() ? end : start;
    return start + u"–" + end;
}

void AddEditionRanges(std::vector<StatNodeTag>& stats, const CatalogueRecords& records, CEditionPages& editions)
{
    for (StatNodeTag& node : stats) {
        // A negative slot reads record 0. docID is one above the first page record, so docID - 1
        // is the first record.
        const CatalogueRecordTag& record = records[static_cast<size_t>(std::max(node.slot, 0))];
        if ((node.level == 2 || node.level == 3) && record.docID > 0)
            node.editionPages = editions.Range(record.docID - 1, record.docNo);
    }
}

}  // namespace varo
