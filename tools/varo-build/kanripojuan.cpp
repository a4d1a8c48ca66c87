#include "tools/varo-build/kanripojuan.h"

#include "store/editionpage.h"
#include "text/codeconverter.h"
#include "tools/varo-build/textlines.h"

#include <algorithm>
#include <cctype>

namespace varo::build {

namespace {

constexpr std::string_view kLineEndMark = "¶";
constexpr std::string_view kPageBreakStart = "<pb:";
// A line of the page format that goes on in the next one.
constexpr std::string_view kContinuation = "\\\n";
// Entity names are short words; anything longer after a '&' is text.
constexpr size_t kMaxEntityName = 32;
constexpr size_t kShownMarker = 60;

bool IsNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The length of a marker such as <md:…> at the start of text: '<', letters, ':', anything but
// angle brackets, '>'; 0 when text does not start with one.
size_t MarkerLength(std::string_view text)
{
    size_t i = 1;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    if (i == 1 || i >= text.size() || text[i] != ':')
        return 0;
    const size_t end = text.find_first_of("<>", i);
    return end != std::string_view::npos && text[end] == '>' ? end + 1 : 0;
}

// The length of an entity &name; at the start of text, 0 when text does not start with one.
size_t EntityLength(std::string_view text)
{
    size_t i = 1;
    while (i < text.size() && i <= kMaxEntityName && IsNameCharacter(text[i]))
        ++i;
    return i > 1 && i < text.size() && text[i] == ';' ? i + 1 : 0;
}

// A piece of page text in the page format: the characters the format reads as markup escaped.
void AppendPageFormat(std::string& out, std::string_view text)
{
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
}

// Builds the pages of one juan line by line.
class JuanReader {
public:
    explicit JuanReader(KanripoJuan& juan) : m_juan(juan) {}

    const std::string& BaseEdition() const { return m_baseEdition; }

    std::string ReadLine(std::string_view line, size_t number)
    {
        m_line = number;
        if (line.starts_with('#')) {
            ReadProperty(line);
            return {};
        }
        if (TrimBlanks(line).empty()) {
            EndParagraph();
            return {};
        }
        const size_t stars = line.find_first_not_of('*');
        m_inHeading = stars > 0 && stars != std::string_view::npos && line[stars] == ' ';
        if (m_inHeading) {
            EndParagraph();
            line.remove_prefix(stars);
        }
        if (std::string error = ReadContent(line); !error.empty())
            return error;
        if (m_inHeading)
            EndHeading();
        return {};
    }

    void Finish()
    {
        EndParagraph();
        FinishPage();
        if (m_droppedMarkers > 0)
            m_juan.warnings.push_back("line " + std::to_string(m_firstMarkerLine) + ": dropped " +
                                      std::to_string(m_droppedMarkers) + " markers other than page breaks, such as " +
                                      m_firstMarker);
    }

private:
    void ReadProperty(std::string_view line)
    {
        if (StartsWithNoCase(line, "#+TITLE:") && m_juan.title.empty())
            m_juan.title = TrimBlanks(line.substr(8));
        else if (StartsWithNoCase(line, "#+PROPERTY:")) {
            const std::string_view property = TrimBlanks(line.substr(11));
            if (StartsWithNoCase(property, "BASEEDITION ") && m_baseEdition.empty())
                m_baseEdition = TrimBlanks(property.substr(12));
        }
    }

    // The text of a line: plain text, printed line ends, page breaks, entities and other markers.
    std::string ReadContent(std::string_view line)
    {
        size_t i = 0;
        while (i < line.size()) {
            const std::string_view rest = line.substr(i);
            if (rest.starts_with(kLineEndMark)) {
                LineEnd();
                i += kLineEndMark.size();
            } else if (rest.starts_with(kPageBreakStart)) {
                const size_t end = rest.find('>');
                if (end == std::string_view::npos)
                    return "line " + std::to_string(m_line) + ": the page break " + std::string(kPageBreakStart) +
                           "… is not closed by '>' on its line";
                PageBreak(rest.substr(kPageBreakStart.size(), end - kPageBreakStart.size()));
                i += end + 1;
            } else if (const size_t marker = rest[0] == '<' ? MarkerLength(rest) : 0; marker > 0) {
                DropMarker(rest.substr(0, marker));
                i += marker;
            } else if (const size_t entity = rest[0] == '&' ? EntityLength(rest) : 0; entity > 0) {
                Entity(rest.substr(1, entity - 2));
                i += entity;
            } else {
                const size_t next = std::min(line.find_first_of("<&\xC2", i + 1), line.size());
                Text(line.substr(i, next - i));
                i = next;
            }
        }
        return {};
    }

    void Text(std::string_view text)
    {
        if (m_inHeading) {
            m_heading += text;
            return;
        }
        if (m_paragraph.empty()) {
            // A paragraph that starts with '#' would be read as a heading.
            if (text.starts_with('#'))
                m_paragraph += '\\';
        } else {
            for (; m_pendingLineEnds > 0; --m_pendingLineEnds)
                m_paragraph += kContinuation;
        }
        m_pendingLineEnds = 0;
        AppendPageFormat(m_paragraph, text);
    }

    // A printed line ends: the next text goes on a new line of the same paragraph. Line ends
    // before the paragraph's first text (the one after a page break that starts a page) and after
    // its last show nothing.
    void LineEnd()
    {
        if (!m_inHeading && !m_paragraph.empty())
            ++m_pendingLineEnds;
    }

    void EndParagraph()
    {
        if (!m_paragraph.empty())
            m_page.text.append(m_paragraph).append("\n");
        m_paragraph.clear();
        m_pendingLineEnds = 0;
    }

    void EndHeading()
    {
        const std::string_view heading = TrimBlanks(m_heading);
        if (!heading.empty()) {
            if (m_juan.heading.empty())
                m_juan.heading = heading;
            m_page.text += "# ";
            AppendPageFormat(m_page.text, heading);
            m_page.text += '\n';
        }
        m_heading.clear();
    }

    // The page so far ends and the next begins; a paragraph or heading on both sides of the break
    // is cut there.
    void PageBreak(std::string_view name)
    {
        if (m_inHeading)
            EndHeading();
        EndParagraph();
        FinishPage();
        m_page.editionPage = EditionPageOfBreak(name);
        // A tab is the one control character a source text may hold; an edition page is a line.
        std::replace(m_page.editionPage.begin(), m_page.editionPage.end(), '\t', ' ');
        if (m_page.editionPage.size() > kMaxEditionPageBytes) {
            m_juan.warnings.push_back("line " + std::to_string(m_line) + ": the page break <pb:" + std::string(name) +
                                      "> names no edition page of at most 100 bytes; the page has none");
            m_page.editionPage.clear();
        }
        if (m_juan.edition.empty()) {
            const size_t first = name.find('_');
            const size_t last = name.rfind('_');
            if (first != last)
                m_juan.edition = name.substr(first + 1, last - first - 1);
        }
        m_seenBreak = true;
    }

    void FinishPage()
    {
        // Text before the first page break is a page only when there is any.
        if (m_seenBreak || !m_page.text.empty())
            m_juan.pages.push_back(std::move(m_page));
        m_page = {};
        m_notedEntities.clear();
    }

    // An entity becomes its character; one that names no character becomes the geta mark. Each
    // character that stands for something else gets a note in the page's margin.
    void Entity(std::string_view name)
    {
        std::string character;
        const char32_t gaiji = GaijiCharacter(name);
        if (gaiji != 0)
            CCodeConverter::AppendUtf8(character, gaiji);
        else if (name == "amp" || name == "lt" || name == "gt")
            character = name == "amp" ? "&" : name == "lt" ? "<" : ">";
        else
            character = kMissingCharacter;
        const bool missing = gaiji == 0 && character == kMissingCharacter;
        if (missing)
            m_juan.warnings.push_back("line " + std::to_string(m_line) + ": &" + std::string(name) +
                                      "; names no character varo can give; shown as " + std::string(kMissingCharacter));
        const bool noted = std::find(m_notedEntities.begin(), m_notedEntities.end(), name) != m_notedEntities.end();
        if ((gaiji != 0 || missing) && !noted) {
            m_notedEntities.emplace_back(name);
            m_page.notes.push_back(character + " " + (missing ? "&" + std::string(name) + ";" : std::string(name)));
        }
        Text(character);
    }

    void DropMarker(std::string_view marker)
    {
        if (m_droppedMarkers++ > 0)
            return;
        // A warning names the marker, not a line's worth of it: at most kShownMarker bytes.
        size_t shown = std::min(marker.size(), kShownMarker);
        while (shown < marker.size() && (static_cast<unsigned char>(marker[shown]) & 0xC0) == 0x80)
            --shown;
        m_firstMarker = std::string(marker.substr(0, shown)) + (shown < marker.size() ? "…" : "");
        m_firstMarkerLine = m_line;
    }

    KanripoJuan& m_juan;
    KanripoPage m_page;
    std::string m_paragraph;       // the paragraph being read, in the page format
    size_t m_pendingLineEnds = 0;  // printed line ends since its last text
    std::string m_heading;         // the heading being read
    bool m_inHeading = false;
    bool m_seenBreak = false;
    std::string m_baseEdition;
    std::vector<std::string> m_notedEntities;  // the entities of the page given a note
    size_t m_line = 0;
    size_t m_droppedMarkers = 0;
    std::string m_firstMarker;
    size_t m_firstMarkerLine = 0;
};

}  // namespace

char32_t GaijiCharacter(std::string_view entityName)
{
    if (!entityName.starts_with("KR") || entityName.size() < 3 || entityName.size() > 8)
        return 0;
    uint32_t number = 0;
    for (char c : entityName.substr(2)) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    return number <= kLastGaijiCharacter - kFirstGaijiCharacter ? kFirstGaijiCharacter + number : 0;
}

std::string EditionPageOfBreak(std::string_view pageBreak)
{
    const size_t first = pageBreak.find('_');
    if (first == std::string_view::npos)
        return std::string(pageBreak);
    const size_t last = pageBreak.rfind('_');
    const std::string_view page = pageBreak.substr(last + 1);
    if (first == last)
        return std::string(page);
    return std::string(pageBreak.substr(first + 1, last - first - 1)) + " " + std::string(page);
}

std::string ParseKanripoJuan(std::string_view text, KanripoJuan& juan)
{
    juan = {};
    JuanReader reader(juan);
    size_t number = 0;
    for (size_t start = 0; start < text.size();)
        if (std::string error = reader.ReadLine(NextLine(text, start), ++number); !error.empty())
            return error;
    reader.Finish();
    if (juan.edition.empty())
        juan.edition = reader.BaseEdition();
    return {};
}

}  // namespace varo::build
