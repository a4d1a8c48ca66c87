#include "panel/pagefind.h"

#include "text/punctuation.h"

#include <algorithm>
#include <iterator>

namespace varo {

std::vector<std::u16string> CPageFind::Plain(const std::u16string& what)
{
    std::vector<std::u16string> alternatives;
    for (char16_t unit : what)
        alternatives.emplace_back(1, unit);
    return alternatives;
}

namespace {

bool IsPunctuationUnit(char16_t unit)
{
    return IsPunctuation(unit);
}

// Whether every character that may stand at a position of what to find is punctuation.
bool OnlyPunctuation(const std::u16string& alternatives)
{
    return std::all_of(alternatives.begin(), alternatives.end(), IsPunctuationUnit);
}

// The end of a match at position, or npos. Punctuation of the text between two characters of
// what to find is passed over, so that a line found without punctuation, or with other
// punctuation, matches the text as it is punctuated.
std::size_t MatchEnd(const std::u16string& text, std::size_t position, const std::vector<std::u16string>& alternatives,
                     bool passPunctuation)
{
    for (std::size_t i = 0; i < alternatives.size(); ++i, ++position) {
        if (i > 0 && passPunctuation)
            while (position < text.size() && IsPunctuationUnit(text[position]) &&
                   alternatives[i].find(text[position]) == std::u16string::npos)
                ++position;
        if (position >= text.size() || alternatives[i].find(text[position]) == std::u16string::npos)
            return std::u16string::npos;
    }
    return position;
}

}  // namespace

void CPageFind::Find(const std::u16string& text, const std::vector<std::u16string>& wanted, std::size_t from)
{
    Clear();
    // Punctuation is the editor's: what to find matches whatever punctuation the text has
    // between its characters, or none. Only what is all punctuation is found as it is.
    std::vector<std::u16string> alternatives;
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(alternatives),
                 [](const std::u16string& forms) { return !OnlyPunctuation(forms); });
    const bool passPunctuation = !alternatives.empty();
    if (alternatives.empty())
        alternatives = wanted;
    const std::size_t length = alternatives.size();
    if (length == 0 || length > text.size())
        return;
    std::size_t position = 0;
    while (position + length <= text.size() && m_matches.size() < kMaxMatches) {
        const std::size_t end = MatchEnd(text, position, alternatives, passPunctuation);
        if (end != std::u16string::npos) {
            m_matches.push_back({position, end - position});
            position = end;
        } else {
            ++position;
        }
    }
    if (m_matches.empty())
        return;
    const auto first = std::find_if(m_matches.begin(), m_matches.end(),
                                    [from](const PageMatchTag& match) { return match.position >= from; });
    m_current = first == m_matches.end() ? 0 : static_cast<long>(first - m_matches.begin());
}

void CPageFind::Clear()
{
    m_matches.clear();
    m_current = -1;
}

bool CPageFind::Next()
{
    if (m_matches.empty())
        return false;
    m_current = (m_current + 1) % static_cast<long>(m_matches.size());
    return true;
}

bool CPageFind::Previous()
{
    if (m_matches.empty())
        return false;
    const long count = static_cast<long>(m_matches.size());
    m_current = (m_current + count - 1) % count;
    return true;
}

std::u16string CPageFind::CountText() const
{
    const auto number = [](std::size_t value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    };
    return number(m_matches.empty() ? 0 : static_cast<std::size_t>(m_current) + 1) + u" / " + number(m_matches.size());
}

}  // namespace varo
