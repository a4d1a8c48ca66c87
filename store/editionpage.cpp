#include "store/editionpage.h"

#include "store/pagerender.h"

#include <memory>
#include <vector>

namespace varo {

namespace {

// The marker's text with the entities the builder writes decoded; false when it is not a line of
// text.
bool DecodeText(std::string_view text, std::string& out)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '<' || c == '>')
            return false;
        bool decoded = false;
        if (c == '&')
            for (const auto& [entity, character] : kEntities)
                if (text.substr(i).starts_with(entity)) {
                    out += character;
                    i += entity.size();
                    decoded = true;
                    break;
                }
        if (!decoded)
            out += text[i++];
    }
    return true;
}

}  // namespace

std::string EditionPageOf(std::string_view page, int textCell)
{
    std::vector<std::unique_ptr<HTMLNode>> nodes;
    render::ParseNodes(page, nodes);
    const std::string& margin = nodes[textCell == 0 ? 2 : 1]->GetText();
    const size_t start = margin.find(kEditionPageStart);
    if (start == std::string::npos)
        return {};
    const size_t first = start + kEditionPageStart.size();
    const size_t end = margin.find(kEditionPageEnd, first);
    // Written out, each byte of an edition page takes at most an entity of six bytes (&quot;).
    if (end == std::string::npos || end - first > kMaxEditionPageBytes * 6)
        return {};
    std::string editionPage;
    if (!DecodeText(std::string_view(margin).substr(first, end - first), editionPage) ||
        editionPage.size() > kMaxEditionPageBytes)
        return {};
    return editionPage;
}

std::string EditionPageMarkup(std::string_view editionPage)
{
    std::string out(kEditionPageStart);
    for (char c : editionPage) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    out += kEditionPageEnd;
    return out;
}

}  // namespace varo
