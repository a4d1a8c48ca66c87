/*
 * Builds export tables and formats them as UTF-8 TSV or CSV. ResultTable, KwicTable and
 * StatisticsTable each start with a heading row and add one row per item. They gather one
 * edition-page value per row, which InsertColumn adds as a column only when some value is
 * non-empty. FormatTable joins the rows, guarding each field against a formula start before
 * escaping or quoting it. The Marked functions split a concordance line into before, hit and
 * after, with annotations in braces.
 */
#include "panel/tableexport.h"

#include "panel/paneltext.h"
#include "text/codeconverter.h"

#include <algorithm>

namespace varo {

namespace {

// Spreadsheets run a cell that starts with one of these as a formula.
bool StartsFormula(std::u16string_view field)
{
    return !field.empty() && (field[0] == u'=' || field[0] == u'+' || field[0] == u'-' || field[0] == u'@');
}

std::u16string TsvField(std::u16string_view field)
{
    std::u16string out;
    for (char16_t unit : field) {
        switch (unit) {
        // The backslash itself is doubled, so a backslash followed by t in the text stays distinct
        // from an escaped tab.
        case u'\t': out += u"\\t"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\\': out += u"\\\\"; break;
        default: out += unit;
        }
    }
    return out;
}

std::u16string CsvField(std::u16string_view field)
{
    // A field with no comma, quote or line end is written bare. Otherwise it is quoted with each
    // quote doubled: say "hi" becomes "say ""hi""".
    if (field.find_first_of(u",\"\r\n") == std::u16string_view::npos)
        return std::u16string(field);
    std::u16string out = u"\"";
    for (char16_t unit : field) {
        if (unit == u'"')
            out += u'"';
        out += unit;
    }
    return out + u"\"";
}

// The columns every row about a page starts with.
TableRow PageColumns(const SearchNodeTag& result)
{
    return {result.categoryName, result.titleName, result.volumeName, DecimalText(result.pageLabel),
            DecimalText(result.pageNumber)};
}

// Inserts a column before column `at` of every row, when any of its values is not empty: the
// heading in the first row, values[i] in row i + 1.
void InsertColumn(std::vector<TableRow>& rows, size_t at, std::u16string heading, std::vector<std::u16string> values)
{
    // An empty values list counts as all empty, so no column is added when no edition pages were
    // given.
    if (std::all_of(values.begin(), values.end(), [](const std::u16string& value) { return value.empty(); }))
        return;
    // values[i] belongs to rows[i + 1], so callers must push exactly one value per data row, in
    // row order.
    rows[0].insert(rows[0].begin() + static_cast<ptrdiff_t>(at), std::move(heading));
    for (size_t i = 0; i < values.size(); ++i)
        rows[i + 1].insert(rows[i + 1].begin() + static_cast<ptrdiff_t>(at), std::move(values[i]));
}

constexpr size_t kEditionColumn = 5;  // after 類別 書名 巻 頁 頁番号
constexpr char16_t kEditionHeading[] = u"版本頁";

}  // namespace

std::string FormatTable(const std::vector<TableRow>& rows, TableFormat format)
{
    const bool csv = format == TableFormat::Csv;
    std::u16string text;
    for (const TableRow& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += csv ? u',' : u'\t';
            // The apostrophe goes in before escaping, so =SUM(A1) comes out as '=SUM(A1). A
            // negative number such as -3 likewise becomes '-3.
            std::u16string field = StartsFormula(row[i]) ? u"'" + row[i] : row[i];
            text += csv ? CsvField(field) : TsvField(field);
        }
        text += csv ? u"\r\n" : u"\n";
    }
    return CCodeConverter::Utf16ToUtf8(text);
}

std::u16string MarkedText(const KwicLineTag& line, size_t first, size_t units)
{
    std::u16string out;
    bool inNote = false;
    // end is clamped to the text, so a range past its end gives only what is there. A first beyond
    // the text gives an empty string.
    const size_t end = std::min(line.text.size(), first + units);
    for (size_t i = first; i < end; ++i) {
        const bool note = line.IsAnnotation(i);
        if (note != inNote)
            out += note ? u'{' : u'}';
        inNote = note;
        const char16_t unit = line.text[i];
        if (unit == u'{' || unit == u'}' || unit == u'\\')
            out += u'\\';
        out += unit;
    }
    if (inNote)
        out += u'}';
    return out;
}

std::u16string MarkedBefore(const KwicLineTag& line)
{
    return MarkedText(line, 0, line.beforeUnits);
}

std::u16string MarkedHit(const KwicLineTag& line)
{
    return MarkedText(line, line.beforeUnits, line.hitUnits);
}

std::u16string MarkedAfter(const KwicLineTag& line)
{
    // beforeUnits is widened before the sum. Passing the whole text length as units lets
    // MarkedText's clamp carry the part to the text's end.
    return MarkedText(line, size_t{line.beforeUnits} + line.hitUnits, line.text.size());
}

std::vector<TableRow> ResultTable(const std::vector<SearchNodeTag>& results, CEditionPages* editionPages)
{
    std::vector<TableRow> rows{{u"類別", u"書名", u"巻", u"頁", u"頁番号", u"箇所"}};
    std::vector<std::u16string> editions;
    for (const SearchNodeTag& result : results) {
        TableRow& row = rows.emplace_back(PageColumns(result));
        row.push_back(DecimalText(result.hitCount));
        if (editionPages != nullptr)
            editions.push_back(editionPages->Of(result.pageNumber));
    }
    InsertColumn(rows, kEditionColumn, kEditionHeading, std::move(editions));
    return rows;
}

std::vector<TableRow> KwicTable(const std::vector<KwicLineTag>& lines, const std::vector<SearchNodeTag>& results,
                                CEditionPages* editionPages)
{
    std::vector<TableRow> rows{{u"類別", u"書名", u"巻", u"頁", u"頁番号", u"前", u"語", u"後"}};
    std::vector<std::u16string> editions;
    for (const KwicLineTag& line : lines) {
        // A line pointing past the results is skipped and adds no edition value, which keeps
        // editions aligned with the rows.
        if (line.result >= results.size())
            continue;
        TableRow& row = rows.emplace_back(PageColumns(results[line.result]));
        row.push_back(MarkedBefore(line));
        row.push_back(MarkedHit(line));
        row.push_back(MarkedAfter(line));
        if (editionPages != nullptr)
            editions.push_back(editionPages->Of(results[line.result].pageNumber));
    }
    InsertColumn(rows, kEditionColumn, kEditionHeading, std::move(editions));
    return rows;
}

std::vector<TableRow> StatisticsTable(const std::vector<StatNodeTag>& stats)
{
    std::vector<TableRow> rows{{u"類別", u"書名", u"巻", u"階層", u"頁数", u"箇所"}};
    std::vector<std::u16string> editions;
    // The names of the entries above the current one, by catalogue level.
    std::u16string names[4];
    for (const StatNodeTag& node : stats) {
        // Levels outside 1 to 3 write into names[0], which no column shows, and they clear all
        // three shown names.
        const int level = node.level >= 1 && node.level <= 3 ? node.level : 0;
        names[level] = node.name;
        // For example, a level-2 entry after a level-3 one clears names[3], so its row shows only
        // 類別 and 書名.
        for (int below = level + 1; below <= 3; ++below)
            names[below].clear();
        rows.push_back({names[1], names[2], names[3], DecimalText(node.level),
                        DecimalText(static_cast<int64_t>(node.pages)), DecimalText(static_cast<int64_t>(node.hits))});
        editions.push_back(node.editionPages);
    }
    InsertColumn(rows, 3, kEditionHeading, std::move(editions));  // after 類別 書名 巻
    return rows;
}

}  // namespace varo
