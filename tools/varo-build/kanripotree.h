#pragma once
// A folder of Kanripo text repositories read into the builder's source tree. A repository is a
// folder holding the juan files of one text, ID_NNN.txt (KR1h0004_001.txt), as `git clone` of a
// Kanripo text leaves it; the folder may be the source folder itself or lie up to three levels
// below it. Each text is a title, each juan file a volume (named by its first heading, else
// 卷N), each page of the printed edition a page, labelled by its number in the juan. A title
// goes into the category of its section of the corpus, which its ID names: KR1 經部, KR2 史部,
// KR3 子部, KR4 集部, KR5 道部, KR6 佛部, any other ID 其他. A text found more than once (its
// editions checked out into several folders) names its edition: 論語（CHANT）.

#include "tools/varo-build/sourcetree.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varo::build {

/// Whether a file name is that of a juan file: an ID of letters and digits that starts with a
/// letter, '_', the juan's number, ".txt".
///   "KR1h0004_001.txt" => true, id "KR1h0004", juan 1;  "Readme.org", "a_b_1.txt" => false
bool ParseJuanFileName(std::string_view name, std::string& id, uint64_t& juan);

/// The category of a Kanripo ID: "KR1h0004" => "經部"; "ZZ0001" => "其他".
std::string KanripoSection(std::string_view id);

/// Whether the folder, or a folder up to three levels below it, holds a juan file whose text
/// starts with an org-mode header: '#' lines, with a keyword line (#+TITLE: …) among them.
bool HoldsKanripoTexts(const std::filesystem::path& root);

/// Reads every juan file below root once, to learn its pages; progress, when given, hears of
/// each. Returns an empty string, or a message naming the folder or file (and line) refused:
/// what ReadSourceFile refuses, a page break not closed on its line, a folder name that is not
/// text or a link that leads outside root, a source folder without Kanripo texts.
std::string ReadKanripoTree(const std::filesystem::path& root, SourceTree& tree, std::vector<std::string>& warnings,
                            const FileProgress& progress = {});

}  // namespace varo::build
