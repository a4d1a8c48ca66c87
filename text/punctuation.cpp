/*
 * Tests characters against a table of punctuation ranges and uses that test to split a UTF-16
 * query into its text without punctuation and its distinct punctuation marks. Both query functions
 * decode one code point at a time and copy its own code units, so surrogate pairs stay whole;
 * one-character wildcards are kept as text and never counted as punctuation.
 */
#include "text/punctuation.h"

#include "text/codeconverter.h"
#include "text/querysyntax.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace varo {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range kPunctuation[] = {
#include "text/punctuation.inc"
};

}  // namespace

bool IsPunctuationInTable(char32_t c)
{
    // The table must be sorted by first: upper_bound finds the first range starting after c, so
    // only the range before it can hold c.
    const auto after = std::upper_bound(std::begin(kPunctuation), std::end(kPunctuation), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kPunctuation) && c <= std::prev(after)->last;
}

std::u16string DropPunctuation(std::u16string_view query)
{
    std::u16string kept;
    kept.reserve(query.size());
    for (size_t i = 0; i < query.size();) {
        const size_t start = i;
        const uint32_t c = CCodeConverter::DecodeUtf16(query, i);
        if (!IsPunctuation(static_cast<char32_t>(c)) || IsOneCharWildcard(c))
            kept.append(query.substr(start, i - start));
    }
    return kept;
}

std::u16string PunctuationOf(std::u16string_view query)
{
    std::u16string found;
    for (size_t i = 0; i < query.size();) {
        const size_t start = i;
        const uint32_t c = CCodeConverter::DecodeUtf16(query, i);
        const std::u16string_view unit = query.substr(start, i - start);
        // Searching found keeps each mark once, in first-seen order: u"，。，" gives u"，。".
        if (IsPunctuation(static_cast<char32_t>(c)) && !IsOneCharWildcard(c) &&
            found.find(unit) == std::u16string::npos)
            found.append(unit);
    }
    return found;
}

}  // namespace varo
