/*
 * Reads a variant table file and parses it into groups of code points, one group per non-blank
 * line. ReadVariantTableFile refuses a non-regular or oversized file and loads the whole file into
 * text; ParseVariantTable then cuts that text at LF, splits each line at commas and reads each
 * field as hexadecimal.
 */
#include "tools/varo-build/varianttable.h"

#include "engine/index.h"
#include "platform/readonlyfile.h"
#include "text/codeconverter.h"
#include "tools/varo-build/validtext.h"

namespace varo::build {

namespace {

// A refused field for a message: escaped as Printable does, and at most about 40 bytes of it.
std::string FieldForMessage(std::string_view field)
{
    constexpr size_t kShown = 40;
    if (field.size() <= kShown)
        return Printable(field);
    size_t end = kShown;
    // The field is longer than 40 bytes here, so field[40] exists; stepping back over continuation
    // bytes puts the cut on the first byte of a character, e.g. three-byte characters from byte 0
    // are cut at 39.
    while (end > 0 && (static_cast<uint8_t>(field[end]) & 0xC0) == 0x80)
        --end;  // not inside a character
    return Printable(field.substr(0, end)) + "... (" + std::to_string(field.size()) + " bytes)";
}

std::string_view TrimSpace(std::string_view text)
{
    // CR is trimmed too, since lines are cut only at LF: a table with CR LF line ends leaves a CR
    // at the end of each line.
    constexpr std::string_view kSpace = " \t\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseCodePoint(std::string_view field, uint32_t& codePoint)
{
    // The prefix goes only when something follows it, so "0x" alone stays and fails on its x.
    if (field.size() > 2 && (field.substr(0, 2) == "0x" || field.substr(0, 2) == "0X" || field.substr(0, 2) == "U+"))
        field.remove_prefix(2);
    // At most six digits keep the value within 0xFFFFFF, so it cannot overflow; "U+4E00" gives
    // 0x4E00.
    if (field.empty() || field.size() > 6)
        return false;
    codePoint = 0;
    for (char c : field) {
        const int digit = HexValue(c);
        if (digit < 0)
            return false;
        codePoint = codePoint * 16 + static_cast<uint32_t>(digit);
    }
    return codePoint <= 0x10FFFF;
}

}  // namespace

std::string ReadVariantTableFile(const std::filesystem::path& path, std::string& text)
{
    const std::string name = Printable(path.string());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // status follows links; when it fails or nothing is there, Open below reports the file as
    // unreadable.
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return "the variant table " + name + " is not a regular file";
    ReadOnlyFile file;
    if (!file.Open(CCodeConverter::Utf8ToUtf16(path.string())))
        return "cannot read the variant table " + name;
    // The size is checked before text is allocated, so an oversized file never gets a buffer.
    if (file.Size() > kMaxVariantTableBytes)
        return "the variant table " + name + " holds " + std::to_string(file.Size()) +
               " bytes; the program reads at most " + std::to_string(kMaxVariantTableBytes) +
               " bytes of a table (the table varo ships takes 81,533)";
    text.assign(static_cast<size_t>(file.Size()), '\0');
    if (!file.ReadAt(0, text.data(), text.size()))
        return "cannot read the variant table " + name;
    return {};
}

std::string ParseVariantTable(std::string_view text, writer::VariantGroups& groups)
{
    groups.clear();
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Blank lines are skipped but still counted, so the line numbers in messages match the
        // file.
        if (TrimSpace(line).empty())
            continue;
        std::vector<uint32_t> group;
        size_t fieldStart = 0;
        // The <= runs the loop once more after the last comma, for the field that follows it;
        // empty fields are skipped, so "4E00,,4E01," gives two code points.
        while (fieldStart <= line.size()) {
            size_t fieldEnd = line.find(',', fieldStart);
            if (fieldEnd == std::string_view::npos)
                fieldEnd = line.size();
            const std::string_view field = TrimSpace(line.substr(fieldStart, fieldEnd - fieldStart));
            fieldStart = fieldEnd + 1;
            if (field.empty())
                continue;
            uint32_t codePoint = 0;
            if (!ParseCodePoint(field, codePoint))
                return "line " + std::to_string(lineNumber) + ": \"" + FieldForMessage(field) +
                       "\" is not a hexadecimal code point";
            group.push_back(codePoint);
        }
        groups.push_back(std::move(group));
    }
    return {};
}

}  // namespace varo::build
