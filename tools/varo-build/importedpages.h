#pragma once
// The pages of a title of a corpus whose pages are cut from its files (Kanripo juan files,
// plain-text title files), read a second time while the collection is written: the tree
// readers (kanripotree.h, plaintexttree.h) read every file once to learn its pages, and only
// these are written, one file at a time.

#include "tools/varo-build/sourcetree.h"

#include <cstdint>
#include <functional>
#include <string>

namespace varo::build {

/// The record name of a page cut from a file: the file's path below the source folder (and the
/// volume's number for a file of several) with backslashes, a backslash, the label in four
/// digits or more, ".txt".
///   "KR1h0004/KR1h0004_001.txt", 3 => "KR1h0004\KR1h0004_001.txt\0003.txt"
std::string ImportedRecordName(const std::string& path, uint64_t label);

/// Takes one stored page; returns an empty string or why the build stops.
using ImportedPageHandler =
    std::function<std::string(const SourceVolume& volume, const SourcePage& page, const std::string& html)>;

/// Hands on the stored page of every page of a title of a Kanripo or plain-text tree, in order:
/// its text wrapped in the page template, with the edition page and notes of a Kanripo page in
/// the margin. Returns an empty string, or a message naming the file: it cannot be read (as
/// ReadSourceFile), or it no longer holds the pages it held when the tree was read.
std::string ReadImportedTitle(const SourceTree& tree, const SourceTitle& title, const ImportedPageHandler& handler);

}  // namespace varo::build
