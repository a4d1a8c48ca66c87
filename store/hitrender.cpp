#include "store/hitrender.h"

#include "store/cellpositions.h"
#include "store/editionpage.h"
#include "store/pagemarkup.h"
#include "store/pagerender.h"
#include "text/codeconverter.h"
#include "text/querysyntax.h"

#include <algorithm>
#include <map>
#include <memory>

namespace varo {

namespace {

constexpr int kTargetFullText = 0;
constexpr int kTargetMainText = 1;
constexpr int kTargetAnnotations = 2;
constexpr int kNoAnchor = -1;

// The index kind a search target searches: full text, main text (kind 2), annotations (kind 1).
int KindOfTarget(int target)
{
    return target == kTargetMainText ? 2 : target == kTargetAnnotations ? 1 : 0;
}

// A character of the cell, where it stands.
struct PlacedChar {
    uint32_t item = 0;
    uint32_t byte = 0;
    uint32_t length = 0;
    uint32_t cellIndex = 0;  // among all characters of the cell
    char32_t codePoint = 0;
};

// The characters at the positions the hits name, found in one walk over the cell.
class PlacedPositions {
public:
    explicit PlacedPositions(std::vector<uint32_t> wanted) : m_wanted(std::move(wanted))
    {
        std::sort(m_wanted.begin(), m_wanted.end());
        m_wanted.erase(std::unique(m_wanted.begin(), m_wanted.end()), m_wanted.end());
        m_placed.resize(m_wanted.size());
        m_found.resize(m_wanted.size(), false);
    }

    // Positions come in ascending order, as the walk counts them.
    void Offer(uint32_t position, const PlacedChar& c)
    {
        while (m_next < m_wanted.size() && m_wanted[m_next] < position)
            ++m_next;
        if (m_next < m_wanted.size() && m_wanted[m_next] == position) {
            m_placed[m_next] = c;
            m_found[m_next] = true;
        }
    }

    const PlacedChar* At(uint32_t position) const
    {
        const auto found = std::lower_bound(m_wanted.begin(), m_wanted.end(), position);
        if (found == m_wanted.end() || *found != position)
            return nullptr;
        const size_t index = static_cast<size_t>(found - m_wanted.begin());
        return m_found[index] ? &m_placed[index] : nullptr;
    }

private:
    std::vector<uint32_t> m_wanted;
    std::vector<PlacedChar> m_placed;
    std::vector<bool> m_found;
    size_t m_next = 0;
};

// One marked piece of a hit, in positions: a literal run of the term's characters, or the
// characters a '?' gap stood for.
struct Piece {
    uint32_t first = 0;
    uint32_t last = 0;
    bool gap = false;
};

// Cuts a hit into its pieces: neighbouring characters of one segment form one literal, the
// characters between two of them that stand further apart are a '?' gap, and nothing marks
// what lies between two segments.
void CutPieces(const TermHitsTag& term, const uint32_t* positions, std::vector<Piece>& pieces)
{
    pieces.clear();
    for (size_t i = 0; i < term.CharCount(); ++i) {
        const bool joins = i > 0 && term.segments[i] == term.segments[i - 1];
        if (joins && positions[i] == positions[i - 1] + 1) {
            pieces.back().last = positions[i];
            continue;
        }
        if (joins && positions[i] > positions[i - 1] + 1)
            pieces.push_back({positions[i - 1] + 1, positions[i] - 1, true});
        pieces.push_back({positions[i], positions[i], false});
    }
}

// The code points of each term of the query and the index of the first in the whole query.
struct QueryTerm {
    std::u32string codePoints;
    size_t first = 0;
};

std::vector<QueryTerm> SplitQuery(std::u16string_view query)
{
    std::vector<QueryTerm> terms;
    ForEachTerm(query, [&](std::u16string_view term) {
        QueryTerm split;
        const std::u16string_view before = query.substr(0, static_cast<size_t>(term.data() - query.data()));
        for (size_t i = 0; i < before.size();) {
            CCodeConverter::DecodeUtf16(before, i);
            ++split.first;
        }
        for (size_t i = 0; i < term.size();)
            split.codePoints += static_cast<char32_t>(CCodeConverter::DecodeUtf16(term, i));
        terms.push_back(std::move(split));
        return true;
    });
    return terms;
}

// Which form of the query a hit spells, and where the variant expansion of the query first
// names that form: the expansion runs through every choice of forms, the query's first code
// point turning slowest, and lists each choice's terms in order. A form's first choice is its
// own choices with the first form everywhere else.
struct FormKey {
    size_t term = 0;
    std::vector<uint32_t> choices;  // per code point of the term, the index of its form

    bool AllFirst() const
    {
        return std::all_of(choices.begin(), choices.end(), [](uint32_t c) { return c == 0; });
    }
};

bool NamedEarlier(const FormKey& a, const FormKey& b)
{
    if (a.term == b.term)
        return a.choices < b.choices;
    // The choices of an earlier term turn slower: a form of it with any other than the first
    // choices comes after every form of a later term; with the first choices everywhere it comes
    // before them.
    const bool aEarlier = a.term < b.term;
    return aEarlier == (aEarlier ? a : b).AllFirst();
}

// The hits of one form of the query, highlighted in one run of anchors.
struct Pass {
    FormKey key;
    std::vector<std::pair<size_t, size_t>> hits;  // (term, hit), in page order
};

// Where markup goes into an item's text: before a character (an opening) or after one (a
// closing), with the anchor an opening carries.
struct Mark {
    uint32_t item = 0;
    uint32_t byte = 0;
    bool closing = false;
    uint32_t pass = 0;
    uint32_t order = 0;  // within the pass, the order the pieces come in
    int anchor = kNoAnchor;
    bool gap = false;
};

// At one place, the closings of the pieces that end there come first, the latest pass's
// innermost, then the openings, the earliest pass's outermost: what highlighting term after
// term, each pass in the page the passes before it left, writes.
bool MarkBefore(const Mark& a, const Mark& b)
{
    if (a.item != b.item)
        return a.item < b.item;
    if (a.byte != b.byte)
        return a.byte < b.byte;
    if (a.closing != b.closing)
        return a.closing;
    if (a.pass != b.pass)
        return a.closing ? a.pass > b.pass : a.pass < b.pass;
    return a.closing ? a.order > b.order : a.order < b.order;
}

void AppendMark(const Mark& mark, std::string& out)
{
    if (mark.closing) {
        out += kHighlightEnd;
    } else if (mark.anchor == kNoAnchor) {
        out += kHighlightStart;
    } else if (mark.gap) {
        out += kHighlightStart;
        out += AnchorTag(mark.anchor);
    } else {
        out += AnchorTag(mark.anchor);
        out += kHighlightStart;
    }
}

// Said at the top of a page that has more hits than one page marks.
std::string TooManyHitsNote(size_t marked)
{
    return "<p><b>この頁にはヒットが多すぎるため、初めの " + std::to_string(marked) +
           " 箇所にだけ色を付けています。用例の一覧にはすべての箇所が出ます。</b></p>";
}

class HitRenderer {
public:
    HitRenderer(const HitRenderInputTag& input, PageHitsTag* hits) : m_input(input), m_hits(hits) {}

    HitRenderTag Render(std::string& output);

private:
    void CutCell();
    bool PlaceHits();
    template <class Items>
    void WalkCell(const Items& items);
    bool CheckAndGroup();
    bool GroupByForm(size_t t, size_t hit, std::map<std::u32string, size_t>& passOfForm);
    void MarkPieces(const std::vector<Piece>& pieces, uint32_t pass, std::vector<Mark>& marks, uint32_t& order);
    void MarkStretches(const PlacedChar& start, const PlacedChar& end, Mark opening, std::vector<Mark>& marks);
    std::string EmitCell(std::vector<Mark>& marks) const;
    const std::vector<char32_t>* AlternativesOf(size_t term, uint32_t codePoint) const;

    const HitRenderInputTag& m_input;
    PageHitsTag* m_hits;
    std::vector<std::unique_ptr<HTMLNode>> m_nodes;
    std::vector<std::unique_ptr<FilterItem>> m_items;
    // Without a document to write, the cell is read in place: its items as views of the page.
    std::vector<render::CellItemView> m_itemViews;
    bool m_inPlace = false;
    std::string_view m_margin;  // the other cell's text, where an edition page may be named
    std::vector<QueryTerm> m_queryTerms;
    std::unique_ptr<PlacedPositions> m_placed;
    std::vector<Pass> m_passes;
    int m_nextAnchor = 0;
};

HitRenderTag HitRenderer::Render(std::string& output)
{
    HitRenderTag result;
    const std::vector<TermHitsTag>& terms = *m_input.terms;
    if (m_input.target != kTargetFullText && m_input.target != kTargetMainText && m_input.target != kTargetAnnotations)
        return result;
    CutCell();
    m_queryTerms = SplitQuery(m_input.query);
    for (const TermHitsTag& term : terms)
        if (term.term >= m_queryTerms.size() || term.segments.size() != term.CharCount() ||
            term.positions.size() != term.HitCount() * term.CharCount())
            return result;
    if (!PlaceHits() || !CheckAndGroup())
        return result;

    std::vector<Mark> marks;
    std::vector<Piece> pieces;
    size_t marked = 0;
    for (uint32_t pass = 0; pass < m_passes.size(); ++pass) {
        uint32_t order = 0;
        for (const auto& [termIndex, hit] : m_passes[pass].hits) {
            if (marked == m_input.maxHits) {
                result.complete = false;
                break;
            }
            ++marked;
            const TermHitsTag& term = terms[termIndex];
            CutPieces(term, term.Hit(hit), pieces);
            if (m_hits != nullptr) {
                const PlacedChar& first = *m_placed->At(pieces.front().first);
                const PlacedChar& last = *m_placed->At(pieces.back().last);
                m_hits->hits.push_back({first.cellIndex, last.cellIndex + 1 - first.cellIndex, result.anchors,
                                        static_cast<int>(pieces.size())});
            }
            result.anchors += static_cast<int>(pieces.size());
            if (m_input.document)
                MarkPieces(pieces, pass, marks, order);
        }
    }
    if (m_input.document) {
        std::string cell = EmitCell(marks);
        if (!result.complete)
            cell.insert(0, TooManyHitsNote(m_input.maxHits));
        m_nodes[m_input.cell % 2 == 0 ? 1 : 2]->SetText(std::move(cell));
        render::AppendDocument(m_nodes, output);
    }
    result.mapped = true;
    return result;
}

// A page to write is cut into nodes and items it can change; a page only read stays where it is.
void HitRenderer::CutCell()
{
    const size_t cellNode = m_input.cell % 2 == 0 ? 1 : 2;
    std::string_view nodes[3];
    m_inPlace = !m_input.document && render::NodeViews(m_input.page, nodes);
    if (m_inPlace) {
        render::SplitFilterItemViews(nodes[cellNode], m_itemViews);
        m_margin = nodes[3 - cellNode];
        return;
    }
    render::ParseNodes(m_input.page, m_nodes);
    render::SplitFilterItems(*m_nodes[cellNode], m_items);
    m_margin = m_nodes[3 - cellNode]->GetText();
}

// Finds the character of every position a hit names, and the cell's text for the hit places.
bool HitRenderer::PlaceHits()
{
    std::vector<uint32_t> wanted;
    for (const TermHitsTag& term : *m_input.terms)
        for (size_t hit = 0; hit < term.HitCount(); ++hit) {
            const uint32_t* positions = term.Hit(hit);
            for (size_t i = 0; i < term.CharCount(); ++i) {
                wanted.push_back(positions[i]);
                // The first and last character a '?' gap stands for.
                if (i > 0 && term.segments[i] == term.segments[i - 1] && positions[i] > positions[i - 1] + 1) {
                    wanted.push_back(positions[i - 1] + 1);
                    wanted.push_back(positions[i] - 1);
                }
                // Within a segment the positions ascend; a hit that says otherwise is no hit
                // of these pages.
                if (i > 0 && term.segments[i] == term.segments[i - 1] && positions[i] <= positions[i - 1])
                    return false;
            }
        }
    m_placed = std::make_unique<PlacedPositions>(std::move(wanted));
    if (m_hits != nullptr) {
        m_hits->cell = m_input.cell % 2 == 0 ? 0 : 1;
        m_hits->editionPage = EditionPageInMargin(m_margin);
    }
    if (m_inPlace)
        WalkCell(m_itemViews);
    else
        WalkCell(m_items);
    return true;
}

template <class Items>
void HitRenderer::WalkCell(const Items& items)
{
    if (m_hits != nullptr) {
        // About a character for every three bytes of CJK text.
        size_t bytes = 0;
        for (const auto& item : items)
            bytes += cellwalk::TextOf(item).size();
        m_hits->text.reserve(bytes / 3 + 16);
        m_hits->annotation.reserve(bytes / 3 + 16);
    }
    CPositionCounter counter(KindOfTarget(m_input.target), m_input.rules);
    uint32_t cellIndex = 0;
    ForEachCellChar(items, m_input.rules, [&](const CellCharTag& c) {
        const uint32_t position = counter.Next(c);
        if (position != kNoPosition)
            m_placed->Offer(position, {c.item, c.byte, c.length, cellIndex, c.codePoint});
        if (m_hits != nullptr) {
            m_hits->text += c.codePoint;
            m_hits->annotation.push_back(c.annotation ? 1 : 0);
        }
        ++cellIndex;
    });
}

const std::vector<char32_t>* HitRenderer::AlternativesOf(size_t term, uint32_t codePoint) const
{
    if (m_input.alternatives == nullptr)
        return nullptr;
    const size_t index = m_queryTerms[term].first + codePoint;
    return index < m_input.alternatives->size() ? &(*m_input.alternatives)[index] : nullptr;
}

// Checks that every character a hit names is one the term may stand for there, and groups the
// hits into passes by the form they spell. Without the variant option a term spells itself:
// each term is one pass, in query order.
bool HitRenderer::CheckAndGroup()
{
    std::map<std::u32string, size_t> passOfForm;
    for (size_t t = 0; t < m_input.terms->size(); ++t) {
        const TermHitsTag& term = (*m_input.terms)[t];
        const std::u32string& typed = m_queryTerms[term.term].codePoints;
        if (m_input.alternatives == nullptr && term.HitCount() > 0)
            m_passes.push_back({{term.term, {}}, {}});
        for (size_t hit = 0; hit < term.HitCount(); ++hit) {
            const uint32_t* positions = term.Hit(hit);
            for (size_t i = 0; i < term.CharCount(); ++i)
                if (term.chars[i] >= typed.size() || m_placed->At(positions[i]) == nullptr)
                    return false;
            // A '?' gap's characters must be there too: no hit runs across a wall.
            for (size_t i = 1; i < term.CharCount(); ++i)
                if (term.segments[i] == term.segments[i - 1] && positions[i] > positions[i - 1] + 1 &&
                    (m_placed->At(positions[i - 1] + 1) == nullptr || m_placed->At(positions[i] - 1) == nullptr))
                    return false;
            if (m_input.alternatives == nullptr) {
                for (size_t i = 0; i < term.CharCount(); ++i)
                    if (m_placed->At(positions[i])->codePoint != typed[term.chars[i]])
                        return false;
                m_passes.back().hits.emplace_back(t, hit);
            } else if (!GroupByForm(t, hit, passOfForm)) {
                return false;
            }
        }
    }
    std::stable_sort(m_passes.begin(), m_passes.end(),
                     [](const Pass& a, const Pass& b) { return NamedEarlier(a.key, b.key); });
    for (Pass& pass : m_passes)
        std::stable_sort(pass.hits.begin(), pass.hits.end(), [&](const auto& a, const auto& b) {
            return (*m_input.terms)[a.first].Hit(a.second)[0] < (*m_input.terms)[b.first].Hit(b.second)[0];
        });
    return true;
}

// Puts a hit into the pass of the form it spells: each of its characters among the forms the
// term's character may take, the other characters of the term in their first form.
bool HitRenderer::GroupByForm(size_t t, size_t hit, std::map<std::u32string, size_t>& passOfForm)
{
    const TermHitsTag& term = (*m_input.terms)[t];
    const std::u32string& typed = m_queryTerms[term.term].codePoints;
    const uint32_t* positions = term.Hit(hit);
    FormKey key{term.term, std::vector<uint32_t>(typed.size(), 0)};
    std::u32string form = typed;
    for (size_t i = 0; i < typed.size(); ++i)
        if (const auto* forms = AlternativesOf(term.term, static_cast<uint32_t>(i)); forms && !forms->empty())
            form[i] = forms->front();
    for (size_t i = 0; i < term.CharCount(); ++i) {
        const char32_t placed = m_placed->At(positions[i])->codePoint;
        const uint32_t source = term.chars[i];
        const std::vector<char32_t>* forms = AlternativesOf(term.term, source);
        if (forms == nullptr)
            return false;
        const auto found = std::find(forms->begin(), forms->end(), placed);
        if (found == forms->end())
            return false;
        key.choices[source] = static_cast<uint32_t>(found - forms->begin());
        form[source] = placed;
    }
    auto [entry, added] = passOfForm.try_emplace(form, m_passes.size());
    if (added)
        m_passes.push_back({key, {}});
    else if (NamedEarlier(key, m_passes[entry->second].key))
        m_passes[entry->second].key = key;
    m_passes[entry->second].hits.emplace_back(t, hit);
    return true;
}

void HitRenderer::MarkPieces(const std::vector<Piece>& pieces, uint32_t pass, std::vector<Mark>& marks, uint32_t& order)
{
    for (const Piece& piece : pieces) {
        Mark opening;
        opening.pass = pass;
        opening.order = order++;
        opening.anchor = m_nextAnchor++;
        opening.gap = piece.gap;
        MarkStretches(*m_placed->At(piece.first), *m_placed->At(piece.last), opening, marks);
    }
}

// Marks the text from the start character to the end character: every stretch of it between
// tags, in the items the target highlights. The first stretch opens with the anchor.
void HitRenderer::MarkStretches(const PlacedChar& start, const PlacedChar& end, Mark opening, std::vector<Mark>& marks)
{
    for (uint32_t item = start.item; item <= end.item; ++item) {
        if (!render::HighlightsItem(m_input.target, *m_items[item]))
            continue;
        const std::string_view text = m_items[item]->GetText();
        const size_t from = item == start.item ? start.byte : 0;
        const size_t to = item == end.item ? size_t{end.byte} + end.length : text.size();
        bool open = false;
        for (size_t i = from; i < to;) {
            if (text[i] == '<') {
                if (open)
                    marks.push_back({item, static_cast<uint32_t>(i), true, opening.pass, opening.order});
                open = false;
                const size_t close = text.find('>', i);
                i = close == std::string_view::npos ? to : close + 1;
                continue;
            }
            if (!open) {
                opening.item = item;
                opening.byte = static_cast<uint32_t>(i);
                marks.push_back(opening);
                opening.anchor = kNoAnchor;
                open = true;
            }
            ++i;
        }
        if (open)
            marks.push_back({item, static_cast<uint32_t>(to), true, opening.pass, opening.order});
    }
}

// The cell's new text: every item with its marks put in, annotations in their font tags again.
std::string HitRenderer::EmitCell(std::vector<Mark>& marks) const
{
    std::stable_sort(marks.begin(), marks.end(), MarkBefore);
    std::string cell;
    size_t total = 0;
    for (const auto& item : m_items)
        total += item->GetText().size() + kAnnotationStart.size() + kAnnotationEnd.size();
    cell.reserve(total + marks.size() * (kHighlightStart.size() + AnchorTag(0).size()));
    size_t next = 0;
    for (uint32_t item = 0; item < m_items.size(); ++item) {
        const std::string_view text = m_items[item]->GetText();
        const bool annotation = m_items[item]->GetKind() == FilterItem::kAnnotation;
        if (annotation)
            cell += kAnnotationStart;
        size_t copied = 0;
        for (; next < marks.size() && marks[next].item == item; ++next) {
            cell.append(text, copied, marks[next].byte - copied);
            copied = marks[next].byte;
            AppendMark(marks[next], cell);
        }
        cell.append(text, copied);
        if (annotation)
            cell += kAnnotationEnd;
    }
    return cell;
}

}  // namespace

HitRenderTag RenderHits(const HitRenderInputTag& input, std::string& output, PageHitsTag* hits)
{
    output.clear();
    if (hits != nullptr)
        hits->Clear();
    if (input.terms == nullptr)
        return {};
    HitRenderer renderer(input, hits);
    std::string document;
    const HitRenderTag result = renderer.Render(document);
    if (!result.mapped) {
        if (hits != nullptr)
            hits->Clear();
        return result;
    }
    output = std::move(document);
    return result;
}

}  // namespace varo
