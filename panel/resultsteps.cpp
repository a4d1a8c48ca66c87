// The hit commands across result pages: past the last hit of a result page F3 offers the next
// result page, and a second F3 shows it at its first hit; Alt+F3 goes back the same way to the
// previous result page's last hit. The result page and its row in the list always agree.

#include "panel/leftformmodel.h"

#include "panel/paneltext.h"

namespace varo {

namespace {

// The offer's text with the neighbouring page named in place of its %s.
std::u16string WithPlace(std::u16string_view text, const std::u16string& place)
{
    std::u16string filled(text);
    if (const size_t mark = filled.find(u"%s"); mark != std::u16string::npos)
        filled.replace(mark, 2, place);
    return filled;
}

}  // namespace

// The result page last shown, found among the listed results; its neighbour in list order.
std::optional<size_t> CLeftFormModel::NeighbourResult(bool next) const
{
    if (!m_pageDisplay.m_hitPage)
        return std::nullopt;
    const std::vector<SearchNodeTag>& results = m_resultList.m_results;
    for (size_t i = 0; i < results.size(); ++i) {
        if (results[i].pageNumber != *m_pageDisplay.m_hitPage)
            continue;
        if (next)
            return i + 1 < results.size() ? std::optional<size_t>(i + 1) : std::nullopt;
        return i > 0 ? std::optional<size_t>(i - 1) : std::nullopt;
    }
    return std::nullopt;
}

bool CLeftFormModel::CanGoOnToResult(bool next) const
{
    return NeighbourResult(next).has_value();
}

std::u16string CLeftFormModel::StepThroughHits(bool next)
{
    if (next ? CanNextHit() : CanPreviousHit()) {
        next ? NextHit() : PreviousHit();
        return {};
    }
    const std::optional<size_t> neighbour = NeighbourResult(next);
    if (!neighbour)
        return NoFurtherHitText(next);
    const int direction = next ? 1 : -1;
    if (m_offeredStep != direction) {
        m_offeredStep = direction;
        return OfferText(next, m_resultList.m_results[*neighbour]);
    }
    const int row = m_resultList.ShowResultAt(*neighbour);
    if (m_ports.panelView != nullptr)
        m_ports.panelView->SelectRow(row);
    ShowResultRow(row, next ? CPageDisplay::kFirstHit : CPageDisplay::kLastHit);
    return {};
}

std::u16string CLeftFormModel::OfferText(bool next, const SearchNodeTag& result) const
{
    std::u16string place;
    for (const std::u16string* name : {&result.titleName, &result.volumeName}) {
        if (!name->empty())
            place += *name + u"\u3000";
    }
    place += u"第 " + DecimalText(result.pageLabel) + u" 頁";
    std::u16string text = m_pageDisplay.m_hitCount == 0 ? kNoHitsOnPageText
                          : next                        ? kLastHitOnPageText
                                                        : kFirstHitOnPageText;
    return text + WithPlace(next ? kGoOnToNextResultText : kGoBackToPreviousResultText, place);
}

// After a refused query nothing listed answers a search: a result page shown goes back to the
// page as stored, without highlights, and the hit commands have no hits left to step through.
void CLeftFormModel::DropResultPage()
{
    m_pageDisplay.DropHits();
    if (!m_showingResult)
        return;
    if (m_curRecord != 0 && m_pageDisplay.ShowPage(m_curRecord, false, m_curPage)) {
        ShowPageIndicator();
        NoteShownPlace();
    }
    m_showingResult = false;
}

}  // namespace varo
