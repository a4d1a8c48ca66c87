/*
 * Keeps the search list newest first and turns it into and out of the store's tab-separated lines.
 * Add records each search twice: in m_entries, where PutFirst moves it to the front, and in
 * m_added, the searches made since the last MarkSaved. MergeStored rereads the store's lines and
 * replays m_added on them, so searches another window wrote are kept. FromLines and MarkSaved
 * empty m_added. Lines that do not parse travel in m_otherLines and are written after the entries.
 */
#include "panel/searchhistory.h"

#include <algorithm>

namespace varo {

namespace {

constexpr size_t kOptionFields = 4;

// "d\td\td\td\t" before the query: the digits of the options, each in its range.
bool ParseLine(const std::u16string& line, SearchHistoryEntryTag& entry)
{
    static constexpr char16_t kMaxDigit[kOptionFields] = {u'1', u'1', u'2', u'1'};
    // Eight units of options plus at least one unit of query, so an empty query never parses.
    if (line.size() <= 2 * kOptionFields)
        return false;
    int values[kOptionFields] = {};
    for (size_t i = 0; i < kOptionFields; ++i) {
        const char16_t digit = line[2 * i];
        if (digit < u'0' || digit > kMaxDigit[i] || line[2 * i + 1] != u'\t')
            return false;
        values[i] = digit - u'0';
    }
    entry.andOr = values[0];
    entry.variant = values[1];
    entry.target = values[2];
    entry.refine = values[3] != 0;
    entry.query = line.substr(2 * kOptionFields);
    // For example, 1\t1\t2\t0\t仁 parses as or, variants alike, annotations, no refine and query 仁.
    // A query holding a tab or line end is refused, but entry has already been filled.
    return entry.query.find_first_of(u"\t\r\n") == std::u16string::npos;
}

}  // namespace

void CSearchHistory::Add(const SearchHistoryEntryTag& entry)
{
    // Only the last kMaxEntries searches can come first again, however many saves failed.
    if (m_added.size() == kMaxEntries)
        m_added.erase(m_added.begin());
    m_added.push_back(entry);
    PutFirst(entry);
}

void CSearchHistory::PutFirst(const SearchHistoryEntryTag& entry)
{
    // Equality compares all five fields, so the same text with other options stays a separate
    // entry.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
    m_entries.insert(m_entries.begin(), entry);
    if (m_entries.size() > kMaxEntries)
        m_entries.resize(kMaxEntries);
}

void CSearchHistory::Clear()
{
    m_entries.clear();
    m_otherLines.clear();
    m_added.clear();
    m_cleared = true;
}

std::vector<std::u16string> CSearchHistory::ToLines() const
{
    std::vector<std::u16string> lines;
    for (const SearchHistoryEntryTag& entry : m_entries) {
        std::u16string line;
        // variant is written as 0 or 1, so a stored 2 reads back as 1.
        for (int value : {entry.andOr, entry.variant != 0 ? 1 : 0, entry.target, entry.refine ? 1 : 0}) {
            line += static_cast<char16_t>(u'0' + value);
            line += u'\t';
        }
        lines.push_back(line + entry.query);
    }
    lines.insert(lines.end(), m_otherLines.begin(), m_otherLines.end());
    return lines;
}

void CSearchHistory::ReadLines(const std::vector<std::u16string>& lines)
{
    m_entries.clear();
    m_otherLines.clear();
    for (const std::u16string& line : lines) {
        SearchHistoryEntryTag entry;
        if (!ParseLine(line, entry)) {
            // Blank lines are dropped rather than kept.
            if (!line.empty())
                m_otherLines.push_back(line);
        } else if (m_entries.size() < kMaxEntries &&
                   std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) {
            m_entries.push_back(entry);
        }
    }
}

void CSearchHistory::FromLines(const std::vector<std::u16string>& lines)
{
    MarkSaved();
    ReadLines(lines);
}

void CSearchHistory::MergeStored(const std::vector<std::u16string>& lines)
{
    if (m_cleared) {
        m_entries.clear();
        m_otherLines.clear();
    } else {
        ReadLines(lines);
    }
    // Replayed oldest first, so the newest search ends up first.
    for (const SearchHistoryEntryTag& entry : m_added)
        PutFirst(entry);
}

void CSearchHistory::MarkSaved()
{
    m_added.clear();
    m_cleared = false;
}

}  // namespace varo
