/*
 * Checks a source corpus and its pages against the fixed sizes of the catalogue, list file,
 * content file and indexes, and returns an empty string when a value fits or a message naming the
 * item when it does not. CheckSourceLimits walks the whole tree once before any page is read, and
 * it also derives the name field size for the list file. The per-page checks (page size,
 * positions, running content size) are exported so the page reader can apply them again to what it
 * actually produces.
 */
#include "tools/varo-build/buildlimits.h"

#include "store/filelist.h"
#include "text/codeconverter.h"
#include "tools/writer/cataloguewriter.h"

#include <algorithm>

namespace varo::build {

namespace {

std::string CheckName(const std::string& name, const std::string& path)
{
    // Counts UTF-16 units, not bytes or characters, so a character outside the Basic Multilingual
    // Plane counts as two units.
    const size_t units = CCodeConverter::Utf8ToUtf16(name).size();
    if (units > writer::kMaxCatalogueNameUnits)
        return "the name of " + path + " has " + std::to_string(units) +
               " UTF-16 units; a catalogue name holds at most 99";
    return {};
}

std::string CheckVolume(const SourceVolume& volume, const std::string& path, size_t& longestRecordName)
{
    if (std::string error = CheckName(volume.name, path); !error.empty())
        return error;
    for (const SourcePage& page : volume.pages) {
        // The label must fit the 16 bits the catalogue keeps for it.
        if (page.label > kMaxLabel)
            return "the page " + page.recordName + " has a label above 65,535 (at most 11 digits, values 0 to 65,535)";
        if (std::string error = CheckPageSize(page.size, page.recordName); !error.empty())
            return error;
        // Tracks the longest record name in bytes across every volume; the caller turns it into
        // the list file's name field size.
        longestRecordName = std::max(longestRecordName, page.recordName.size());
        // The +1 is the terminator, so a name fits only if it is at least one byte shorter than
        // the field's maximum.
        if (page.recordName.size() + 1 > kMaxNameSize)
            return "the record name " + page.recordName + " has " + std::to_string(page.recordName.size()) +
                   " bytes; at most 259 fit (shorten the folder names)";
    }
    return {};
}

std::string CheckHtmlSizes(const SourceTree& tree)
{
    uint64_t total = 0;
    // Only HTML pages are summed here, since their stored size is their file size. The total is
    // added to before each check, so the message names the first page at which the running sum
    // passes the limit.
    for (const auto& category : tree.categories)
        for (const auto& title : category.titles)
            for (const auto& volume : title.volumes)
                for (const SourcePage& page : volume.pages)
                    if (page.isHtml)
                        if (std::string error = CheckContentSize(total += page.size, page.recordName); !error.empty())
                            return error;
    return {};
}

}  // namespace

std::string CheckSourceLimits(const SourceTree& tree, uint32_t& nameSize)
{
    // The whole tree's record count is checked first, so an oversized catalogue is refused before
    // any name is examined.
    if (const size_t records = tree.RecordCount(); records > writer::kMaxCatalogueRecords)
        return "the catalogue would have " + std::to_string(records) +
               " records (categories, titles and volumes); at most 9,999 fit";
    if (std::string error = CheckPageCount(tree.PageCount()); !error.empty())
        return error;
    size_t longest = 0;
    for (const auto& category : tree.categories) {
        if (std::string error = CheckName(category.name, category.folderName); !error.empty())
            return error;
        for (const auto& title : category.titles) {
            const std::string titlePath = category.folderName + "\\" + title.folderName;
            if (std::string error = CheckName(title.name, titlePath); !error.empty())
                return error;
            for (const auto& volume : title.volumes)
                if (std::string error = CheckVolume(volume, titlePath + "\\" + volume.folderName, longest);
                    !error.empty())
                    return error;
        }
    }
    if (std::string error = CheckHtmlSizes(tree); !error.empty())
        return error;
    // Adds one byte for the terminator and rounds up to a multiple of 4. For example, a longest
    // name of 120 bytes gives (121+3)/4*4 = 124, and 99 bytes gives 100; the result is then raised
    // to the default if smaller.
    nameSize = std::max<uint32_t>(kDefaultNameSize, static_cast<uint32_t>((longest + 1 + 3) / 4 * 4));
    nameSize = std::min(nameSize, kMaxNameSize);
    return {};
}

std::string CheckPageCount(uint64_t pages)
{
    if (pages > kMaxPages)
        return "the collection has " + std::to_string(pages) + " pages; at most 4,194,304 fit";
    return {};
}

std::string FitCatalogueName(std::string_view name, const std::string& what, std::vector<std::string>& warnings)
{
    std::u16string units = CCodeConverter::Utf8ToUtf16(name);
    // Tabs become blanks before the length is counted, so the replacement does not change the
    // count.
    std::replace(units.begin(), units.end(), u'\t', u' ');
    if (units.size() > writer::kMaxCatalogueNameUnits) {
        size_t keep = writer::kMaxCatalogueNameUnits;
        // A surrogate pair is one character: cut before it rather than through it.
        if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF)
            --keep;
        units.resize(keep);
        warnings.push_back("the name of " + what + " is cut to the 99 UTF-16 units a catalogue name holds");
    }
    return CCodeConverter::Utf16ToUtf8(units);
}

std::string CheckPositions(const std::array<std::u32string, 3>& texts, const std::string& recordName)
{
    for (const auto& text : texts)
        if (text.size() > kMaxPositions)
            return "the page " + recordName + " has " + std::to_string(text.size()) +
                   " indexed positions (its characters, and the walls around its headings and author "
                   "lines); at most 4,194,304 fit";
    return {};
}

std::string CheckPageSize(uint64_t bytes, const std::string& recordName, bool wrapped)
{
    // Ties the byte count written in the message to the constant, so changing one without the
    // other fails to compile.
    static_assert(kMaxPageBytes == 33554432, "the message below names the limit");
    if (bytes > kMaxPageBytes)
        return "the page " + recordName + " has " + std::to_string(bytes) + " bytes" +
               (wrapped ? " once wrapped in the page template" : "") +
               "; a stored page holds at most 33,554,432 bytes (32 MiB)";
    return {};
}

std::string CheckContentSize(uint64_t contentBytes, const std::string& recordName)
{
    if (contentBytes > kMaxContentBytes)
        return "the content file would exceed 4 GiB at the page " + recordName;
    return {};
}

}  // namespace varo::build
