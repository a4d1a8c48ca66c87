// The normal form of a term and its pattern: the characters the search walks and the segments
// between its '*'.
//
// Choices where the index format leaves room:
// - A segment without an indexed character (A*??*B, or 中*、 once 、 is dropped) is not checked
//   on its own. Its wildcards keep their term positions, so they count toward the distance
//   between the neighbouring segments, and each '*' it is closed by widens that gap by another
//   300 characters: A*??*B finds B after A with 2 to 602 characters between. Before the first
//   and after the last indexed character such segments impose nothing.

#include "engine/termpattern.h"

#include "text/codeconverter.h"
#include "text/punctuation.h"
#include "text/querysyntax.h"

#include <algorithm>

namespace varo {

namespace {

constexpr uint64_t kGapPerStar = 300;

// Where the index has walls, no two neighbouring characters of a hit may stand further apart
// than the wall is wide, so that no hit reaches across one: a '*' reaches at most that far
// (through wildcard-only segments too), and a segment whose characters stand further apart than
// that (a thousand '?' in a row) cannot match at all. False for such a segment.
bool KeepWithinWalls(uint32_t wallGap, TermPattern& pattern)
{
    if (wallGap == 0)
        return true;
    for (size_t s = 0; s < pattern.segments.size(); ++s) {
        TermPattern::Segment& segment = pattern.segments[s];
        for (size_t i = segment.begin + 1; i < segment.end; ++i)
            if (pattern.chars[i].termPosition - pattern.chars[i - 1].termPosition > wallGap)
                return false;
        if (s == 0)
            continue;
        // In positions, the next segment's first character stands the adjusted gap plus the
        // term positions between the two characters after the previous one's last.
        const uint32_t between =
            pattern.chars[segment.begin].termPosition - pattern.chars[segment.begin - 1].termPosition;
        if (between > wallGap)
            return false;
        segment.maxGap = std::min<uint64_t>(segment.maxGap, wallGap - between);
    }
    return true;
}

}  // namespace

std::vector<NormalChar> NormaliseTerm(std::u16string_view term, bool dropPunctuation)
{
    std::vector<NormalChar> starred;
    starred.reserve(term.size() + 1);
    uint32_t source = 0;
    for (size_t index = 0; index < term.size(); ++source) {
        const uint32_t c = CCodeConverter::DecodeUtf16(term, index);
        const bool star = c == u'*';
        if (star && (starred.empty() || starred.back().c == u'*'))
            continue;
        starred.push_back({c, source});
    }
    if (starred.empty())
        return {};
    if (starred.back().c != u'*')
        starred.push_back({u'*', source});

    std::vector<NormalChar> normalised;
    normalised.reserve(starred.size());
    for (const NormalChar& c : starred)
        if (c.c == u'*' || IsOneCharWildcard(c.c) ||
            (CIndex::GetCharSlot(c.c) >= 0 && !(dropPunctuation && IsPunctuation(static_cast<char32_t>(c.c)))))
            normalised.push_back(c);
    return normalised;
}

bool CollectPattern(const CIndex& index, const std::vector<NormalChar>& normalised, bool useVariants,
                    TermPattern& pattern)
{
    // A closed index has no tables to look the characters up in.
    if (index.m_firstBlock.size() != SLOT_COUNT || index.m_lastPage.size() != SLOT_COUNT)
        return false;
    uint32_t termPosition = 0;
    uint64_t starsBefore = 0;  // '*' since the last segment that holds a character
    size_t segmentBegin = 0;
    for (const NormalChar& normal : normalised) {
        const uint32_t c = normal.c;
        if (c == u'*') {
            if (pattern.chars.size() > segmentBegin) {
                pattern.segments.push_back({segmentBegin, pattern.chars.size(), starsBefore * kGapPerStar});
                segmentBegin = pattern.chars.size();
                starsBefore = 1;
            } else if (!pattern.segments.empty()) {
                ++starsBefore;
            }
        } else if (IsOneCharWildcard(c)) {
            ++termPosition;
        } else {
            uint32_t slot = static_cast<uint32_t>(CIndex::GetCharSlot(c));
            if (useVariants)
                index.FindVariantSlot(c, slot);
            if (index.m_firstBlock[slot] == kNoBlock)
                return false;
            pattern.chars.push_back({slot, termPosition++, normal.source});
        }
    }
    pattern.total = termPosition;
    return !pattern.chars.empty() && KeepWithinWalls(index.PositionRules().wallGap, pattern);
}

bool PatternOf(const CIndex& index, std::u16string_view term, bool useVariants, TermPattern& pattern)
{
    return CollectPattern(index, NormaliseTerm(term, !index.PositionRules().punctuationIndexed), useVariants, pattern);
}

}  // namespace varo
