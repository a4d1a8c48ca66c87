#include "tools/varo-build/plaintexttree.h"

#include "tools/varo-build/buildlimits.h"
#include "tools/varo-build/importedpages.h"
#include "tools/varo-build/pagefile.h"
#include "tools/varo-build/plaintitle.h"
#include "tools/varo-build/validtext.h"

namespace varo::build {

namespace fs = std::filesystem;

namespace {

// How deep below the source folder a title file may lie.
constexpr int kMaxDepth = 4;
// The category of files directly in a source folder without a name of its own ("/").
constexpr std::string_view kUnnamedCategory = "其他";

bool IsTextFileName(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".txt";
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// A title file found: where it is, and the category it goes into.
struct TitleFile {
    std::string path;   // as the system takes it
    std::string shown;  // below the source folder, with '/'
    std::string name;   // the file's name
    size_t category = 0;
};

// The title files of a folder and of the folders below it; each folder with files is a
// category, named by the names of the folders down to it.
std::string FindTitleFiles(const fs::path& folder, const std::string& shown, const std::string& categoryName, int depth,
                           const fs::path& root, std::vector<TitleFile>& files, std::vector<std::string>& categories,
                           std::vector<std::string>& warnings)
{
    std::vector<SourceEntry> entries;
    if (std::string error = ListSourceFolder(folder, entries); !error.empty())
        return error;
    bool hasFiles = false;
    for (const SourceEntry& entry : entries) {
        const std::string path = Joined(shown, entry.name);
        if (entry.isFolder)
            continue;
        if (!IsTextFileName(entry.name)) {
            warnings.push_back("ignored " + Printable(path) + ": not a text file (.txt)");
            continue;
        }
        if (depth == 0 && entry.name == "yitizi.txt")
            continue;  // the variant table of the corpus
        if (std::string error = CheckSourceEntry(entry, path, root); !error.empty())
            return error;
        if (!hasFiles)
            categories.push_back(categoryName);
        hasFiles = true;
        files.push_back({entry.path.native(), path, entry.name, categories.size() - 1});
    }
    for (const SourceEntry& entry : entries) {
        if (!entry.isFolder)
            continue;
        const std::string path = Joined(shown, entry.name);
        if (depth >= kMaxDepth) {
            warnings.push_back("ignored the folder " + Printable(path) + ": title files lie at most " +
                               std::to_string(kMaxDepth) + " folders deep");
            continue;
        }
        if (std::string error = CheckSourceEntry(entry, path, root); !error.empty())
            return error;
        const std::string name = depth == 0 ? DisplayName(entry.name) : categoryName + "/" + DisplayName(entry.name);
        if (std::string error = FindTitleFiles(entry.path, path, name, depth + 1, root, files, categories, warnings);
            !error.empty())
            return error;
    }
    return {};
}

std::string ReadTitleFile(const SourceTree& tree, const TitleFile& file, SourceTitle& title,
                          std::vector<std::string>& warnings)
{
    std::string text;
    if (std::string error = ReadSourceFile(tree, file.path, Printable(file.shown), text); !error.empty())
        return error;
    title.folderName = file.shown;
    title.file = file.path;
    title.name =
        FitCatalogueName(DisplayName(file.name.substr(0, file.name.size() - 4)), Printable(file.shown), warnings);
    const std::vector<PlainTextVolume> volumes = SplitPlainTextTitle(text, tree.pageSize, title.name);
    for (size_t index = 0; index < volumes.size(); ++index) {
        SourceVolume volume;
        volume.folderName = std::to_string(index + 1);
        volume.name = FitCatalogueName(volumes[index].name, "a volume of " + Printable(file.shown), warnings);
        const std::string path = file.shown + "/" + volume.folderName;
        for (uint64_t label = 1; label <= volumes[index].pages.size(); ++label)
            volume.pages.push_back({"", ImportedRecordName(path, label), label, false, 0});
        title.volumes.push_back(std::move(volume));
    }
    return {};
}

}  // namespace

bool HoldsTextFiles(const fs::path& root)
{
    std::vector<SourceEntry> entries;
    if (!ListSourceFolder(root, entries).empty())
        return false;
    for (const SourceEntry& entry : entries)
        if (!entry.isFolder && IsTextFileName(entry.name) && entry.name != "yitizi.txt")
            return true;
    for (const SourceEntry& entry : entries) {
        std::vector<SourceEntry> inner;
        if (entry.isFolder && ListSourceFolder(entry.path, inner).empty())
            for (const SourceEntry& file : inner)
                if (!file.isFolder && IsTextFileName(file.name))
                    return true;
    }
    return false;
}

std::string ReadPlainTextTree(const fs::path& root, size_t pageSize, SourceTree& tree,
                              std::vector<std::string>& warnings, const FileProgress& progress)
{
    tree = {};
    tree.format = SourceFormat::PlainText;
    tree.pageSize = pageSize;
    if (std::string failure = OpenSourceFolder(root, tree); !failure.empty())
        return failure;
    const std::string rootName = DisplayName(tree.root.filename().string());
    std::vector<TitleFile> files;
    std::vector<std::string> categoryNames;
    if (std::string failure = FindTitleFiles(root, "", rootName.empty() ? std::string(kUnnamedCategory) : rootName, 0,
                                             tree.root, files, categoryNames, warnings);
        !failure.empty())
        return failure;
    std::vector<SourceCategory> categories(categoryNames.size());
    for (size_t i = 0; i < categories.size(); ++i) {
        categories[i].folderName = categoryNames[i];
        categories[i].name = FitCatalogueName(categoryNames[i], "the folder " + Printable(categoryNames[i]), warnings);
    }
    for (size_t i = 0; i < files.size(); ++i) {
        SourceTitle title;
        if (std::string failure = ReadTitleFile(tree, files[i], title, warnings); !failure.empty())
            return failure;
        if (progress)
            progress(i + 1, files.size());
        if (title.volumes.empty())
            warnings.push_back("left out the title " + Printable(files[i].shown) + ": it has no text");
        else
            categories[files[i].category].titles.push_back(std::move(title));
    }
    for (SourceCategory& category : categories)
        if (!category.titles.empty())
            tree.categories.push_back(std::move(category));
    if (tree.categories.empty())
        return "the source folder " + root.string() + " holds no text files (NAME.txt, one title a file)";
    return {};
}

}  // namespace varo::build
