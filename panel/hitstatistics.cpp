/*
 * Counts result pages and hits per catalogue entry under a scope and lists them in tree order. The
 * scope is credited with every result. Then each depth below it is taken in turn, and
 * CFirstHolderIndex credits each result page to the entry of that depth that holds it. Emit then
 * walks the tree depth-first and outputs only the nodes that received a count, with their display
 * label and path.
 */
#include "panel/hitstatistics.h"

#include "panel/scopelookup.h"

#include <unordered_map>

namespace varo {

namespace {

struct Counts {
    uint64_t pages = 0;
    uint64_t hits = 0;
};

using CountsByNode = std::unordered_map<const ContentsNodeTag*, Counts>;

// Keeps the order of the parents and then of their children, so each depth stays in tree order.
std::vector<const ContentsNodeTag*> ChildrenOf(const std::vector<const ContentsNodeTag*>& nodes)
{
    std::vector<const ContentsNodeTag*> children;
    for (const ContentsNodeTag* node : nodes)
        for (const auto& child : node->children)
            children.push_back(child.get());
    return children;
}

// The names from the top of the catalogue down to node, separated as the scope label separates
// them; the tree's root has none.
std::u16string PathOf(const ContentsNodeTag& node)
{
    // Stops at the root, whose level is below 1. A title 論語 under the category 經部 gives "經部\論語".
    std::u16string path = node.name;
    for (const ContentsNodeTag* above = node.parent; above != nullptr && above->level >= 1; above = above->parent)
        path = above->name + u"\\" + path;
    return path;
}

std::u16string LabelOf(const ContentsNodeTag& node)
{
    // A volume right below a title is labelled with both names, joined by an ideographic space.
    if (node.level == 3 && node.parent != nullptr && node.parent->level == 2)
        return node.parent->name + u"\u3000" + node.name;
    return node.name;
}

void Emit(const ContentsNodeTag& node, int depth, const CountsByNode& counts, std::vector<StatNodeTag>& out)
{
    // Only nodes present in counts are emitted. The scope is always present, so it comes first
    // even with no results.
    if (const auto found = counts.find(&node); found != counts.end())
        out.push_back({node.slot, node.level, depth, node.name, found->second.pages, found->second.hits, LabelOf(node),
                       PathOf(node)});
    for (const auto& child : node.children)
        Emit(*child, depth + 1, counts, out);
}

}  // namespace

std::vector<StatNodeTag> HitStatistics(const ContentsNodeTag& scope, const std::vector<SearchNodeTag>& results)
{
    CountsByNode counts;
    Counts& total = counts[&scope];
    for (const SearchNodeTag& result : results) {
        ++total.pages;
        total.hits += result.hitCount;
    }
    // Depth by depth below the scope, every page goes to the first entry of the depth that holds it.
    for (auto depth = ChildrenOf({&scope}); !depth.empty(); depth = ChildrenOf(depth)) {
        const CFirstHolderIndex holders(depth);
        for (const SearchNodeTag& result : results) {
            if (const ContentsNodeTag* holder = holders.Find(result.pageNumber)) {
                Counts& entry = counts[holder];
                ++entry.pages;
                entry.hits += result.hitCount;
            }
        }
    }
    std::vector<StatNodeTag> out;
    Emit(scope, 0, counts, out);
    return out;
}

}  // namespace varo
