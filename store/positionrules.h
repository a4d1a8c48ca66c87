#pragma once
// How the indexes of a text set count positions, as the builder that wrote them says in a small
// file beside them ("Index-positions.txt"). An index written elsewhere has no such file: every
// character of the indexed text takes the next position. varo-build also leaves a wall of
// unused positions around each heading and each paragraph that is wholly annotation, so that no
// term matches from one poem into the next, and may leave punctuation out of the positions, so
// that a line quoted with other punctuation or none is found; the search and the page
// highlighter both need to know, the one to keep a '*' from reaching across a wall and to leave
// a query's punctuation out, the other to find a hit's characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace varo {

/// The file's name for the text set name: "Index" => "Index-positions.txt".
std::u16string PositionRulesFileName(std::u16string_view setName);

struct PositionRulesTag {
    /// Unused positions between the characters on either side of a wall; 0 when there are no
    /// walls (every index written elsewhere).
    uint32_t wallGap = 0;
    /// Whether punctuation (text/punctuation.h) takes positions, as in every index written
    /// elsewhere; where it does not, a query's punctuation is left out as well.
    bool punctuationIndexed = true;

    bool operator==(const PositionRulesTag&) const = default;
};

/// The widest wall a file may declare: a page holds at most 4,194,304 positions.
inline constexpr uint32_t kMaxWallGap = 65536;
/// The wall varo-build leaves: a '*' reaches 300 characters, and a term of several '*' around
/// wildcard-only segments (A*?*B: 602) still stays below it.
inline constexpr uint32_t kBuilderWallGap = 1000;

/// The file's text for rules: "varo-positions 1\nwalls 1000\npunctuation unindexed\n".
std::string FormatPositionRules(const PositionRulesTag& rules);

/// Reads the text of the file. Lines are "key value"; unknown keys are passed over, so that a
/// later builder may add some. False (rules as without the file) for text that does not start
/// with the format line or that holds a known key with a value out of range.
bool ParsePositionRules(std::string_view text, PositionRulesTag& rules);

/// Reads folder/<setName>-positions.txt. Without the file, or with one that is not a regular
/// file of at most a few kilobytes that parses, the rules are those of an index written
/// elsewhere (no walls).
PositionRulesTag ReadPositionRules(const std::u16string& folder, std::u16string_view setName);

}  // namespace varo
