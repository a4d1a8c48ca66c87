#pragma once
// Which layout a source folder has, and its reading into the builder's source tree: the folder
// layout (sourcetree.h), Kanripo text repositories (kanripotree.h) or plain-text title files
// (plaintexttree.h).

#include "tools/varo-build/sourcetree.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::build {

/// The format of a command-line name: "folders", "kanripo", "text"; none for any other name.
std::optional<SourceFormat> ParseSourceFormat(std::string_view name);

/// The command-line name of a format, and its description for the summary.
std::string_view SourceFormatName(SourceFormat format);
std::string_view SourceFormatDescription(SourceFormat format);

/// The format of a source folder, tried in this order: Kanripo texts when it (or a folder up to
/// three levels below) holds a juan file of the Kanripo format (HoldsKanripoTexts); the folder
/// layout when a page file lies at category/title/volume/NNNN.txt; plain text when it holds
/// ".txt" files directly or in a subfolder; the folder layout otherwise (whose reader then says
/// what the folder lacks).
SourceFormat DetectSourceFormat(const std::filesystem::path& root);

/// Reads the source folder in the format into tree (tree.format says which); pageSize is the
/// page size of plain-text titles. Returns an empty string or why the folder is refused.
std::string ReadSourceOfFormat(const std::filesystem::path& root, SourceFormat format, size_t pageSize,
                               SourceTree& tree, std::vector<std::string>& warnings, const FileProgress& progress = {});

}  // namespace varo::build
