/*
 * Extracts a short label for a stored page. PageOpening parses the page into nodes, takes the
 * longer text of the second and third, and starts at kHeadingStart when it occurs there. It then
 * keeps the first line that holds more than blanks, with tags dropped. The helpers work on UTF-8
 * bytes; only that line is converted to UTF-16, where the common entities are read and the text is
 * cut to a count of characters.
 */
#include "panel/pageopening.h"

#include "store/pagemarkup.h"
#include "store/pagerender.h"
#include "text/codeconverter.h"

#include <memory>
#include <vector>

namespace varo {

namespace {

bool StartsWithTag(std::string_view tag, std::string_view name)
{
    if (tag.size() < name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // OR-ing 0x20 turns ASCII capitals into lower case, so <P> and <H1> match the lower-case
        // names; digits are unchanged by it.
        if ((tag[i] | 0x20) != name[i])
            return false;
    }
    // The name must be the whole tag name, so "p" matches "p class=…" and "p/" but not "pre".
    return tag.size() == name.size() || tag[name.size()] == ' ' || tag[name.size()] == '/';
}

// A tag that ends a line of text: a paragraph, a heading, a line break, a division.
bool EndsLine(std::string_view tag)
{
    if (!tag.empty() && tag.front() == '/')
        tag.remove_prefix(1);
    for (std::string_view name : {"p", "br", "h1", "h2", "h3", "h4", "h5", "h6", "div", "tr", "td", "li"}) {
        if (StartsWithTag(tag, name))
            return true;
    }
    return false;
}

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The first line of the text that holds more than blanks, tags dropped.
std::string FirstLine(std::string_view cell)
{
    std::string line;
    for (size_t i = 0; i < cell.size();) {
        if (cell[i] != '<') {
            line += cell[i++];
            continue;
        }
        const size_t end = cell.find('>', i);
        if (end == std::string_view::npos)
            break;
        // A line-ending tag ends the line when text has already been gathered; one met while only
        // blanks were gathered drops them and starts afresh.
        if (EndsLine(cell.substr(i + 1, end - i - 1))) {
            if (!Trimmed(line).empty())
                break;
            line.clear();
        }
        i = end + 1;
    }
    return std::string(Trimmed(line));
}

void ReadEntities(std::u16string& text)
{
    static const std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&nbsp;", u' '}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&amp;", u'&'}};
    // &amp; is read last, so "&amp;lt;" becomes "&lt;" and is not read again into "<".
    for (const auto& [entity, unit] : kEntities) {
        for (size_t at = text.find(entity); at != std::u16string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), 1, unit);
    }
}

std::u16string Shortened(std::u16string text, size_t maxCharacters)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        CCodeConverter::DecodeUtf16(text, i);
        // DecodeUtf16 moves i past a whole surrogate pair, so characters are counted rather than
        // code units. The cut happens only when more text follows: with maxCharacters 2, u"長信怨"
        // becomes u"長信…", but u"長信" stays whole.
        if (++characters == maxCharacters && i < text.size())
            return text.substr(0, i) + u"…";
    }
    return text;
}

}  // namespace

std::u16string PageOpening(std::string_view page, size_t maxCharacters)
{
    std::vector<std::unique_ptr<HTMLNode>> nodes;
    render::ParseNodes(page, nodes);
    if (nodes.size() < 3)
        return {};
    const std::string& first = nodes[1]->GetText();
    const std::string& second = nodes[2]->GetText();
    const std::string_view cell = second.size() > first.size() ? second : first;
    std::string_view opening = cell;
    if (const size_t heading = cell.find(kHeadingStart); heading != std::string_view::npos)
        opening = cell.substr(heading);
    std::u16string text = CCodeConverter::Utf8ToUtf16(FirstLine(opening));
    ReadEntities(text);
    return Shortened(std::move(text), maxCharacters);
}

}  // namespace varo
