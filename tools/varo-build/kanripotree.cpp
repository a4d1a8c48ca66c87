#include "tools/varo-build/kanripotree.h"

#include "tools/varo-build/buildlimits.h"
#include "tools/varo-build/importedpages.h"
#include "tools/varo-build/kanripojuan.h"
#include "tools/varo-build/pagefile.h"
#include "tools/varo-build/textlines.h"
#include "tools/varo-build/validtext.h"

#include <algorithm>
#include <map>

namespace varo::build {

namespace fs = std::filesystem;

namespace {

// How deep below the source folder a repository may lie: SOURCE/KR1/KR1h/KR1h0004.
constexpr int kMaxDepth = 3;

constexpr std::pair<std::string_view, std::string_view> kSections[] = {
    {"KR1", "經部"}, {"KR2", "史部"}, {"KR3", "子部"}, {"KR4", "集部"}, {"KR5", "道部"}, {"KR6", "佛部"},
};
constexpr std::string_view kOtherSection = "其他";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A juan file found, with the path the messages name it by.
struct JuanFile {
    uint64_t juan = 0;
    std::string path;   // as the system takes it
    std::string shown;  // below the source folder, with '/'
    std::string name;   // the file's name
};

// The juan files of one text in one folder.
struct FoundText {
    std::string folder;  // below the source folder, with '/'; the source folder's own name for itself
    std::string id;
    std::vector<JuanFile> juans;
};

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// Lists the juan files of the folder and of the folders below it, depth levels down at most.
std::string FindTexts(const fs::path& folder, const std::string& shown, int depth, const fs::path& root,
                      std::vector<FoundText>& texts, std::vector<std::string>& warnings)
{
    std::vector<SourceEntry> entries;
    if (std::string error = ListSourceFolder(folder, entries); !error.empty())
        return error;
    std::map<std::string, size_t> textOfId;
    std::vector<FoundText> here;
    std::vector<const SourceEntry*> folders;
    for (const SourceEntry& entry : entries) {
        const std::string path = Joined(shown, entry.name);
        std::string id;
        uint64_t juan = 0;
        if (entry.isFolder) {
            if (depth < kMaxDepth)
                folders.push_back(&entry);
            continue;
        }
        if (!ParseJuanFileName(entry.name, id, juan)) {
            if (entry.name.size() > 4 && entry.name.ends_with(".txt"))
                warnings.push_back("ignored " + Printable(path) + ": not a juan file (ID_NNN.txt)");
            continue;
        }
        if (std::string error = CheckSourceEntry(entry, path, root); !error.empty())
            return error;
        const auto [it, added] = textOfId.emplace(id, here.size());
        if (added)
            here.push_back({shown, id, {}});
        here[it->second].juans.push_back({juan, entry.path.native(), path, entry.name});
    }
    for (FoundText& text : here)
        std::stable_sort(text.juans.begin(), text.juans.end(),
                         [](const JuanFile& a, const JuanFile& b) { return a.juan < b.juan; });
    texts.insert(texts.end(), std::make_move_iterator(here.begin()), std::make_move_iterator(here.end()));
    for (const SourceEntry* entry : folders) {
        const std::string path = Joined(shown, entry->name);
        if (std::string error = CheckSourceEntry(*entry, path, root); !error.empty())
            return error;
        if (std::string error = FindTexts(entry->path, path, depth + 1, root, texts, warnings); !error.empty())
            return error;
    }
    return {};
}

// One text read: its title with the volumes of its juan files.
struct ReadText {
    std::string id;
    std::string edition;
    std::string folder;
    SourceTitle title;
};

std::string ReadJuanFile(const SourceTree& tree, const JuanFile& file, KanripoJuan& juan,
                         std::vector<std::string>& warnings)
{
    std::string text;
    if (std::string error = ReadSourceFile(tree, file.path, Printable(file.shown), text); !error.empty())
        return error;
    if (std::string error = ParseKanripoJuan(text, juan); !error.empty())
        return Printable(file.shown) + ", " + error;
    for (const std::string& warning : juan.warnings)
        warnings.push_back(Printable(file.shown) + ", " + warning);
    return {};
}

std::string ReadFoundText(const SourceTree& tree, const FoundText& found, ReadText& text,
                          std::vector<std::string>& warnings, const std::function<void()>& fileDone)
{
    text.id = found.id;
    text.folder = found.folder;
    std::string title;
    for (const JuanFile& file : found.juans) {
        KanripoJuan juan;
        if (std::string error = ReadJuanFile(tree, file, juan, warnings); !error.empty())
            return error;
        fileDone();
        if (title.empty())
            title = juan.title;
        if (text.edition.empty())
            text.edition = juan.edition;
        if (juan.pages.empty()) {
            warnings.push_back("left out the juan " + Printable(file.shown) + ": it has no text");
            continue;
        }
        SourceVolume volume;
        volume.folderName = file.name;
        volume.file = file.path;
        volume.name = FitCatalogueName(juan.heading.empty() ? "卷" + std::to_string(file.juan) : juan.heading,
                                       Printable(file.shown), warnings);
        for (uint64_t label = 1; label <= juan.pages.size(); ++label)
            volume.pages.push_back({"", ImportedRecordName(file.shown, label), label, false, 0});
        text.title.volumes.push_back(std::move(volume));
    }
    text.title.folderName = found.folder;
    text.title.name = title.empty() ? found.id : title;
    return {};
}

// A text found more than once (editions checked out into several folders) is named with its
// edition, or with its folder where the editions are the same.
void NameEditions(std::vector<ReadText>& texts, std::vector<std::string>& warnings)
{
    std::map<std::string, std::vector<ReadText*>> byId;
    for (ReadText& text : texts)
        byId[text.id].push_back(&text);
    for (auto& [id, same] : byId) {
        if (same.size() < 2)
            continue;
        std::map<std::string, int> editions;
        for (const ReadText* text : same)
            ++editions[text->edition];
        for (ReadText* text : same) {
            const bool distinct = !text->edition.empty() && editions[text->edition] == 1;
            text->title.name += "（" + (distinct ? text->edition : text->folder) + "）";
        }
    }
    for (ReadText& text : texts)
        text.title.name = FitCatalogueName(text.title.name, "the text in " + Printable(text.folder), warnings);
}

// The categories in the order of the corpus's sections, each with its titles in order of ID.
void MakeCategories(std::vector<ReadText>& texts, SourceTree& tree)
{
    std::stable_sort(texts.begin(), texts.end(), [](const ReadText& a, const ReadText& b) {
        return a.id != b.id ? NaturalLess(a.id, b.id) : NaturalLess(a.title.name, b.title.name);
    });
    const auto rank = [](const std::string& section) {
        for (size_t i = 0; i < std::size(kSections); ++i)
            if (kSections[i].second == section)
                return i;
        return std::size(kSections);
    };
    std::map<size_t, SourceCategory> categories;
    for (ReadText& text : texts) {
        if (text.title.volumes.empty())
            continue;
        const std::string section = KanripoSection(text.id);
        SourceCategory& category = categories[rank(section)];
        category.folderName = category.name = section;
        category.titles.push_back(std::move(text.title));
    }
    for (auto& [rankOfSection, category] : categories)
        tree.categories.push_back(std::move(category));
}

// Reads the text of a file named like a juan file and tells whether it is one: a file of the
// mandoku format starts with its org-mode header, '#' lines with keywords (#+TITLE: …) among
// them. A plain-text title named like one ("tang_300.txt") may start with '#' as well, but with
// a volume heading, not a keyword.
bool StartsAsKanripoText(const SourceTree& tree, const SourceEntry& entry)
{
    std::string text;
    if (!ReadSourceFile(tree, entry.path.native(), entry.name, text).empty())
        return false;
    for (size_t start = 0; start < text.size();) {
        const std::string_view line = NextLine(text, start);
        if (!line.starts_with('#'))
            return false;
        if (line.starts_with("#+"))
            return true;
    }
    return false;
}

bool FindKanripoText(const SourceTree& tree, const fs::path& folder, int depth)
{
    std::vector<SourceEntry> entries;
    if (!ListSourceFolder(folder, entries).empty())
        return false;
    for (const SourceEntry& entry : entries) {
        std::string id;
        uint64_t juan = 0;
        if (!entry.isFolder && ParseJuanFileName(entry.name, id, juan))
            return StartsAsKanripoText(tree, entry);
    }
    if (depth < kMaxDepth)
        for (const SourceEntry& entry : entries)
            if (entry.isFolder && CheckSourceEntry(entry, entry.name, tree.root).empty() &&
                FindKanripoText(tree, entry.path, depth + 1))
                return true;
    return false;
}

}  // namespace

bool ParseJuanFileName(std::string_view name, std::string& id, uint64_t& juan)
{
    constexpr std::string_view kExtension = ".txt";
    const size_t underscore = name.find('_');
    if (underscore == 0 || underscore == std::string_view::npos || !name.ends_with(kExtension) || !IsLetter(name[0]))
        return false;
    const std::string_view idPart = name.substr(0, underscore);
    const std::string_view number = name.substr(underscore + 1, name.size() - underscore - 1 - kExtension.size());
    // A juan number of more than nine digits is no juan number.
    if (number.empty() || number.size() > 9 || !std::all_of(number.begin(), number.end(), IsDigit) ||
        !std::all_of(idPart.begin(), idPart.end(), [](char c) { return IsLetter(c) || IsDigit(c); }))
        return false;
    id = idPart;
    juan = std::stoull(std::string(number));
    return true;
}

std::string KanripoSection(std::string_view id)
{
    for (const auto& [prefix, section] : kSections)
        if (id.starts_with(prefix))
            return std::string(section);
    return std::string(kOtherSection);
}

bool HoldsKanripoTexts(const fs::path& root)
{
    std::error_code error;
    SourceTree tree;
    tree.root = fs::canonical(root, error);
    return !error && FindKanripoText(tree, root, 0);
}

std::string ReadKanripoTree(const fs::path& root, SourceTree& tree, std::vector<std::string>& warnings,
                            const FileProgress& progress)
{
    tree = {};
    tree.format = SourceFormat::Kanripo;
    if (std::string failure = OpenSourceFolder(root, tree); !failure.empty())
        return failure;
    std::vector<FoundText> found;
    if (std::string failure = FindTexts(root, "", 0, tree.root, found, warnings); !failure.empty())
        return failure;
    // The source folder that is itself a repository is named by its own name in record names.
    for (FoundText& text : found)
        if (text.folder.empty()) {
            text.folder = tree.root.filename().string();
            for (JuanFile& file : text.juans)
                file.shown = Joined(text.folder, file.shown);
        }
    size_t total = 0;
    for (const FoundText& text : found)
        total += text.juans.size();
    size_t done = 0;
    const auto fileDone = [&] {
        if (progress)
            progress(++done, total);
    };
    std::vector<ReadText> texts(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (std::string failure = ReadFoundText(tree, found[i], texts[i], warnings, fileDone); !failure.empty())
            return failure;
        if (texts[i].title.volumes.empty())
            warnings.push_back("left out the text " + found[i].id + " in " + Printable(found[i].folder) +
                               ": it has no pages");
    }
    NameEditions(texts, warnings);
    MakeCategories(texts, tree);
    if (tree.categories.empty())
        return "the source folder " + root.string() +
               " holds no Kanripo texts (folders of juan files such as KR1h0004/KR1h0004_001.txt)";
    return {};
}

}  // namespace varo::build
