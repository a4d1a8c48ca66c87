#include "panel/verticalpage.h"

#include "panel/pagedisplay.h"
#include "store/pagemarkup.h"
#include "text/codeconverter.h"

#include <algorithm>
#include <array>

namespace varo {

namespace {

bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
}

char Lower(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// The position of the first occurrence of a lower-case needle in text at or after from,
// letter case ignored; npos when there is none.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from)
{
    for (size_t at = text.find('<', from); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (StartsWithNoCase(text.substr(at), needle))
            return at;
    }
    return std::string_view::npos;
}

// The elements whose content a browser does not show as text.
constexpr std::array kHiddenElements = {std::string_view("title"), std::string_view("style"),
                                        std::string_view("script"), std::string_view("textarea")};

// The elements that stand as blocks of their own: each begins and ends a line.
constexpr std::array kBlockElements = {
    std::string_view("p"),       std::string_view("div"),        std::string_view("td"),
    std::string_view("th"),      std::string_view("tr"),         std::string_view("table"),
    std::string_view("li"),      std::string_view("ul"),         std::string_view("ol"),
    std::string_view("dl"),      std::string_view("dt"),         std::string_view("dd"),
    std::string_view("center"),  std::string_view("pre"),        std::string_view("hr"),
    std::string_view("body"),    std::string_view("html"),       std::string_view("tbody"),
    std::string_view("thead"),   std::string_view("tfoot"),      std::string_view("caption"),
    std::string_view("address"), std::string_view("section"),    std::string_view("article"),
    std::string_view("header"),  std::string_view("footer"),     std::string_view("nav"),
    std::string_view("aside"),   std::string_view("blockquote"), std::string_view("form"),
    std::string_view("h1"),      std::string_view("h2"),         std::string_view("h3"),
    std::string_view("h4"),      std::string_view("h5"),         std::string_view("h6")};

template <size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct NamedEntityTag {
    std::string_view name;
    char32_t code;
};

// The named entities pages use, and the punctuation ones a hand-written page may.
constexpr NamedEntityTag kNamedEntities[] = {
    {"amp", U'&'},        {"lt", U'<'},          {"gt", U'>'},         {"quot", U'"'},       {"apos", U'\''},
    {"nbsp", U'\u00A0'},  {"hellip", U'\u2026'}, {"mdash", U'\u2014'}, {"ndash", U'\u2013'}, {"middot", U'\u00B7'},
    {"ldquo", U'\u201C'}, {"rdquo", U'\u201D'},  {"lsquo", U'\u2018'}, {"rsquo", U'\u2019'}, {"emsp", U'\u2003'},
    {"ensp", U'\u2002'},  {"thinsp", U'\u2009'}, {"laquo", U'\u00AB'}, {"raquo", U'\u00BB'}, {"times", U'\u00D7'},
    {"copy", U'\u00A9'},  {"reg", U'\u00AE'}};

// An entity longer than this is no entity: the '&' is text.
constexpr size_t kMaxEntity = 10;

bool IsCharacter(uint32_t code)
{
    return code != 0 && code <= kLastCodePoint && (code < 0xD800 || code > 0xDFFF);
}

// The value of a numeric entity's digits ("#38", "#x26"); 0 when it names no character.
uint32_t NumericEntity(std::string_view body)
{
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 7)
        return 0;
    uint32_t value = 0;
    for (char digit : digits) {
        int d = -1;
        if (digit >= '0' && digit <= '9')
            d = digit - '0';
        else if (hex && Lower(digit) >= 'a' && Lower(digit) <= 'f')
            d = Lower(digit) - 'a' + 10;
        if (d < 0)
            return 0;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    return IsCharacter(value) ? value : 0;
}

// The value of the attribute name="…" of a tag, quoted or not; empty when the tag has none.
std::string_view AttributeValue(std::string_view tag, std::string_view attribute)
{
    for (size_t at = 1; at + attribute.size() < tag.size(); ++at) {
        if (!IsBlank(tag[at - 1]) || !StartsWithNoCase(tag.substr(at), attribute))
            continue;
        size_t i = at + attribute.size();
        while (i < tag.size() && IsBlank(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && IsBlank(tag[i]))
            ++i;
        if (i >= tag.size())
            return {};
        if (tag[i] == '"' || tag[i] == '\'') {
            const size_t end = tag.find(tag[i], i + 1);
            return end == std::string_view::npos ? std::string_view() : tag.substr(i + 1, end - i - 1);
        }
        size_t end = i;
        while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>')
            ++end;
        return tag.substr(i, end - i);
    }
    return {};
}

// The open font and b elements, innermost last, each with what it marks. Beyond the limit an
// element is only counted, so that its end tag closes it and not an outer one.
class ElementStack {
public:
    explicit ElementStack(size_t limit) : m_limit(limit) {}

    void Push(uint8_t style)
    {
        if (m_styles.size() >= m_limit) {
            ++m_uncounted;
            return;
        }
        m_styles.push_back(style);
        for (int bit = 0; bit < 8; ++bit)
            m_open[bit] += (style >> bit) & 1;
    }
    void Pop()
    {
        if (m_uncounted > 0) {
            --m_uncounted;
            return;
        }
        if (m_styles.empty())
            return;  // an end tag without its start
        for (int bit = 0; bit < 8; ++bit)
            m_open[bit] -= (m_styles.back() >> bit) & 1;
        m_styles.pop_back();
    }
    uint8_t Style() const
    {
        uint8_t style = 0;
        for (int bit = 0; bit < 8; ++bit)
            style |= static_cast<uint8_t>((m_open[bit] > 0 ? 1 : 0) << bit);
        return style;
    }

private:
    size_t m_limit;
    std::vector<uint8_t> m_styles;
    size_t m_uncounted = 0;
    std::array<size_t, 8> m_open{};
};

class PageReader {
public:
    PageReader(std::string_view html, const PageReadLimitsTag& limits)
        : m_html(html), m_limits(limits), m_fonts(limits.maxNesting), m_bolds(limits.maxNesting)
    {}

    VerticalPageTag Read()
    {
        size_t at = 0;
        while (at < m_html.size() && !m_page.truncated) {
            const char byte = m_html[at];
            if (byte == '<')
                at = ReadMarkup(at);
            else if (byte == '&')
                at = ReadEntity(at);
            else if (IsBlank(byte))
                at = ReadBlank(at);
            else
                at = ReadCharacter(at);
        }
        EndLine(false);
        // An anchor after the last character names the page's end.
        for (PageAnchorTag& anchor : m_page.anchors)
            anchor.position = std::min(anchor.position, static_cast<uint32_t>(m_page.text.size()));
        return std::move(m_page);
    }

private:
    // Blanks inside a line collapse into one; at a line's start or end they are dropped.
    size_t ReadBlank(size_t at)
    {
        m_pendingBlank = m_lineOpen;
        return at + 1;
    }

    size_t ReadCharacter(size_t at)
    {
        const uint32_t code = CCodeConverter::DecodeUtf8(m_html, at);
        if (code == 0x2028 || code == 0x2029)
            m_pendingBlank = m_lineOpen;
        else if (code >= 0x20 && code != 0x7F)
            Append(IsCharacter(code) ? code : 0xFFFD);
        return at;
    }

    size_t ReadEntity(size_t at)
    {
        const size_t end = m_html.find(';', at + 1);
        if (end != std::string_view::npos && end - at - 1 <= kMaxEntity) {
            const std::string_view body = m_html.substr(at + 1, end - at - 1);
            uint32_t code = 0;
            if (!body.empty() && body[0] == '#') {
                code = NumericEntity(body);
            } else {
                for (const NamedEntityTag& entity : kNamedEntities) {
                    if (entity.name == body)
                        code = entity.code;
                }
            }
            if (code != 0) {
                Append(code);
                return end + 1;
            }
        }
        Append(U'&');
        return at + 1;
    }

    // A tag, a comment or a declaration from the '<' at at; returns where the text goes on.
    size_t ReadMarkup(size_t at)
    {
        const std::string_view rest = m_html.substr(at);
        if (rest.starts_with("<!--")) {
            const size_t end = m_html.find("-->", at + 4);
            return end == std::string_view::npos ? m_html.size() : end + 3;
        }
        const size_t close = m_html.find('>', at);
        if (close == std::string_view::npos)
            return m_html.size();  // an unfinished tag at the end is dropped
        const std::string_view tag = m_html.substr(at, close + 1 - at);
        const bool end = tag.size() > 1 && tag[1] == '/';
        const std::string name = NameOf(tag.substr(end ? 2 : 1));
        if (!end && IsOneOf(name, kHiddenElements)) {
            // Its content is no text: skip to its end tag (or the page's end).
            const size_t hiddenEnd = FindNoCase(m_html, "</" + name, close + 1);
            if (hiddenEnd == std::string_view::npos)
                return m_html.size();
            const size_t endClose = m_html.find('>', hiddenEnd);
            return endClose == std::string_view::npos ? m_html.size() : endClose + 1;
        }
        Apply(tag, name, end);
        return close + 1;
    }

    static std::string NameOf(std::string_view tag)
    {
        std::string name;
        for (char byte : tag) {
            if (IsBlank(byte) || byte == '/' || byte == '>' || name.size() > 10)
                break;
            name += Lower(byte);
        }
        return name;
    }

    void Apply(std::string_view tag, const std::string& name, bool end)
    {
        if (name == "br") {
            EndLine(true);
        } else if (IsOneOf(name, kBlockElements)) {
            EndLine(false);
            if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
                m_heading = end ? 0 : static_cast<uint8_t>(name[1] - '0');
            if (!end && (name == "td" || name == "th"))
                m_cellStarts = !m_page.lines.empty();
        } else if (name == "font") {
            if (end)
                m_fonts.Pop();
            else
                m_fonts.Push(tag == kAnnotationStart ? kPageAnnotation : 0);
        } else if (name == "b" || name == "strong") {
            if (end)
                m_bolds.Pop();
            else
                m_bolds.Push(tag == kHighlightStart ? kPageHighlight : kPageBold);
        } else if (name == "a" && !end) {
            AddAnchor(AttributeValue(tag, "name"));
        }
    }

    void AddAnchor(std::string_view name)
    {
        if (name.empty() || m_page.anchors.size() >= m_limits.maxAnchors)
            return;
        PageAnchorTag anchor;
        anchor.name = CCodeConverter::Utf8ToUtf16(name.substr(0, m_limits.maxAnchorName));
        // An anchor between lines names the first character of the next line.
        anchor.position = static_cast<uint32_t>(m_page.text.size() + (m_lineOpen || m_page.lines.empty() ? 0 : 1));
        m_page.anchors.push_back(std::move(anchor));
    }

    uint8_t Style() const
    {
        return static_cast<uint8_t>(m_fonts.Style() | m_bolds.Style() | (m_heading > 0 ? kPageBold : 0));
    }

    void Append(uint32_t code)
    {
        const size_t units = code > 0xFFFF ? 2 : 1;
        // Room for the line's separator, a blank before the character, and the character.
        if (m_page.text.size() + units + 2 > m_limits.maxTextUnits) {
            m_page.truncated = true;
            return;
        }
        if (!m_lineOpen && !BeginLine())
            return;
        const uint8_t style = Style();
        if (m_pendingBlank)
            AppendUnits(U' ', style);
        m_pendingBlank = false;
        AppendUnits(code, style);
    }

    void AppendUnits(uint32_t code, uint8_t style)
    {
        CCodeConverter::AppendUtf16(m_page.text, code);
        m_page.styles.resize(m_page.text.size(), style);
    }

    bool BeginLine()
    {
        if (m_page.lines.size() >= m_limits.maxLines) {
            m_page.truncated = true;
            return false;
        }
        if (!m_page.lines.empty())
            AppendUnits(U'\n', 0);
        PageLineTag line;
        line.begin = line.end = static_cast<uint32_t>(m_page.text.size());
        line.heading = m_heading;
        line.newCell = m_cellStarts;
        m_cellStarts = false;
        m_page.lines.push_back(line);
        m_lineOpen = true;
        return true;
    }

    // Ends the line being read. A line break ends it even when it is empty (two breaks in a row
    // leave an empty line, as in a browser); a block's edge only ends a line that has text.
    void EndLine(bool lineBreak)
    {
        if (!m_lineOpen && lineBreak && m_page.text.size() + 1 < m_limits.maxTextUnits)
            BeginLine();
        if (!m_lineOpen)
            return;
        m_page.lines.back().end = static_cast<uint32_t>(m_page.text.size());
        m_lineOpen = false;
        m_pendingBlank = false;
    }

    std::string_view m_html;
    PageReadLimitsTag m_limits;
    VerticalPageTag m_page;
    ElementStack m_fonts;
    ElementStack m_bolds;
    uint8_t m_heading = 0;
    bool m_lineOpen = false;
    bool m_pendingBlank = false;
    bool m_cellStarts = false;
};

}  // namespace

VerticalPageTag ReadVerticalPage(std::string_view html, const PageReadLimitsTag& limits)
{
    return PageReader(html, limits).Read();
}

void AppendLine(VerticalPageTag& page, std::u16string_view text, uint8_t style)
{
    if (!page.lines.empty()) {
        page.text += u'\n';
        page.styles.push_back(0);
    }
    PageLineTag line;
    line.begin = static_cast<uint32_t>(page.text.size());
    page.text += text;
    page.styles.resize(page.text.size(), style);
    line.end = static_cast<uint32_t>(page.text.size());
    page.lines.push_back(line);
}

long AnchorPosition(const VerticalPageTag& page, std::u16string_view name)
{
    for (const PageAnchorTag& anchor : page.anchors) {
        if (anchor.name == name)
            return static_cast<long>(anchor.position);
    }
    return -1;
}

namespace {

// The characters a view's text may hold or not for the same page: blanks and line ends, and the
// markers a text document puts around tables and their cells.
bool IsCounted(char16_t unit)
{
    return unit > u' ' && unit != u'\u00A0' && unit != u'\u2028' && unit != u'\u2029' && unit != u'\u3000' &&
           unit != u'\uFFFC' && !(unit >= u'\uFDD0' && unit <= u'\uFDEF');
}

}  // namespace

size_t MatchPosition(std::u16string_view from, size_t position, std::u16string_view to)
{
    size_t counted = 0;
    for (size_t i = 0; i < std::min(position, from.size()); ++i)
        counted += IsCounted(from[i]) ? 1 : 0;
    // Past the last character counted in to: right after it.
    size_t after = 0;
    for (size_t at = 0; at < to.size(); ++at) {
        if (!IsCounted(to[at]))
            continue;
        if (counted-- == 0)
            return at;
        after = at + 1;
    }
    return after;
}

std::vector<TextRangeTag> HitPieces(const VerticalPageTag& page, int first, int anchors)
{
    std::vector<TextRangeTag> pieces;
    const size_t size = page.text.size();
    for (int k = 0; k < anchors; ++k) {
        const long start = AnchorPosition(page, AnchorName(first + k));
        if (start < 0)
            continue;
        const auto next =
            std::upper_bound(page.anchors.begin(), page.anchors.end(), static_cast<uint32_t>(start),
                             [](uint32_t position, const PageAnchorTag& anchor) { return position < anchor.position; });
        const size_t limit = next == page.anchors.end() ? size : next->position;
        size_t end = static_cast<size_t>(start);
        for (size_t at = end; at < limit; ++at) {
            if (page.styles[at] & kPageHighlight)
                end = at + 1;
            else if (page.text[at] != u'\n')
                break;
        }
        if (end > static_cast<size_t>(start))
            pieces.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end)});
    }
    return pieces;
}

}  // namespace varo
