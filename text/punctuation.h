#pragma once
// The punctuation that collections built by varo-build leave out of their indexes: an editor's,
// not the author's, so that a line quoted with other punctuation or none is found all the same.
// The characters of Unicode's general category P in the blocks of Chinese and Japanese
// punctuation (CJK symbols and punctuation, full-width, vertical and small forms, general and
// supplemental punctuation, the katakana middle dot) and the middle dot U+00B7, generated from
// Unicode's character database into punctuation.inc (tools/unihan/make-punctuation.js).
//   U'，', U'。', U'、', U'「', U'…', U'—', U'・', U'？' => true;  U'之', U'　', U'々' => false

#include <cstdint>
#include <string>
#include <string_view>

namespace varo {

/// IsPunctuation for the characters outside the quick answer.
bool IsPunctuationInTable(char32_t c);

inline bool IsPunctuation(char32_t c)
{
    // Ideographs, kana and Latin letters fall between the table's ranges: most characters of a
    // text are answered here, without a call.
    if (c < 0x00B7 || (c > 0x30FF && c < 0xFE10))
        return false;
    return IsPunctuationInTable(c);
}

/// The query text with every punctuation character left out, the wildcards '?' and '？' and '*'
/// kept (a '？' is a wildcard in a query, whatever it is in a text).
///   u"白日依山盡，黃河" => u"白日依山盡黃河"   u"明？月" => u"明？月"
std::u16string DropPunctuation(std::u16string_view query);

/// The punctuation characters of a query, each once, in the order they first stand there; the
/// wildcards '?', '？' and '*' are not counted.
///   u"白日依山盡，黃河。" => u"，。"
std::u16string PunctuationOf(std::u16string_view query);

}  // namespace varo
