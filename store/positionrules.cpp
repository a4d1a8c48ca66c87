/*
 * Writes and reads the small text file that records how a text set counts positions.
 * FormatPositionRules emits the format line and two "key value" lines, ParsePositionRules reads
 * such text back line by line, and ReadPositionRules loads the file from the set's folder.
 * ParsePositionRules gathers the values aside and copies them out only on success, so a caller
 * gets either every value read or the default rules, never a mix of the two.
 */
#include "store/positionrules.h"

#include "platform/nativepath.h"
#include "platform/readonlyfile.h"

#include <charconv>

namespace varo {

namespace {

constexpr std::string_view kFormatLine = "varo-positions 1";
constexpr std::string_view kWallsKey = "walls";
constexpr std::string_view kPunctuationKey = "punctuation";
constexpr std::string_view kIndexed = "indexed";
constexpr std::string_view kUnindexed = "unindexed";
// The file holds a line or two; anything longer is not one of ours.
constexpr uint64_t kMaxFileBytes = 4096;

// Succeeds only when from_chars takes the whole text: an empty value, "12x", a sign or a number
// beyond uint32_t's range all fail.
bool ParseNumber(std::string_view text, uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::u16string PositionRulesFileName(std::u16string_view setName)
{
    return std::u16string(setName) + u"-positions.txt";
}

std::string FormatPositionRules(const PositionRulesTag& rules)
{
    return std::string(kFormatLine) + "\n" + std::string(kWallsKey) + " " + std::to_string(rules.wallGap) + "\n" +
           std::string(kPunctuationKey) + " " + std::string(rules.punctuationIndexed ? kIndexed : kUnindexed) + "\n";
}

bool ParsePositionRules(std::string_view text, PositionRulesTag& rules)
{
    rules = PositionRulesTag{};
    PositionRulesTag read;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Strips a trailing carriage return so that a file with CRLF line ends still matches the
        // format line and the keys.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            if (line != kFormatLine)
                return false;
            first = false;
            continue;
        }
        // Lines without a blank, empty ones included, are passed over like unknown keys.
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, blank);
        const std::string_view value = line.substr(blank + 1);
        // "walls 70000" fails here, being above kMaxWallGap, and the whole file is refused. When a
        // key repeats, its last value wins.
        if (key == kWallsKey && (!ParseNumber(value, read.wallGap) || read.wallGap > kMaxWallGap))
            return false;
        if (key == kPunctuationKey) {
            if (value != kIndexed && value != kUnindexed)
                return false;
            read.punctuationIndexed = value == kIndexed;
        }
    }
    // Empty text never reaches the format line and is refused.
    if (first)
        return false;
    rules = read;
    return true;
}

PositionRulesTag ReadPositionRules(const std::u16string& folder, std::u16string_view setName)
{
    PositionRulesTag rules;
    ReadOnlyFile file;
    // The size cap is checked before the buffer is allocated. A missing or oversized file leaves
    // the default rules.
    if (!file.Open(JoinPath(folder, PositionRulesFileName(setName))) || file.Size() > kMaxFileBytes)
        return rules;
    std::string text(static_cast<size_t>(file.Size()), '\0');
    // A failed read leaves the default rules, and so does text that does not parse, since
    // ParsePositionRules resets rules first.
    if (file.ReadAt(0, text.data(), text.size()))
        ParsePositionRules(text, rules);
    return rules;
}

}  // namespace varo
