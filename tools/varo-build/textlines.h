#pragma once
// Lines of a source text, as every reader of the builder cuts them: a line ends at LF, at CR LF
// or at a CR alone, so that texts saved on any system read as lines.

#include <cstddef>
#include <string_view>

namespace varo::build {

/// The line that begins at start, without its line end; start moves past the line end (beyond
/// the text after the last line). Requires start < text.size().
///   "a\r\nb" from 0 => "a", start 3;  "a\rb" from 0 => "a", start 2
std::string_view NextLine(std::string_view text, size_t& start);

/// The number (from 1) of the line that holds the byte at offset.
///   "a\nb\r\nc" at 5 => 3
size_t LineNumberAt(std::string_view text, size_t offset);

/// The text without blanks and tabs at either end (full-width spaces are text and stay).
std::string_view TrimBlanks(std::string_view text);

}  // namespace varo::build
