#include "store/markupbounds.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace varo {

namespace {

// ---- Reading tags as the view reads them --------------------------------------------------

// The code point of the character at p when it takes two or three bytes, else 0; length
// receives its bytes.
char32_t WideCharacterAt(std::string_view s, size_t p, size_t& length)
{
    const auto byte = [&s](size_t i) -> char32_t { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; };
    const auto continuation = [&byte](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if ((byte(p) & 0xE0) == 0xC0 && continuation(p + 1)) {
        length = 2;
        return (byte(p) & 0x1F) << 6 | (byte(p + 1) & 0x3F);
    }
    if ((byte(p) & 0xF0) == 0xE0 && continuation(p + 1) && continuation(p + 2)) {
        length = 3;
        return (byte(p) & 0x0F) << 12 | (byte(p + 1) & 0x3F) << 6 | (byte(p + 2) & 0x3F);
    }
    return 0;
}

// The length of the white space character at p (as QChar::isSpace has it: ASCII blanks and
// line ends, U+0085, U+00A0 and the Unicode space separators), or 0. The view's skipping of
// blanks stops at U+2029, which it keeps as a paragraph end; its words end at it all the same.
size_t SpaceLength(std::string_view s, size_t p, bool skipping)
{
    if (p >= s.size())
        return 0;
    const char c = s[p];
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return 1;
    size_t length = 0;
    const char32_t wide = WideCharacterAt(s, p, length);
    const bool space = wide == 0x85 || wide == 0xA0 || wide == 0x1680 || (wide >= 0x2000 && wide <= 0x200A) ||
                       wide == 0x2028 || (wide == 0x2029 && !skipping) || wide == 0x202F || wide == 0x205F ||
                       wide == 0x3000;
    return space ? length : 0;
}

// A cursor over the page that moves as the view's parser does.
class TagReader {
public:
    explicit TagReader(std::string_view page) : m_s(page) {}

    bool AtEnd() const { return m_pos >= m_s.size(); }
    size_t Position() const { return m_pos; }
    void MoveTo(size_t position) { m_pos = std::min(position, m_s.size()); }
    bool Next(char c) const { return m_pos < m_s.size() && m_s[m_pos] == c; }
    void Skip() { ++m_pos; }

    void SkipSpace()
    {
        while (size_t length = SpaceLength(m_s, m_pos, true))
            m_pos += length;
    }
    bool AtSpace() const { return SpaceLength(m_s, m_pos, false) > 0; }

    // A word: quoted ("..." or '...', where \' does not end it) or up to '>', "/>", '<', '='
    // or white space. Tag names are compared in ASCII lower case, as the view does.
    std::string Word()
    {
        std::string word;
        if (Next('"') || Next('\'')) {
            const char quote = m_s[m_pos++];
            for (; m_pos < m_s.size() && !(m_s[m_pos] == quote && (quote == '"' || m_s[m_pos - 1] != '\\')); ++m_pos)
                word += Lower(m_s[m_pos]);
            if (m_pos < m_s.size())
                ++m_pos;
            return word;
        }
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            if (c == '>' || c == '<' || c == '=' || (c == '/' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '>') ||
                SpaceLength(m_s, m_pos, false) > 0)
                break;
            word += Lower(c);
            ++m_pos;
        }
        return word;
    }

    // Attributes: key, optionally '=' and a value, until '>' or '/'; values only need reading
    // past, as a quoted one may hold '>'.
    void SkipAttributes()
    {
        while (m_pos < m_s.size()) {
            SkipSpace();
            if (Next('>') || Next('/') || Word().empty())
                return;
            SkipSpace();
            if (Next('=')) {
                ++m_pos;
                SkipSpace();
                Word();
            }
        }
    }

    // Past the next '>'; whether a '/' came before it (a start tag closed in itself).
    bool SkipToTagEnd()
    {
        bool closed = false;
        for (; m_pos < m_s.size() && m_s[m_pos] != '>'; ++m_pos)
            closed = closed || m_s[m_pos] == '/';
        if (m_pos < m_s.size())
            ++m_pos;
        return closed;
    }

    // Past a comment ("<!--" to "-->") or another declaration ("<!" to '>'); at the '!'.
    void SkipDeclaration()
    {
        ++m_pos;
        if (m_s.substr(m_pos, 2) == "--") {
            const size_t end = m_s.find("-->", m_pos + 2);
            m_pos = end == std::string_view::npos ? m_s.size() : end + 3;
        } else {
            SkipToTagEnd();
        }
    }

private:
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    std::string_view m_s;
    size_t m_pos = 0;
};

// ---- The tree the view builds ----------------------------------------------------------------

// Elements that hold nothing; a tag without a name holds nothing either (the view takes it for
// a piece of text when it looks for a parent).
bool IsVoid(const std::string& name)
{
    return name.empty() || name == "img" || name == "br" || name == "hr" || name == "meta";
}

// The names of start tags left out that are remembered, so that their end tags go with them:
// past this many names the end tags of others count as tags that close nothing.
constexpr size_t kRememberedNames = 4096;

// The elements the view lays out as blocks (a table and its rows are not among them).
bool IsBlock(const std::string& name)
{
    static constexpr std::array<std::string_view, 23> kBlocks = {
        "blockquote", "body", "caption", "center", "dd", "div", "dl",  "dt", "h1", "h2", "h3", "h4",
        "h5",         "h6",   "hr",      "li",     "ol", "p",   "pre", "qt", "td", "th", "ul"};
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// Whether an element may stand directly inside parent; the view moves it up until it may.
bool AllowedIn(const std::string& name, const std::string& parent)
{
    if (name == "dd" || name == "dt")
        return parent == "dl";
    if (name == "tr")
        return parent == "table" || parent == "thead" || parent == "tbody" || parent == "tfoot";
    if (name == "td" || name == "th")
        return parent == "tr";
    if (name == "thead" || name == "tbody" || name == "tfoot" || name == "caption")
        return parent == "table";
    if (name == "body")
        return parent != "head";
    return true;
}

bool IsCell(const std::string& name)
{
    return name == "td" || name == "th";
}

// What a start tag weighs standing in tables tables deep: 3 to that power, and more than any
// budget past 30 tables.
size_t Weight(size_t tables)
{
    size_t weight = 1;
    for (size_t i = 0; i < tables && weight < (size_t{1} << 48); ++i)
        weight *= 3;
    return weight;
}

class TreeBound {
public:
    explicit TreeBound(const MarkupLimitsTag& limits) : m_limits(limits) {}

    /// What becomes of a tag: it goes to the view or not; in place of a start tag left out, the
    /// view may be given a cell to hold the text that follows.
    struct Verdict {
        bool keep = true;
        std::string_view insert;
    };
    /// What becomes of a start tag; the tree takes what goes to the view.
    Verdict Start(const std::string& name, bool closedInItself);
    /// Whether the end tag may go to the view; if so, the tree takes it.
    bool End(const std::string& name);

private:
    struct Plan {
        size_t keep = 0;  // open elements that stay open
        bool newTable = false;
        bool newRow = false;
    };
    Plan PlanStart(const std::string& name) const;
    size_t TablesAround(const Plan& plan) const;
    bool Fits(const Plan& plan, const std::string& name, bool opens) const;
    void Push(const std::string& name);
    void PopTo(size_t keep);
    bool IsOpen(const std::string& name) const;

    MarkupLimitsTag m_limits;
    std::vector<std::string> m_open;  // the open elements, outermost first
    std::unordered_map<std::string, size_t> m_openCount;
    std::unordered_map<std::string, size_t> m_leftOpen;  // start tags left out, not yet ended
    size_t m_tables = 0;
    size_t m_work = 0;
    bool m_tail = false;  // every tag from here on is left out
};

bool TreeBound::IsOpen(const std::string& name) const
{
    const auto found = m_openCount.find(name);
    return found != m_openCount.end() && found->second > 0;
}

// Where the view puts a new element: a cell without a row and a row without a table get
// their own; a <p> closes the <p> it stands in, with the inline elements inside it; a second
// <p> or <li> becomes the first one's sibling; an element that may not stand where it is
// moves up until it may.
TreeBound::Plan TreeBound::PlanStart(const std::string& name) const
{
    Plan plan;
    plan.keep = m_open.size();
    if (IsCell(name) && !IsOpen("tr")) {
        plan.newTable = true;
        plan.newRow = true;
        return plan;
    }
    if (name == "tr" && !IsOpen("table")) {
        plan.newTable = true;
        return plan;
    }
    if (name == "p") {
        size_t block = plan.keep;
        while (block > 0 && !IsBlock(m_open[block - 1]))
            --block;
        if (block > 0 && m_open[block - 1] == "p")
            plan.keep = block;
    }
    if (plan.keep > 0 && (name == "p" || name == "li") && m_open[plan.keep - 1] == name)
        --plan.keep;
    while (plan.keep > 0 && !AllowedIn(name, m_open[plan.keep - 1]))
        --plan.keep;
    return plan;
}

// The tables the element would stand in once placed by the plan, itself not counted.
size_t TreeBound::TablesAround(const Plan& plan) const
{
    size_t closed = 0;
    for (size_t i = plan.keep; i < m_open.size(); ++i)
        closed += m_open[i] == "table" ? 1 : 0;
    return m_tables - closed + (plan.newTable ? 1 : 0);
}

bool TreeBound::Fits(const Plan& plan, const std::string& name, bool opens) const
{
    const size_t added = (plan.newTable ? 1 : 0) + (plan.newRow ? 1 : 0) + (opens ? 1 : 0);
    const size_t tables = TablesAround(plan);
    return plan.keep + added <= m_limits.depth && tables + (name == "table" ? 1 : 0) <= m_limits.tableDepth &&
           m_work + Weight(tables) <= m_limits.work;
}

void TreeBound::Push(const std::string& name)
{
    m_open.push_back(name);
    ++m_openCount[name];
    m_tables += name == "table" ? 1 : 0;
}

void TreeBound::PopTo(size_t keep)
{
    while (m_open.size() > keep) {
        const auto count = m_openCount.find(m_open.back());
        if (--count->second == 0)
            m_openCount.erase(count);
        m_tables -= m_open.back() == "table" ? 1 : 0;
        m_open.pop_back();
    }
}

// A start tag left out leaves the text after it to the element that is open. The view drops
// text that stands in a table or a row outside a cell, so where that element is a table or a
// row, the text gets a cell of its own and the rest of the page goes as text into it: every tag
// after it is left out, and the cell is the last element the tree takes.
TreeBound::Verdict TreeBound::Start(const std::string& name, bool closedInItself)
{
    if (m_tail)
        return {false, {}};
    const bool opens = !closedInItself && !IsVoid(name);
    const Plan plan = PlanStart(name);
    if (Fits(plan, name, opens)) {
        m_work += Weight(TablesAround(plan));
        PopTo(plan.keep);
        if (plan.newTable)
            Push("table");
        if (plan.newRow)
            Push("tr");
        if (opens)
            Push(name);
        return {true, {}};
    }
    if (opens && (m_leftOpen.size() < kRememberedNames || m_leftOpen.count(name) > 0))
        ++m_leftOpen[name];
    const std::string top = m_open.empty() ? std::string() : m_open.back();
    if (top != "table" && top != "tr")
        return {false, {}};
    m_tail = true;
    return {false, top == "tr" ? std::string_view("<td>") : std::string_view("<tr><td>")};
}

// An end tag closes the nearest open element of its name and what is open inside it; the view
// ignores one that closes nothing. One whose start tag was left out goes with it (the deepest
// elements are the ones left out, so it is taken as theirs first).
bool TreeBound::End(const std::string& name)
{
    if (m_tail)
        return false;
    if (auto found = m_leftOpen.find(name); found != m_leftOpen.end() && found->second > 0) {
        --found->second;
        return false;
    }
    if (!IsOpen(name)) {
        if (m_work >= m_limits.work)
            return false;
        ++m_work;
        return true;
    }
    size_t at = m_open.size();
    while (m_open[at - 1] != name)
        --at;
    PopTo(at - 1);
    return true;
}

}  // namespace

std::string BoundMarkup(std::string_view page, const MarkupLimitsTag& limits, size_t* left)
{
    std::string out;
    TreeBound tree(limits);
    TagReader reader(page);
    size_t cut = 0;
    size_t copied = 0;  // the page up to here is in out, or was left out
    while (!reader.AtEnd()) {
        const size_t lt = page.find('<', reader.Position());
        if (lt == std::string_view::npos)
            break;
        reader.MoveTo(lt + 1);
        reader.SkipSpace();
        bool keep = true;
        std::string_view insert;
        if (reader.Next('!')) {
            reader.SkipDeclaration();
        } else if (reader.Next('/')) {
            reader.Skip();
            const std::string name = reader.Word();
            reader.SkipToTagEnd();
            keep = tree.End(name);
        } else {
            const std::string name = reader.Word();
            if (reader.AtSpace())
                reader.SkipAttributes();
            const TreeBound::Verdict verdict = tree.Start(name, reader.SkipToTagEnd());
            keep = verdict.keep;
            insert = verdict.insert;
        }
        if (!keep) {
            out.append(page.substr(copied, lt - copied));
            out.append(insert);
            copied = reader.Position();
            ++cut;
        }
    }
    if (left != nullptr)
        *left = cut;
    if (cut == 0)
        return std::string(page);
    out.append(page.substr(copied));
    return out;
}

}  // namespace varo
