#include "panel/pagedisplay.h"

#include "panel/paneltext.h"

#include <algorithm>
#include <exception>

namespace varo {

std::u16string AnchorName(int index)
{
    std::u16string digits = DecimalText(index);
    if (index >= 0 && digits.size() < 4)
        digits.insert(0, 4 - digits.size(), u'0');
    return digits;
}

CPageDisplay::CPageDisplay(const CIndex& index, const CCatalogue& catalogue, const std::u16string& temporaryParent)
    : m_index(index), m_catalogue(catalogue), m_files(temporaryParent)
{}

bool CPageDisplay::ShowPage(int slot, bool firstPage, int label)
{
    if (!m_catalogue.IsSlot(slot))
        return false;
    const CatalogueRecordTag& entry = m_catalogue.m_NodeItem[static_cast<size_t>(slot)];
    if (firstPage)
        label = entry.curFileName;
    if (entry.docID == 0)
        return false;
    // Only a page inside the entry's range is the entry's: the scan ends with the range, so
    // that a label the entry lacks does not cost a scan of the whole list file.
    int64_t record = 0;
    if (!m_index.FindPage(entry.docID - 1, label, record, entry.docNo) || record < 0 || record > int64_t{UINT32_MAX} ||
        !entry.HoldsPage(static_cast<uint32_t>(record)))
        return false;
    // Read before the file is replaced, so that a failed read leaves the shown file whole.
    std::string text;
    if (!m_index.ReadText(static_cast<uint32_t>(record), text)) {
        ReportUnreadablePage();
        return false;
    }
    if (!m_files.WriteFile(kPageFileName, text)) {
        ReportUnwritablePage();
        return false;
    }
    Navigate(PageFilePath(), {});
    m_shownPage = static_cast<uint32_t>(record);
    return true;
}

bool CPageDisplay::ShowResult(uint32_t page, const std::u16string& query, int target, bool useVariants, int at)
{
    // A closed index set renders nothing, and neither does a page record the text store cannot
    // read (one past the end of a list file cut short, or a text outside the content file): an
    // empty page would pass for a page without hits.
    uint32_t length = 0;
    if (!m_index.IsOpen())
        return false;
    if (!m_index.GetTextLength(page, length)) {
        ReportUnreadablePage();
        return false;
    }
    const std::u16string name = m_firstResultFileNext ? kFirstResultFileName : kSecondResultFileName;
    std::string html;
    std::vector<HitPositionTag> hits;
    try {
        const int anchors = m_index.RenderResultPage(page, html, query, target, useVariants);
        hits = HitsOf(page, query, target, useVariants, anchors);
    } catch (const std::exception&) {
        // A failure while rendering ends the display silently; the view keeps its page.
        return false;
    }
    // The hit state changes only together with the file it describes.
    if (!m_files.WriteFile(name, html)) {
        ReportUnwritablePage();
        return false;
    }
    m_hits = std::move(hits);
    m_hitCount = static_cast<int>(m_hits.size());
    m_hitIndex = HitAt(at);
    m_hitFile = m_files.FilePath(name);
    m_hitPage = page;
    m_shownPage = page;
    m_firstResultFileNext = !m_firstResultFileNext;
    NavigateToHit();
    return true;
}

// The hits as the text shows them, top to bottom: the renderer numbers its anchors term by term,
// so that reading order is the order of the hits' places in the text. A page whose hits cannot
// be read back (the query does not pass the engine's check) steps from anchor to anchor.
std::vector<HitPositionTag> CPageDisplay::HitsOf(uint32_t page, const std::u16string& query, int target,
                                                 bool useVariants, int anchors) const
{
    PageHitsTag located;
    std::vector<HitPositionTag> hits;
    if (m_index.LocateHits(page, query, target, useVariants, located)) {
        hits = std::move(located.hits);
        std::stable_sort(hits.begin(), hits.end(),
                         [](const HitPositionTag& a, const HitPositionTag& b) { return a.offset < b.offset; });
        return hits;
    }
    for (int anchor = 0; anchor < anchors; ++anchor)
        hits.push_back(HitPositionTag{0, 0, anchor, 1});
    return hits;
}

// The hit to open at: the first, the last, or the one whose pieces hold the anchor; an anchor
// past every hit's opens the last hit, one between hits the hit before it.
int CPageDisplay::HitAt(int at) const
{
    if (m_hits.empty() || at == kFirstHit)
        return 0;
    if (at == kLastHit)
        return m_hitCount - 1;
    int best = -1;
    for (int i = 0; i < m_hitCount; ++i) {
        const HitPositionTag& hit = m_hits[static_cast<size_t>(i)];
        if (at >= hit.anchor && at < hit.anchor + hit.anchors)
            return i;
        if (hit.anchor <= at && (best < 0 || hit.anchor > m_hits[static_cast<size_t>(best)].anchor))
            best = i;
    }
    return std::max(best, 0);
}

int CPageDisplay::CurrentHitAnchor() const
{
    return m_hitIndex >= 0 && m_hitIndex < m_hitCount ? m_hits[static_cast<size_t>(m_hitIndex)].anchor : 0;
}

void CPageDisplay::DropHits()
{
    m_hits.clear();
    m_hitCount = 0;
    m_hitIndex = 0;
    m_hitPage.reset();
}

void CPageDisplay::PreviousHit()
{
    if (!CanPreviousHit())
        return;
    --m_hitIndex;
    NavigateToHit();
    m_shownPage = m_hitPage;
}

void CPageDisplay::NextHit()
{
    if (!CanNextHit())
        return;
    ++m_hitIndex;
    NavigateToHit();
    m_shownPage = m_hitPage;
}

// The view marks every piece of the current hit; a page without hits opens at its top (the
// anchor "0000" it lacks).
void CPageDisplay::NavigateToHit()
{
    if (m_view == nullptr)
        return;
    if (m_hitIndex < 0 || m_hitIndex >= m_hitCount) {
        m_view->Navigate(m_hitFile, AnchorName(0));
        return;
    }
    const HitPositionTag& hit = m_hits[static_cast<size_t>(m_hitIndex)];
    m_view->NavigateToHit(m_hitFile, AnchorName(hit.anchor), hit.anchors);
}

// A page record that lies outside the content file or claims more than a page can hold: the
// collection is damaged there, which the user is told in the words used for data that does not
// open.
void CPageDisplay::ReportUnreadablePage() const
{
    if (m_messages != nullptr)
        m_messages->ShowMessage(kOpenFailedMessage);
}

// The view keeps the page it shows; the user is told why the new one does not come.
void CPageDisplay::ReportUnwritablePage() const
{
    if (m_messages != nullptr)
        m_messages->ShowMessage(kPageFileUnwritableMessage);
}

void CPageDisplay::Navigate(const std::u16string& path, const std::u16string& anchor)
{
    if (m_view != nullptr)
        m_view->Navigate(path, anchor);
}

}  // namespace varo
