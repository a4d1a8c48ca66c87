/*
 * Turns catalogue pages into bookmarks named by category, title and volume names plus a page
 * label, and finds those pages again in a possibly rebuilt catalogue. Bookmarks and the last place
 * are written as tab-separated lines whose fields are escaped, and are read back by splitting and
 * range-checking those fields. CBookmarks keeps the list and logs each Toggle, Remove and SetNote
 * as a ChangeTag before applying it. MergeStored re-reads the store and replays that log over it.
 * FromLines and MarkSaved clear the log, so a merge replays only the changes made since the list
 * was last loaded or saved.
 */
#include "panel/bookmarks.h"

#include "panel/catalogueorder.h"
#include "panel/paneltext.h"

#include <array>
#include <climits>

namespace varo {

namespace {

// The level 1, 2 and 3 names above an entry; a level with no node on the path stays empty.
struct EntryNamesTag {
    std::u16string category, title, volume;
};

// Walks from the entry up through its parents. When two nodes on the path share a level, the one
// nearer the root is assigned last and wins.
EntryNamesTag NamesOf(const ContentsNodeTag& entry)
{
    EntryNamesTag names;
    for (const ContentsNodeTag* node = &entry; node != nullptr; node = node->parent) {
        if (node->level == 1)
            names.category = node->name;
        else if (node->level == 2)
            names.title = node->name;
        else if (node->level == 3)
            names.volume = node->name;
    }
    return names;
}

// The entries of levels 1 to 3 in tree order.
void CollectEntries(const ContentsNodeTag& node, std::vector<const ContentsNodeTag*>& entries)
{
    // Recurses into every child, even one outside levels 1 to 3, so an entry below such a node is
    // still collected; parents come before their children.
    for (const auto& child : node.children) {
        if (child->level >= 1 && child->level <= 3)
            entries.push_back(child.get());
        CollectEntries(*child, entries);
    }
}

// A tab must not reach the line, because SplitFields splits on it, and a line end would break the
// store's lines; a real tab becomes a backslash and 't'. The backslash itself is doubled so that
// Unescaped can tell it from an escape.
std::u16string Escaped(const std::u16string& field)
{
    std::u16string out;
    for (char16_t unit : field) {
        switch (unit) {
        case u'\\': out += u"\\\\"; break;
        case u'\t': out += u"\\t"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        default: out += unit; break;
        }
    }
    return out;
}

// The reverse of Escaped: a backslash followed by 't', 'n' or 'r' gives that control character,
// and a backslash followed by any other unit gives that unit, so a doubled backslash gives one.
std::u16string Unescaped(const std::u16string& field)
{
    std::u16string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash as the last unit has nothing to escape and is kept as it is.
        if (field[i] != u'\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        switch (field[++i]) {
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: out += field[i]; break;
        }
    }
    return out;
}

// A decimal field that fits 32 bits.
std::optional<uint32_t> Number(const std::u16string& field)
{
    // Values up to UINT32_MAX have at most 10 digits, so a longer field is refused before reading.
    // Ten digits cannot overflow the 64-bit sum. Signs and spaces are refused, while leading zeros
    // are allowed ("007" gives 7).
    if (field.empty() || field.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char16_t unit : field) {
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(unit - u'0');
    }
    // For example, "4294967296" has 10 digits but is one above UINT32_MAX.
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// The tab-separated fields of a line; the last field takes the rest of the line, tabs and all.
template <size_t N>
std::optional<std::array<std::u16string, N>> SplitFields(const std::u16string& line)
{
    // The index stops at N - 1, so with N = 7 a line with 8 tabs puts its last two tabs into field
    // 6.
    std::array<std::u16string, N> fields;
    size_t field = 0;
    for (char16_t unit : line) {
        if (unit == u'\t' && field + 1 < N)
            ++field;
        else
            fields[field] += unit;
    }
    // Fewer than N - 1 tabs leaves some field unreached; with N = 7, a line with 5 tabs ends at
    // field 5 and is refused.
    if (field + 1 != N)
        return std::nullopt;
    return fields;
}

// Writes seven fields in the order ParseBookmarkFields reads them: category, title, volume, label,
// slot hint, page hint, note.
std::u16string BookmarkFields(const BookmarkTag& entry)
{
    return Escaped(entry.category) + u'\t' + Escaped(entry.title) + u'\t' + Escaped(entry.volume) + u'\t' +
           DecimalText(static_cast<int64_t>(entry.label)) + u'\t' + DecimalText(entry.slotHint) + u'\t' +
           DecimalText(static_cast<int64_t>(entry.pageHint)) + u'\t' + Escaped(entry.note);
}

// Fields 0 .. 6 of a bookmark line.
template <size_t N>
std::optional<BookmarkTag> ParseBookmarkFields(const std::array<std::u16string, N>& fields)
{
    // N may exceed 7, so the 13 fields of a last-place line are read here too; only fields 0 to 6
    // are used.
    static_assert(N >= 7);
    const std::optional<uint32_t> label = Number(fields[3]);
    const std::optional<uint32_t> slot = Number(fields[4]);
    const std::optional<uint32_t> page = Number(fields[5]);
    // The slot hint is stored as an int, so a number above INT32_MAX is refused rather than cast.
    if (!label || !slot || !page || *slot > INT32_MAX)
        return std::nullopt;
    return BookmarkTag{
        Unescaped(fields[0]), Unescaped(fields[1]), Unescaped(fields[2]), *label, static_cast<int>(*slot), *page,
        Unescaped(fields[6])};
}

}  // namespace

std::u16string LastPlaceLine(const LastPlaceTag& place)
{
    // The bookmark's 7 fields plus 6 more make the 13 that ParseLastPlaceLine splits; the flags
    // are written as 0 or 1.
    return BookmarkFields(place.page) + u'\t' + (place.result ? u"1" : u"0") + u'\t' + DecimalText(place.target) +
           u'\t' + (place.variants ? u"1" : u"0") + u'\t' + DecimalText(place.anchor) + u'\t' +
           DecimalText(place.topPosition) + u'\t' + Escaped(place.query);
}

std::optional<LastPlaceTag> ParseLastPlaceLine(const std::u16string& line)
{
    const auto fields = SplitFields<13>(line);
    if (!fields)
        return std::nullopt;
    const std::optional<BookmarkTag> page = ParseBookmarkFields(*fields);
    const std::optional<uint32_t> result = Number((*fields)[7]);
    const std::optional<uint32_t> target = Number((*fields)[8]);
    const std::optional<uint32_t> variants = Number((*fields)[9]);
    const std::optional<uint32_t> anchor = Number((*fields)[10]);
    const std::optional<uint32_t> top = Number((*fields)[11]);
    // Accepted ranges: result and variants 0 or 1, target 0 to 2, anchor and top position 0 to
    // INT32_MAX.
    if (!page || !result || !target || !variants || !anchor || !top || *result > 1 || *target > 2 || *variants > 1 ||
        *anchor > INT32_MAX || *top > INT32_MAX)
        return std::nullopt;
    // The braces follow LastPlaceTag's member order, which puts the query third although it is the
    // line's last field.
    return LastPlaceTag{*page,
                        *result == 1,
                        Unescaped((*fields)[12]),
                        static_cast<int>(*target),
                        *variants == 1,
                        static_cast<int>(*anchor),
                        static_cast<int>(*top)};
}

std::optional<BookmarkTag> BookmarkOf(const CCatalogue& catalogue, uint32_t page)
{
    if (catalogue.m_root == nullptr)
        return std::nullopt;
    const ContentsNodeTag* entry = CPageLocator(*catalogue.m_root).EntryOf(page);
    if (entry == nullptr)
        return std::nullopt;
    const EntryNamesTag names = NamesOf(*entry);
    BookmarkTag bookmark;
    bookmark.category = names.category;
    bookmark.title = names.title;
    bookmark.volume = names.volume;
    // The entry holds the page, so page + 1 >= docID.
    bookmark.label = page + 1 - entry->docID + entry->curFileName;
    // Only hints: FindBookmark uses the slot to choose among entries with the same names, and
    // SamePage ignores both.
    bookmark.slotHint = entry->slot;
    bookmark.pageHint = page;
    return bookmark;
}

std::optional<BookmarkPlaceTag> FindBookmark(const CCatalogue& catalogue, const BookmarkTag& bookmark)
{
    if (catalogue.m_root == nullptr)
        return std::nullopt;
    std::vector<const ContentsNodeTag*> entries;
    CollectEntries(*catalogue.m_root, entries);
    // The deepest non-empty name decides the level: an empty volume and a title "論語" look for a
    // level 2 entry.
    const int level = !bookmark.volume.empty() ? 3 : !bookmark.title.empty() ? 2 : 1;
    const ContentsNodeTag* found = nullptr;
    for (const ContentsNodeTag* entry : entries) {
        if (entry->level != level)
            continue;
        const EntryNamesTag names = NamesOf(*entry);
        if (names.category != bookmark.category || names.title != bookmark.title || names.volume != bookmark.volume)
            continue;
        // The first entry with matching names is kept, unless a later one has the hinted slot;
        // that one replaces it and ends the search.
        if (found == nullptr || entry->slot == bookmark.slotHint)
            found = entry;
        if (entry->slot == bookmark.slotHint)
            break;
    }
    // A label below the entry's first label would make the page fall before the entry. A label
    // above INT32_MAX would not fit the int in the result.
    if (found == nullptr || bookmark.label < found->curFileName || bookmark.label > INT32_MAX)
        return std::nullopt;
    // The inverse of BookmarkOf: docID 101, curFileName 1 and label 3 give page 102. The sum is
    // done in 64 bits so that it cannot wrap.
    const uint64_t page = uint64_t{found->docID} - 1 + (bookmark.label - found->curFileName);
    // With docID 0 the sum wraps around to label - curFileName - 1, a small page that could pass
    // the other checks, so it is refused outright. The entry must also report that it holds the
    // page.
    if (found->docID == 0 || page > UINT32_MAX || !found->HoldsPage(static_cast<uint32_t>(page)))
        return std::nullopt;
    return BookmarkPlaceTag{found->slot, static_cast<int>(bookmark.label), static_cast<uint32_t>(page)};
}

BookmarkStoreKind CBookmarks::StoreKind(std::u16string_view version)
{
    if (version.empty())
        return BookmarkStoreKind::Readable;
    // Parsed with Number, so "01" counts as version 1, and a sign or a letter makes the field
    // Unreadable.
    const std::optional<uint32_t> number = Number(std::u16string(version));
    if (!number || *number == 0)
        return BookmarkStoreKind::Unreadable;
    // Any positive number other than kFormatVersion is taken for a newer format.
    return *number == kFormatVersion ? BookmarkStoreKind::Readable : BookmarkStoreKind::Newer;
}

std::optional<size_t> CBookmarks::IndexOf(const BookmarkTag& bookmark) const
{
    // A linear scan for the first entry that SamePage matches; the hints and note play no part.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].SamePage(bookmark))
            return i;
    }
    return std::nullopt;
}

bool CBookmarks::Toggle(const BookmarkTag& bookmark)
{
    // Removal is checked before the size limit, so a full list can still drop a bookmark.
    if (const std::optional<size_t> index = IndexOf(bookmark)) {
        Remove(*index);
        return false;
    }
    if (m_entries.size() >= kMaxEntries)
        return false;
    // Logged before it is applied, so that MergeStored can replay it onto lines another window
    // wrote.
    m_changes.push_back({ChangeKind::Add, bookmark});
    Apply(m_changes.back());
    return true;
}

void CBookmarks::Remove(size_t index)
{
    // An index out of range logs nothing and changes nothing.
    if (index < m_entries.size()) {
        m_changes.push_back({ChangeKind::Remove, m_entries[index]});
        Apply(m_changes.back());
    }
}

void CBookmarks::SetNote(size_t index, const std::u16string& note)
{
    if (index < m_entries.size()) {
        // The log keeps the whole bookmark with its new note. Apply finds it again by page, so the
        // note reaches the same bookmark even when a merge has moved it to another index.
        BookmarkTag noted = m_entries[index];
        noted.note = note;
        m_changes.push_back({ChangeKind::Note, std::move(noted)});
        Apply(m_changes.back());
    }
}

// Each kind looks up the change's page first, so replaying a change on lines that already show it
// leaves them as they are. An Add keeps the stored bookmark's hints and note when the page is
// there. A Note or Remove for a page that is gone does nothing.
void CBookmarks::Apply(const ChangeTag& change)
{
    const std::optional<size_t> index = IndexOf(change.bookmark);
    switch (change.kind) {
    case ChangeKind::Add:
        if (!index)
            m_entries.push_back(change.bookmark);
        break;
    case ChangeKind::Remove:
        if (index)
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*index));
        break;
    case ChangeKind::Note:
        if (index)
            m_entries[*index].note = change.bookmark.note;
        break;
    }
}

std::vector<std::u16string> CBookmarks::ToLines() const
{
    std::vector<std::u16string> lines;
    for (const BookmarkTag& entry : m_entries)
        lines.push_back(BookmarkFields(entry));
    // Unreadable lines are written after all bookmarks, so after one read and write they no longer
    // sit between the bookmarks they were stored among.
    lines.insert(lines.end(), m_otherLines.begin(), m_otherLines.end());
    return lines;
}

void CBookmarks::ReadLines(const std::vector<std::u16string>& lines)
{
    m_entries.clear();
    m_otherLines.clear();
    // A line is a bookmark when it splits into 7 fields and its numbers pass. Any other non-empty
    // line is kept for ToLines, and empty lines are dropped.
    for (const std::u16string& line : lines) {
        const auto fields = SplitFields<7>(line);
        std::optional<BookmarkTag> bookmark;
        if (fields)
            bookmark = ParseBookmarkFields(*fields);
        if (bookmark)
            m_entries.push_back(std::move(*bookmark));
        else if (!line.empty())
            m_otherLines.push_back(line);
    }
}

bool CBookmarks::FromLines(int version, const std::vector<std::u16string>& lines)
{
    // Cleared in both branches, so a refused version also forgets the pending changes.
    m_changes.clear();
    if (version != kFormatVersion) {
        m_entries.clear();
        m_otherLines.clear();
        return false;
    }
    ReadLines(lines);
    return true;
}

void CBookmarks::MergeStored(const std::vector<std::u16string>& lines)
{
    // The log is not cleared here, so each later merge replays it again until MarkSaved. A
    // bookmark added here and missing from the store is appended after the store's bookmarks.
    ReadLines(lines);
    for (const ChangeTag& change : m_changes)
        Apply(change);
}

}  // namespace varo
