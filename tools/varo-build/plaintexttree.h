#pragma once
// A folder of plain-text files read into the builder's source tree: every UTF-8 ".txt" file is a
// title (its name without ".txt" and without an ordering prefix "NN_"), cut into volumes and
// pages as plaintitle.h says. The files directly in the source folder make a category named as
// that folder; each subfolder with files makes a category of its own, a folder below it one
// named by both ("唐/五言"). Names are taken in natural order, as in the folder layout.

#include "tools/varo-build/sourcetree.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace varo::build {

/// Whether the folder, or one of its subfolders, holds a ".txt" file.
bool HoldsTextFiles(const std::filesystem::path& root);

/// Reads every title file below root once, to learn its volumes and pages (of about pageSize
/// characters); progress, when given, hears of each file. Returns an empty string, or a message
/// naming the folder or file refused: what ReadSourceFile refuses, a folder name that is not
/// text, a link that leads outside root, a source folder without text files.
std::string ReadPlainTextTree(const std::filesystem::path& root, size_t pageSize, SourceTree& tree,
                              std::vector<std::string>& warnings, const FileProgress& progress = {});

}  // namespace varo::build
