/*
 * Cuts text into lines at LF, CR LF or a lone CR, trims blanks and tabs, and finds the line of a
 * byte; LineNumberAt counts by calling NextLine from the start.
 */
#include "tools/varo-build/textlines.h"

#include <algorithm>

namespace varo::build {

std::string_view NextLine(std::string_view text, size_t& start)
{
    const size_t begin = start;
    const size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    // After a last line without a line end, start becomes text.size() + 1, which ends a caller's
    // loop on start < text.size().
    start = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
        ++start;
    return text.substr(begin, end - begin);
}

size_t LineNumberAt(std::string_view text, size_t offset)
{
    size_t line = 1;
    for (size_t start = 0; start < text.size() && start <= offset; ++line) {
        NextLine(text, start);
        if (start > offset)
            return line;
    }
    return line;
}

std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace varo::build
