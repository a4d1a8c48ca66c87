#include "tools/varo-build/plaintitle.h"

#include "tools/varo-build/pagetext.h"
#include "tools/varo-build/textlines.h"

#include <algorithm>

namespace varo::build {

namespace {

constexpr std::string_view kContinuation = "\\\n";
constexpr std::string_view kSentenceEnds[] = {"。", "！", "？", "；"};

size_t CountCharacters(std::string_view text)
{
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A line of a paragraph, or a piece of a line too long for a page.
struct Line {
    std::string_view text;
    bool breakBefore = true;  // false for the second and later pieces of one line
};

// One piece a page is made of: a heading, a paragraph or a part of one, in the page format.
struct Block {
    std::string text;
    size_t characters = 0;
    bool heading = false;
};

struct VolumeBlocks {
    std::string name;
    std::vector<Block> blocks{};
    bool frontMatter = false;
};

// Whether an annotation is open after the text, given whether it was before: the page format's
// rules ('{' opens, '}' closes, a backslash takes the next character as it is).
bool AnnotationOpenAfter(std::string_view text, bool open)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '{')
            open = true;
        else if (text[i] == '}')
            open = false;
    }
    return open;
}

// Where to cut a line of more than two pages: after the sentence end nearest to pageSize
// characters, from half a page to one and a half; else after pageSize characters. Never between a
// backslash and the character it escapes, which would turn the backslash into a line's
// continuation.
size_t CutOffset(std::string_view line, size_t pageSize)
{
    size_t best = 0;
    size_t bestDistance = SIZE_MAX;
    size_t hardCut = 0;
    size_t characters = 0;
    bool escaping = false;
    for (size_t i = 0; i < line.size() && characters <= pageSize + pageSize / 2;) {
        const bool escaped = escaping;
        escaping = !escaping && line[i] == '\\';
        size_t next = i + 1;
        while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80)
            ++next;
        ++characters;
        const std::string_view character = line.substr(i, next - i);
        const bool sentenceEnd =
            std::find(std::begin(kSentenceEnds), std::end(kSentenceEnds), character) != std::end(kSentenceEnds);
        const size_t distance = characters > pageSize ? characters - pageSize : pageSize - characters;
        if (sentenceEnd && !escaped && characters >= pageSize / 2 && distance < bestDistance) {
            best = next;
            bestDistance = distance;
        }
        if (hardCut == 0 && characters >= pageSize && !escaping)
            hardCut = next;
        i = next;
    }
    return best != 0 ? best : hardCut;
}

// The lines of a paragraph, with every line of more than two pages cut into pieces.
std::vector<Line> LinesOf(const std::vector<std::string_view>& paragraph, size_t pageSize)
{
    std::vector<Line> lines;
    for (std::string_view text : paragraph) {
        bool first = true;
        // Counted once: a line may be the whole file, cut thousands of times.
        size_t characters = CountCharacters(text);
        while (characters > 2 * pageSize) {
            const size_t cut = CutOffset(text, pageSize);
            if (cut == 0 || cut >= text.size())
                break;
            lines.push_back({text.substr(0, cut), first});
            characters -= CountCharacters(text.substr(0, cut));
            text.remove_prefix(cut);
            first = false;
        }
        lines.push_back({text, first});
    }
    return lines;
}

// Whether a page of `characters` characters ends before a block of `next` characters: when taking
// it would bring the page further past the page size than leaving it keeps the page short.
bool EndsPageBefore(size_t characters, size_t next, size_t pageSize)
{
    if (characters >= pageSize)
        return true;
    return characters + next > pageSize && characters + next - pageSize > pageSize - characters;
}

// A paragraph as blocks: one for a paragraph of at most two pages, else its lines grouped into
// pieces of about a page. A piece that starts inside an annotation opens it again.
void AddParagraph(const std::vector<std::string_view>& paragraph, size_t pageSize, std::vector<Block>& blocks)
{
    const std::vector<Line> lines = LinesOf(paragraph, pageSize);
    size_t total = 0;
    for (const Line& line : lines)
        total += CountCharacters(line.text);
    const bool whole = total <= 2 * pageSize;
    bool annotationOpen = false;
    Block block;
    for (const Line& line : lines) {
        const size_t characters = CountCharacters(line.text);
        if (!block.text.empty() && !whole && EndsPageBefore(block.characters, characters, pageSize)) {
            blocks.push_back(std::move(block));
            block = {};
            if (annotationOpen)
                block.text = "{";
        }
        if (!block.text.empty() && block.text != "{" && line.breakBefore)
            block.text += kContinuation;
        block.text += line.text;
        block.characters += characters;
        annotationOpen = AnnotationOpenAfter(line.text, annotationOpen);
    }
    if (!block.text.empty())
        blocks.push_back(std::move(block));
}

// Reads the file into volumes of blocks.
class TitleReader {
public:
    TitleReader(size_t pageSize, const std::string& titleName) : m_pageSize(pageSize), m_titleName(titleName) {}

    void ReadLine(std::string_view line)
    {
        line = TrimBlanks(line);
        if (line.empty()) {
            EndParagraph();
        } else if (line[0] == '#') {
            EndParagraph();
            const size_t level = std::min(line.find_first_not_of('#'), line.size());
            std::string_view name = TrimBlanks(line.substr(level));
            // A heading is one line: a backslash at its end would take the next block into it.
            if (EndsInContinuation(name))
                name = TrimBlanks(name.substr(0, name.size() - 1));
            if (level == 1)
                m_volumes.push_back({name.empty() ? "卷" + std::to_string(m_volumes.size() + 1) : std::string(name)});
            if (!name.empty())
                Current().blocks.push_back({"# " + std::string(name), CountCharacters(name), true});
        } else {
            // A backslash at the end continues the line, which the next line of a paragraph does.
            m_paragraph.push_back(EndsInContinuation(line) ? line.substr(0, line.size() - 1) : line);
        }
    }

    std::vector<VolumeBlocks> Finish()
    {
        EndParagraph();
        if (m_volumes.size() == 1 && m_volumes[0].frontMatter)
            m_volumes[0].name = m_titleName;
        std::erase_if(m_volumes, [](const VolumeBlocks& volume) { return volume.blocks.empty(); });
        return std::move(m_volumes);
    }

private:
    VolumeBlocks& Current()
    {
        if (m_volumes.empty())
            m_volumes.push_back({std::string(kFrontMatterVolume), {}, true});
        return m_volumes.back();
    }

    void EndParagraph()
    {
        if (!m_paragraph.empty())
            AddParagraph(m_paragraph, m_pageSize, Current().blocks);
        m_paragraph.clear();
    }

    size_t m_pageSize;
    const std::string& m_titleName;
    std::vector<VolumeBlocks> m_volumes;
    std::vector<std::string_view> m_paragraph;
};

std::string PageText(std::vector<Block>::const_iterator first, std::vector<Block>::const_iterator last)
{
    std::string text;
    for (auto block = first; block != last; ++block)
        text.append(block->text).append("\n");
    return text;
}

// The blocks of a volume cut into pages near the page size; headings go with what follows them.
std::vector<std::string> Paginate(const std::vector<Block>& blocks, size_t pageSize)
{
    std::vector<std::string> pages;
    size_t first = 0;
    size_t characters = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > first && EndsPageBefore(characters, blocks[i].characters, pageSize)) {
            size_t end = i;
            while (end > first && blocks[end - 1].heading)
                --end;
            if (end > first) {
                pages.push_back(PageText(blocks.begin() + static_cast<ptrdiff_t>(first),
                                         blocks.begin() + static_cast<ptrdiff_t>(end)));
                first = end;
                characters = 0;
                for (size_t carried = end; carried < i; ++carried)
                    characters += blocks[carried].characters;
            }
        }
        characters += blocks[i].characters;
    }
    if (first < blocks.size())
        pages.push_back(PageText(blocks.begin() + static_cast<ptrdiff_t>(first), blocks.end()));
    return pages;
}

}  // namespace

std::vector<PlainTextVolume> SplitPlainTextTitle(std::string_view text, size_t pageSize, const std::string& titleName)
{
    pageSize = std::clamp(pageSize, kMinPageSize, kMaxPageSize);
    TitleReader reader(pageSize, titleName);
    for (size_t start = 0; start < text.size();)
        reader.ReadLine(NextLine(text, start));
    std::vector<PlainTextVolume> volumes;
    for (VolumeBlocks& volume : reader.Finish())
        volumes.push_back({std::move(volume.name), Paginate(volume.blocks, pageSize)});
    return volumes;
}

}  // namespace varo::build
