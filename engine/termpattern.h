#pragma once
// A term in the form the search walks: its characters with an index slot, where each stands in
// the term, and the '*' segments they fall into, with how far apart the segments may stand.

#include "engine/index.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace varo {

/// A character of a term's normal form and the index of the code point of the term it came from.
struct NormalChar {
    uint32_t c = 0;
    uint32_t source = 0;
};

/// Leading '*' dropped, runs of '*' made one, a closing '*' added, and every character without a
/// slot of its own removed; with dropPunctuation punctuation too (text/punctuation.h), but for
/// the wildcard '？'.
///   u"**中a國" => u"中國*"    u"中*、" => u"中**"    u"*" => u""    u"盡，黃" (drop) => u"盡黃*"
std::vector<NormalChar> NormaliseTerm(std::u16string_view term, bool dropPunctuation = false);

/// The normalised term as the passes use it: one entry per indexed character in term order and
/// the segments that hold at least one of them.
struct TermPattern {
    struct Char {
        uint32_t slot = 0;
        uint32_t termPosition = 0;
        uint32_t source = 0;  // the code point of the term it stands for

        // Two terms that differ only in what they were typed as search the same.
        bool operator==(const Char& other) const { return slot == other.slot && termPosition == other.termPosition; }
    };
    struct Segment {
        size_t begin = 0;  // first character of the segment
        size_t end = 0;    // one past its last character
        // Widest distance allowed between the adjusted positions of the previous segment's last
        // character and this segment's first one.
        uint64_t maxGap = 0;

        bool operator==(const Segment&) const = default;
    };
    std::vector<Char> chars;
    std::vector<Segment> segments;
    uint32_t total = 0;  // number of term positions

    /// Whether the two patterns find the same hits in every page.
    bool operator==(const TermPattern&) const = default;
};

/// The pattern of a normalised term, its characters looked up in the index (in their variant
/// groups with useVariants). False when the term cannot match: it has no indexed character, one
/// of them occurs nowhere, or its characters stand further apart than the index's walls allow.
bool CollectPattern(const CIndex& index, const std::vector<NormalChar>& normalised, bool useVariants,
                    TermPattern& pattern);

/// The pattern of a term as the index searches it: normalised as the index's rules say (its
/// punctuation left out where the index leaves it out), then collected.
bool PatternOf(const CIndex& index, std::u16string_view term, bool useVariants, TermPattern& pattern);

}  // namespace varo
