#pragma once
// Writes the pair files of a collection that has none, or refreshes them: from its index files
// alone, beside them, all or nothing. A collection written by another program can then answer
// rare and absent phrases as fast as one varo-build wrote; nothing else of it is touched.

#include "tools/varo-build/collection.h"

#include <filesystem>
#include <string>

namespace varo::build {

/// Writes the pair files (neighbours and characters one apart) of every index kind the
/// collection in data holds into a staging folder beside it, then moves them into data at once.
/// Refuses a folder without the full-text index files (Index-idx.h, Index-idx.m); a kind whose
/// files are missing is left out with a warning. Returns an empty string on success, otherwise
/// a message; data is then as it was.
std::string RefreshPairFiles(const std::filesystem::path& data, IBuildProgress* progress, BuildSummary& summary);

}  // namespace varo::build
