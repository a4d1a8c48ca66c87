#include "tools/varo-build/sourceformat.h"

#include "tools/varo-build/kanripotree.h"
#include "tools/varo-build/plaintexttree.h"

namespace varo::build {

namespace fs = std::filesystem;

namespace {

// Whether a page file lies at category/title/volume/ below the folder, levels down.
bool HoldsPageFiles(const fs::path& folder, int levels)
{
    std::vector<SourceEntry> entries;
    if (!ListSourceFolder(folder, entries).empty())
        return false;
    for (const SourceEntry& entry : entries) {
        uint64_t label = 0;
        bool isHtml = false;
        if (levels == 0 && !entry.isFolder && ParsePageFileName(entry.name, label, isHtml))
            return true;
        if (levels > 0 && entry.isFolder && HoldsPageFiles(entry.path, levels - 1))
            return true;
    }
    return false;
}

}  // namespace

std::optional<SourceFormat> ParseSourceFormat(std::string_view name)
{
    for (SourceFormat format : {SourceFormat::Folders, SourceFormat::Kanripo, SourceFormat::PlainText})
        if (name == SourceFormatName(format))
            return format;
    return std::nullopt;
}

std::string_view SourceFormatName(SourceFormat format)
{
    switch (format) {
    case SourceFormat::Kanripo: return "kanripo";
    case SourceFormat::PlainText: return "text";
    case SourceFormat::Folders: break;
    }
    return "folders";
}

std::string_view SourceFormatDescription(SourceFormat format)
{
    switch (format) {
    case SourceFormat::Kanripo: return "Kanripo texts (a folder a title, a file a juan)";
    case SourceFormat::PlainText: return "plain-text files (a file a title)";
    case SourceFormat::Folders: break;
    }
    return "folders (category/title/volume/NNNN.txt)";
}

SourceFormat DetectSourceFormat(const fs::path& root)
{
    if (HoldsKanripoTexts(root))
        return SourceFormat::Kanripo;
    if (HoldsPageFiles(root, 3))
        return SourceFormat::Folders;
    if (HoldsTextFiles(root))
        return SourceFormat::PlainText;
    return SourceFormat::Folders;
}

std::string ReadSourceOfFormat(const fs::path& root, SourceFormat format, size_t pageSize, SourceTree& tree,
                               std::vector<std::string>& warnings, const FileProgress& progress)
{
    switch (format) {
    case SourceFormat::Kanripo: return ReadKanripoTree(root, tree, warnings, progress);
    case SourceFormat::PlainText: return ReadPlainTextTree(root, pageSize, tree, warnings, progress);
    case SourceFormat::Folders: break;
    }
    return ReadSourceTree(root, tree, warnings);
}

}  // namespace varo::build
