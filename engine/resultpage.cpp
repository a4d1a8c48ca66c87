// The result page hand-off: a page rendered with the hits of the last query highlighted, and
// with the variant option every variant form of every term as well. The hits are the search's
// own: the search finds them on the page with their positions and the store marks the
// characters at those positions, so the page shows what the result list counts. Only where the
// positions do not name the characters of the page (an index written by another builder that
// counts positions otherwise) is the page highlighted by searching its text, as the store
// renders it on its own.

#include "engine/index.h"
#include "store/hitrender.h"
#include "store/pagerender.h"
#include "store/variantrender.h"
#include "text/codeconverter.h"

namespace varo {

namespace {

// The index kind a search target searches: 0 full text, 1 main text (kind 2), 2 annotations
// (kind 1).
int KindOfTarget(int target)
{
    return target == 1 ? INDEX_MAIN_TEXT : target == 2 ? INDEX_ANNOTATIONS : INDEX_FULL_TEXT;
}

}  // namespace

QueryAlternatives CIndex::AlternativesOf(std::u16string_view query) const
{
    QueryAlternatives alternatives;
    for (size_t i = 0; i < query.size();) {
        const std::vector<uint32_t> members = GetVariants(CCodeConverter::DecodeUtf16(query, i));
        alternatives.emplace_back(members.begin(), members.end());
    }
    return alternatives;
}

bool CIndex::RenderFromHits(uint32_t page, std::u16string_view query, int target, bool useVariants, std::string* output,
                            PageHitsTag* hits, HitRenderTag& result, const std::vector<TermHitsTag>* found) const
{
    // A concordance reads page after page on each of its threads: the page and its hits reuse
    // the memory of the page before.
    thread_local std::string text;
    thread_local std::vector<TermHitsTag> terms;
    int cell = 0;
    if (KindOfTarget(target) != m_kind || target < 0 || target > 2 || !m_fileList.ReadPageToRender(page, text, cell))
        return false;
    if (found == nullptr && !FindPageHits(page, query, useVariants, terms))
        return false;
    QueryAlternatives alternatives;
    if (useVariants)
        alternatives = AlternativesOf(query);
    HitRenderInputTag input;
    input.page = text;
    input.cell = cell;
    input.target = target;
    input.rules = m_positionRules;
    input.query = query;
    input.terms = found != nullptr ? found : &terms;
    input.alternatives = useVariants ? &alternatives : nullptr;
    // A concordance takes every hit; a page marks at most kMaxMarkedHits.
    input.document = output != nullptr;
    input.maxHits = input.document ? kMaxMarkedHits : SIZE_MAX;
    std::string unused;
    result = RenderHits(input, output != nullptr ? *output : unused, hits);
    return result.mapped;
}

int CIndex::RenderResultPage(uint32_t page, std::string& output, std::u16string_view query, int target,
                             bool useVariants, bool* complete, PageHitsTag* hits) const
{
    if (complete != nullptr)
        *complete = true;
    if (hits != nullptr)
        hits->Clear();
    HitRenderTag fromHits;
    if (IsOpen() && CheckQuery(query) > 0 &&
        RenderFromHits(page, query, target, useVariants, &output, hits, fromHits)) {
        if (complete != nullptr)
            *complete = fromHits.complete;
        return fromHits.anchors;
    }
    if (!useVariants) {
        const int anchors = m_fileList.RenderPage(page, output, query, target, complete);
        if (hits != nullptr)
            LocateHits(page, query, target, useVariants, *hits);
        return anchors;
    }
    std::string text;
    int cell = 0;
    if (!m_fileList.ReadPageToRender(page, text, cell) || query.empty())
        return 0;
    const int anchors = RenderVariantPage(std::move(text), cell, target, AlternativesOf(query), output, complete);
    if (hits != nullptr)
        LocateHits(page, query, target, useVariants, *hits);
    return anchors;
}

bool CIndex::LocateHits(uint32_t page, std::u16string_view query, int target, bool useVariants, PageHitsTag& hits,
                        const std::vector<TermHitsTag>* found) const
{
    hits.Clear();
    if (CheckQuery(query) == 0)
        return false;
    std::string document;
    HitRenderTag fromHits;
    if (IsOpen() && RenderFromHits(page, query, target, useVariants, nullptr, &hits, fromHits, found))
        return true;
    // The page highlighted by searching its text: its hits read back from its anchors.
    std::string text;
    int cell = 0;
    if (!m_fileList.ReadPageToRender(page, text, cell))
        return false;
    std::vector<AnchorPassTag> passes;
    if (useVariants)
        RenderVariantPage(std::move(text), cell, target, AlternativesOf(query), document, nullptr, &passes);
    else
        render::RenderQuery(std::move(text), cell, target, query, document, nullptr, &passes);
    varo::LocateHits(document, cell, passes, hits);
    return true;
}

}  // namespace varo
