// Research with the results of a search: searching inside the pages listed, narrowing the list
// to one catalogue entry, the way back to the whole scope, the search history, and showing a
// result page at one chosen hit.

#include "panel/leftformmodel.h"

#include "panel/paneltext.h"
#include "text/querysyntax.h"

#include <algorithm>

namespace varo {

namespace {

constexpr char16_t kRefinedText[] = u"結果内検索";
constexpr char16_t kNarrowedText[] = u"絞り込み：";

}  // namespace

void CLeftFormModel::ShowHit(uint32_t page, int anchor)
{
    KeepTopPosition();
    if (m_pageDisplay.ShowResult(page, m_keyWords, m_target, m_variant != 0, anchor))
        NoteResultShown(page);
}

// Searching inside the results: the hit set's pages are kept only where the list shows them.
// The narrowed list answers both searches together, as the query of both their terms would:
// each page counts the hits it was listed with and those of the terms the new search adds, and
// the page, the concordance and the statistics show and count the terms of both. Before any
// search there is nothing listed to search inside, and the search covers the scope.
std::optional<CLeftFormModel::RefinementTag> CLeftFormModel::PrepareRefinement(const std::u16string& typed)
{
    if (!m_refine || !m_lastSearch)
        return std::nullopt;
    RefinementTag refinement;
    for (const SearchNodeTag& result : m_resultList.m_results)
        refinement.listed.emplace_back(result.pageNumber, result.hitCount);
    std::sort(refinement.listed.begin(), refinement.listed.end());

    std::vector<std::u16string_view> known;
    ForEachTerm(m_keyWords, [&known](std::u16string_view term) {
        known.push_back(term);
        return true;
    });
    std::u16string added;
    size_t typedTerms = 0;
    size_t addedTerms = 0;
    ForEachTerm(typed, [&](std::u16string_view term) {
        ++typedTerms;
        if (std::find(known.begin(), known.end(), term) == known.end()) {
            known.push_back(term);
            added += (added.empty() ? u"" : u" ") + std::u16string(term);
            ++addedTerms;
        }
        return true;
    });
    refinement.combined = m_keyWords;
    for (char16_t unit : added)
        refinement.combined += IsTermSeparator(unit) ? kWideBlank : unit;
    if (!added.empty() && !refinement.combined.empty() && refinement.combined.size() != added.size())
        refinement.combined.insert(m_keyWords.size(), 1, kWideBlank);
    if (addedTerms != typedTerms) {
        // The engine counts a term as often as the query names it: the added terms alone are
        // counted by a search of their own, before the new search fills the hit set.
        refinement.addedHits.emplace();
        if (!added.empty()) {
            m_index.SearchOr(added, true, m_variant != 0);
            const std::vector<uint32_t>& pages = m_index.GetHitPages();
            const std::vector<uint32_t>& counts = m_index.GetHitCounts();
            for (size_t i = 0; i < pages.size(); ++i)
                refinement.addedHits->emplace_back(pages[i], i < counts.size() ? counts[i] : 0);
            std::sort(refinement.addedHits->begin(), refinement.addedHits->end());
        }
    }
    return refinement;
}

void CLeftFormModel::KeepListedPages(const RefinementTag& refinement)
{
    const auto hitsOf = [](const std::vector<std::pair<uint32_t, uint32_t>>& byPage,
                           uint32_t page) -> std::optional<uint32_t> {
        const auto found = std::lower_bound(byPage.begin(), byPage.end(), std::make_pair(page, uint32_t{0}));
        if (found == byPage.end() || found->first != page)
            return std::nullopt;
        return found->second;
    };
    std::vector<uint32_t>& pages = m_resultList.m_scanPages;
    std::vector<uint32_t>& counts = m_resultList.m_scanCounts;
    std::vector<uint32_t> keptCounts;
    size_t kept = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::optional<uint32_t> listedHits = hitsOf(refinement.listed, pages[i]);
        if (!listedHits)
            continue;
        const uint32_t addedHits = refinement.addedHits ? hitsOf(*refinement.addedHits, pages[i]).value_or(0)
                                                        : (i < counts.size() ? counts[i] : 0);
        pages[kept++] = pages[i];
        keptCounts.push_back(*listedHits + addedHits);
    }
    pages.resize(kept);
    counts = std::move(keptCounts);
}

// A search the engine refused changes nothing that the history or the narrowing keep.
void CLeftFormModel::AfterSearch(const std::u16string& typed, bool remember)
{
    m_searchResults = m_resultList.m_results;
    m_narrowSlot = 0;
    if (CIndex::CheckQuery(typed) == 0) {
        m_refined = false;
    } else {
        m_refined = m_refine && m_lastSearch.has_value();
        const SearchHistoryEntryTag entry{typed, m_andOr, m_variant != 0 ? 1 : 0, m_target, m_refined};
        if (remember)
            m_history.Add(entry);
        m_lastSearch = entry;
        if (!m_refined)
            m_baseSearch = entry;
    }
    ShowNarrowing();
}

bool CLeftFormModel::NarrowToEntry(int slot)
{
    if (!m_lastSearch || !m_catalogue.IsSlot(slot))
        return false;
    const ContentsNodeTag* entry =
        CCatalogue::FindNodeForRecord(m_catalogue.m_root.get(), m_catalogue.m_NodeItem[static_cast<size_t>(slot)]);
    if (entry == nullptr)
        return false;
    std::vector<SearchNodeTag> narrowed;
    for (const SearchNodeTag& result : m_searchResults)
        if (entry->HoldsPage(result.pageNumber))
            narrowed.push_back(result);
    const size_t pages = narrowed.size();
    const uint64_t hits = m_resultList.ReplaceResults(std::move(narrowed));
    if (m_ports.panelView != nullptr)
        m_ports.panelView->SetSummary(SummaryText(pages, hits));
    m_narrowSlot = slot;
    ShowNarrowing();
    return true;
}

void CLeftFormModel::ShowWholeScope()
{
    if (!m_baseSearch)
        return;
    const SearchHistoryEntryTag search = *m_baseSearch;
    m_andOr = search.andOr;
    m_variant = search.variant;
    m_refine = false;
    if (const std::vector<const ContentsNodeTag*> scopes = ScopeNodes(); !scopes.empty()) {
        m_pageDisplay.m_hitIndex = 0;
        SearchScopes(search.query, scopes, false);
    }
}

void CLeftFormModel::ShowNarrowing() const
{
    if (m_ports.panelView == nullptr)
        return;
    std::u16string text = m_refined ? kRefinedText : u"";
    if (m_narrowSlot != 0) {
        if (!text.empty())
            text += u"・";
        text += kNarrowedText + m_catalogue.m_NodeItem[static_cast<size_t>(m_narrowSlot)].Name();
    }
    m_ports.panelView->SetNarrowing(text);
}

}  // namespace varo
