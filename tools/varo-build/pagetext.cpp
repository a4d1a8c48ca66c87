#include "tools/varo-build/pagetext.h"

#include "engine/index.h"
#include "store/cellpositions.h"
#include "store/editionpage.h"
#include "store/pagerender.h"
#include "text/codeconverter.h"
#include "tools/varo-build/textlines.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace varo::build {

namespace {

constexpr std::string_view kLineBreak = "<br>";

void AppendEscaped(std::string& out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += c;
    }
}

// One paragraph's (or heading's) content with its annotations marked up: its lines, joined by
// line breaks. An annotation left open at the end of the paragraph is closed there; a '}' outside
// an annotation and a '{' inside one are ordinary text.
std::string MarkUpLines(const std::vector<std::string_view>& lines)
{
    std::string out;
    bool inAnnotation = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (n > 0)
            out += kLineBreak;
        const std::string_view line = lines[n];
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                AppendEscaped(out, line[++i]);
            } else if (c == '{' && !inAnnotation) {
                out += kAnnotationStart;
                inAnnotation = true;
            } else if (c == '}' && inAnnotation) {
                out += kAnnotationEnd;
                inAnnotation = false;
            } else {
                AppendEscaped(out, c);
            }
        }
    }
    if (inAnnotation)
        out += kAnnotationEnd;
    return out;
}

// The lines of one paragraph or heading from start on: a line that ends in a continuation
// backslash takes the next line with it (the backslash dropped), whatever that line starts with;
// a blank line or the end of the text ends it all the same.
std::vector<std::string_view> NextParagraph(std::string_view text, size_t& start)
{
    std::vector<std::string_view> lines;
    while (start < text.size()) {
        std::string_view line = TrimBlanks(NextLine(text, start));
        if (line.empty() && !lines.empty())
            break;
        if (line.empty())
            continue;
        if (!EndsInContinuation(line)) {
            lines.push_back(line);
            break;
        }
        lines.push_back(TrimBlanks(line.substr(0, line.size() - 1)));
    }
    return lines;
}

std::string MarkUpBody(std::string_view text)
{
    std::string body;
    size_t start = 0;
    while (start < text.size()) {
        std::vector<std::string_view> lines = NextParagraph(text, start);
        if (lines.empty())
            break;
        if (!lines[0].empty() && lines[0][0] == '#') {
            lines[0] = TrimBlanks(lines[0].substr(1));
            body += "<h4>" + MarkUpLines(lines) + "</h4>";
        } else {
            body += "<p>" + MarkUpLines(lines) + "</p>";
        }
    }
    return body;
}

}  // namespace

bool EndsInContinuation(std::string_view line)
{
    size_t run = 0;
    while (run < line.size() && line[line.size() - 1 - run] == '\\')
        ++run;
    return run % 2 == 1;
}

std::string EscapeHtml(std::string_view text)
{
    std::string out;
    for (char c : text)
        AppendEscaped(out, c);
    return out;
}

std::string WrapPlainText(std::string_view text, const PageFrame& frame)
{
    // The text cell is the wide one, whichever side the label puts it on.
    const std::string textCell = "<TD width=450 vAlign=top>" + MarkUpBody(text) + "</TD>";
    std::string margin = EscapeHtml(frame.margin);
    if (!frame.editionPage.empty())
        margin.append(kLineBreak).append(EditionPageMarkup(frame.editionPage));
    for (const std::string& note : frame.notes)
        margin.append(kLineBreak).append(EscapeHtml(note));
    const std::string marginCell = "<TD width=80 vAlign=top align=\"center\">" + margin + "</TD>";
    std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>" +
                       EscapeHtml(frame.title) +
                       "</title></head><body><table border=1 cellPadding=4 cellSpacing=1><tr>";
    html += frame.label % 2 == 0 ? textCell + marginCell : marginCell + textCell;
    html += "</tr></table></body></html>\n";
    return html;
}

std::array<std::u32string, 3> IndexedTexts(std::string_view html, uint64_t label, const PositionRulesTag& rules)
{
    std::vector<std::unique_ptr<HTMLNode>> nodes;
    render::ParseNodes(html, nodes);
    std::vector<std::unique_ptr<FilterItem>> items;
    render::SplitFilterItems(*nodes[label % 2 + 1], items);
    std::array<std::u32string, 3> texts;
    std::array<CPositionCounter, 3> counters{CPositionCounter(0, rules), CPositionCounter(1, rules),
                                             CPositionCounter(2, rules)};
    ForEachCellChar(items, rules, [&](const CellCharTag& c) {
        for (size_t kind = 0; kind < texts.size(); ++kind) {
            const uint32_t position = counters[kind].Next(c);
            if (position == kNoPosition)
                continue;
            // A wall's positions hold no character: a filler that has no slot.
            texts[kind].resize(position, kWallFiller);
            texts[kind] += c.codePoint;
        }
    });
    return texts;
}

uint64_t CharacterCount(const std::u32string& text)
{
    return static_cast<uint64_t>(std::count_if(text.begin(), text.end(), [](char32_t c) { return c != kWallFiller; }));
}

}  // namespace varo::build
