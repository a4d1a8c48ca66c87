#pragma once
// A plain-text title file (UTF-8, one title a file) cut into the builder's volumes and pages:
//
//   # 卷一              a volume begins (one '#'); its name is also the first page's heading
//   ## 靜夜思            a heading (two '#' or more)
//   床前明月光，         the lines of a paragraph: shown as lines, searched as running text
//   疑是地上霜。
//                       a blank line ends a paragraph
//   子曰{孔子}：         annotations and backslash escapes as in the plain-text page format
//
// Text before the first volume heading is a volume of its own (卷首), or the only volume of a
// file without volume headings, named as the title. Pages are cut at paragraph ends near a page
// size, a heading never last on its page; a paragraph of more than two pages is cut at its line
// ends, and a line of more than two pages after a sentence end near the page size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varo::build {

/// The characters a page holds about, unless the user says otherwise: what the sample uses.
inline constexpr size_t kDefaultPageSize = 400;
inline constexpr size_t kMinPageSize = 10;
inline constexpr size_t kMaxPageSize = 100000;

/// The name of the volume that text before the first volume heading makes.
inline constexpr std::string_view kFrontMatterVolume = "卷首";

struct PlainTextVolume {
    std::string name;
    std::vector<std::string> pages;  // each in the plain-text page format (pagetext.h)
};

/// Cuts a title file's text (well-formed UTF-8) into volumes of pages of about pageSize
/// characters (kMinPageSize to kMaxPageSize). A file of blank lines gives no volume.
///   "# 上\n甲\n乙\n\n# 下\n丙" => 上: {"# 上\n甲\\\n乙"}, 下: {"# 下\n丙"}
std::vector<PlainTextVolume> SplitPlainTextTitle(std::string_view text, size_t pageSize, const std::string& titleName);

}  // namespace varo::build
