#include "tools/varo-build/importedpages.h"

#include "tools/varo-build/kanripojuan.h"
#include "tools/varo-build/pagefile.h"
#include "tools/varo-build/pagetext.h"
#include "tools/varo-build/plaintitle.h"
#include "tools/varo-build/validtext.h"

#include <cstdio>

namespace varo::build {

namespace {

std::string Changed(const std::string& file)
{
    return "the file " + Printable(file) +
           " no longer holds the pages it held when the source folder was read (changed during the build?); build "
           "again";
}

std::string ReadKanripoTitle(const SourceTree& tree, const SourceTitle& title, const ImportedPageHandler& handler)
{
    for (const SourceVolume& volume : title.volumes) {
        const std::string shown = title.folderName + "/" + volume.folderName;
        std::string text;
        if (std::string error = ReadSourceFile(tree, volume.file, Printable(shown), text); !error.empty())
            return error;
        KanripoJuan juan;
        if (!ParseKanripoJuan(text, juan).empty() || juan.pages.size() != volume.pages.size())
            return Changed(shown);
        for (size_t i = 0; i < juan.pages.size(); ++i) {
            KanripoPage& page = juan.pages[i];
            const SourcePage& source = volume.pages[i];
            PageFrame frame{title.name + " " + volume.name, volume.name, source.label, std::move(page.editionPage),
                            std::move(page.notes)};
            if (std::string error = handler(volume, source, WrapPlainText(page.text, frame)); !error.empty())
                return error;
        }
    }
    return {};
}

std::string ReadPlainTextTitle(const SourceTree& tree, const SourceTitle& title, const ImportedPageHandler& handler)
{
    std::string text;
    if (std::string error = ReadSourceFile(tree, title.file, Printable(title.folderName), text); !error.empty())
        return error;
    const std::vector<PlainTextVolume> volumes = SplitPlainTextTitle(text, tree.pageSize, title.name);
    if (volumes.size() != title.volumes.size())
        return Changed(title.folderName);
    for (size_t v = 0; v < volumes.size(); ++v) {
        const SourceVolume& volume = title.volumes[v];
        if (volumes[v].pages.size() != volume.pages.size())
            return Changed(title.folderName);
        for (size_t i = 0; i < volume.pages.size(); ++i) {
            const std::string html = WrapPlainText(
                volumes[v].pages[i], {title.name + " " + volume.name, volume.name, volume.pages[i].label});
            if (std::string error = handler(volume, volume.pages[i], html); !error.empty())
                return error;
        }
    }
    return {};
}

}  // namespace

std::string ImportedRecordName(const std::string& path, uint64_t label)
{
    std::string name = path;
    for (char& c : name)
        if (c == '/')
            c = '\\';
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(label));
    return name + "\\" + digits + ".txt";
}

std::string ReadImportedTitle(const SourceTree& tree, const SourceTitle& title, const ImportedPageHandler& handler)
{
    switch (tree.format) {
    case SourceFormat::Kanripo: return ReadKanripoTitle(tree, title, handler);
    case SourceFormat::PlainText: return ReadPlainTextTitle(tree, title, handler);
    case SourceFormat::Folders: break;
    }
    return "the title " + title.name + " has no pages cut from a file";
}

}  // namespace varo::build
