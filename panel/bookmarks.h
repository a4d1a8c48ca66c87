#pragma once
// Bookmarks: pages the reader keeps across starts, with a note. A bookmark names its page by
// what survives a rebuild of the collection with the same catalogue: the category, title and
// volume names and the page label; the entry's slot and the page record are kept as hints only.
// The list goes to the settings store as lines of text under a format version.

#include "panel/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varo {

struct BookmarkTag {
    std::u16string category;
    std::u16string title;
    std::u16string volume;
    uint32_t label = 0;
    /// Where the page was when it was kept: the entry's slot and the page record.
    int slotHint = 0;
    uint32_t pageHint = 0;
    std::u16string note;

    /// The same page: the same names and label, whatever the hints and the note.
    bool SamePage(const BookmarkTag& other) const
    {
        return category == other.category && title == other.title && volume == other.volume && label == other.label;
    }
};

/// Where a bookmark's page is in the catalogue now.
struct BookmarkPlaceTag {
    int slot = 0;  // the entry the page is read in
    int label = 0;
    uint32_t page = 0;
};

/// The bookmark of page record page, named from the entry it is read in; none when no entry of
/// the catalogue holds it.
std::optional<BookmarkTag> BookmarkOf(const CCatalogue& catalogue, uint32_t page);

/// The page a bookmark names in this catalogue: the entry with its names (the hinted slot first
/// when several have them) and the label inside its range; none when the catalogue has no such
/// entry or the entry no such page.
std::optional<BookmarkPlaceTag> FindBookmark(const CCatalogue& catalogue, const BookmarkTag& bookmark);

/// The page shown when the program last ended, to open it again at start: the page named as a
/// bookmark names it, a result page's search and hit, and the text at the view's top.
struct LastPlaceTag {
    BookmarkTag page;
    bool result = false;
    std::u16string query;
    int target = 0;
    bool variants = false;
    int anchor = 0;
    int topPosition = 0;
};

/// One line for the settings store: the bookmark's fields, then result, target, variants,
/// anchor, top position and the query, separated by tabs and escaped as bookmarks are.
std::u16string LastPlaceLine(const LastPlaceTag& place);
/// The place of a line LastPlaceLine wrote; none for a line of another shape.
std::optional<LastPlaceTag> ParseLastPlaceLine(const std::u16string& line);

/// What the version field of a bookmark store says of its lines.
enum class BookmarkStoreKind {
    Readable,    // this program's format, or no field (nothing stored yet)
    Newer,       // a newer program's format
    Unreadable,  // a field that is no version at all: nobody can tell how to read the lines
};

class CBookmarks {
public:
    static constexpr int kFormatVersion = 1;
    /// The most Toggle lets the list grow to; a store that holds more (the lists of several
    /// windows merged, or one written by hand) is read and kept whole.
    static constexpr size_t kMaxEntries = 5000;

    /// The kind of store a version field (as text) stands for; only a Readable one is read and
    /// written, the others are left as they are.
    ///   u"" => Readable;  u"1" => Readable;  u"2" => Newer;  u"abc" => Unreadable;  u"0" => Unreadable
    static BookmarkStoreKind StoreKind(std::u16string_view version);

    const std::vector<BookmarkTag>& Entries() const { return m_entries; }
    /// The index of the bookmark of the same page; none when there is none.
    std::optional<size_t> IndexOf(const BookmarkTag& bookmark) const;
    /// Adds the bookmark, or removes the one of the same page; true when it was added. A full
    /// list adds nothing and answers false.
    bool Toggle(const BookmarkTag& bookmark);
    void Remove(size_t index);
    void SetNote(size_t index, const std::u16string& note);

    /// One line per bookmark, fields separated by tabs: category, title, volume, label, slot
    /// hint, page hint, note; a backslash, tab or line end inside a field is escaped
    /// (\\ \t \n \r). The stored lines of another shape follow, as they were read.
    std::vector<std::u16string> ToLines() const;
    /// Replaces the list with the lines of a store of format version; false, leaving the list
    /// empty, for a version this program does not know (a newer program's store, which the
    /// caller then leaves as it is). A line of another shape is kept to be written back, not
    /// read. The changes made before are forgotten.
    bool FromLines(int version, const std::vector<std::u16string>& lines);

    /// Brings the list up to date with the lines of the store as it is now (another window may
    /// have written it since), making this list's changes since the last MarkSaved again on
    /// them: a bookmark added here is added unless the store has its page, one removed here is
    /// removed, a note set here is set. The store's order stays; what is added here follows.
    /// Two windows that each merge before they write both keep their changes.
    void MergeStored(const std::vector<std::u16string>& lines);
    /// The list went to the store: the changes so far are in it.
    void MarkSaved() { m_changes.clear(); }

private:
    enum class ChangeKind { Add, Remove, Note };
    struct ChangeTag {
        ChangeKind kind;
        BookmarkTag bookmark;
    };

    void ReadLines(const std::vector<std::u16string>& lines);
    void Apply(const ChangeTag& change);

    std::vector<BookmarkTag> m_entries;
    std::vector<std::u16string> m_otherLines;  // stored lines of another shape, kept as they are
    std::vector<ChangeTag> m_changes;          // since the last MarkSaved, in order
};

}  // namespace varo
