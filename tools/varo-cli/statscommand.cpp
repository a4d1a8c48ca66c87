// stats: where the hits of a search cluster, pages and hits per catalogue entry of the scope.

#include "tools/varo-cli/batch.h"
#include "tools/varo-cli/commands.h"
#include "tools/varo-cli/jsonwriter.h"
#include "tools/varo-cli/output.h"
#include "tools/varo-cli/querycommand.h"
#include "tools/varo-cli/querytext.h"
#include "tools/varo-cli/searchrunner.h"

#include "panel/hitstatistics.h"

namespace varo::cli {

namespace {

constexpr char kUsage[] =
    "usage: varo-cli stats [search options] [--json] QUERY\n"
    "       varo-cli stats --batch [options] < QUERIES\n"
    "\n"
    "Runs the search panel's search for QUERY as 'search' does and counts the listed pages and\n"
    "their hits per catalogue entry: the scope first, then every entry below it that holds a\n"
    "listed page, in catalogue order. A page counts for the first entry of each level that holds\n"
    "it, as the result list names its title and volume, so the entries of one level add up to\n"
    "the summary. After the summary line, one line per entry: slot, level, depth below the\n"
    "scope, name, pages, hits.\n"
    "\n"
    "  --or, --target T, --no-variants, --scope SLOT|all\n"
    "                 as for 'search'; with all, every top-level entry and the entries below it\n"
    "  --json         {\"summary\", \"pages\", \"hits\", \"nodes\": [{\"slot\", \"level\", \"name\",\n"
    "                 \"pages\", \"hits\", \"depth\"}]}; \"pages\" and \"hits\" are the summary's\n"
    "  --batch        one query per line of standard input, one JSON answer per line, with\n"
    "                 \"elapsed_us\" (time in the search and the counting); a refused query\n"
    "                 answers {\"query\", \"error\"}\n"
    "  --data DIR     the data folder (default: the folder of varo-cli)\n";

constexpr OptionSpec kOptions[] = {
    {"--or"},   {"--target", true}, {"--no-variants"}, {"--scope", true},
    {"--json"}, {"--batch"},        {"--data", true},  {"--help"},
};

// Pairs the search answer with the per-entry rows counted from its results.
struct StatsAnswer {
    SearchAnswer search;
    std::vector<StatNodeTag> nodes;
};

StatsAnswer Count(SearchRunner& runner, const std::u16string& query)
{
    // The timer starts before the search and overwrites the runner's elapsed time, so elapsed_us
    // covers both the search and the counting.
    const auto start = std::chrono::steady_clock::now();
    StatsAnswer answer{runner.Run(query), {}};
    const std::vector<SearchNodeTag>& results = answer.search.results;
    const std::vector<ScopeResultsTag>& scopes = answer.search.scopes;
    for (size_t i = 0; i < scopes.size(); ++i) {
        // A scope with no node gets no rows, though its results still count in the totals.
        if (scopes[i].node == nullptr)
            continue;
        // Each scope owns the results from its firstResult up to the next scope's. With offsets 0,
        // 12 and 30 over 41 results, the second scope gets 12..29 and the last gets 30..40.
        const size_t end = i + 1 < scopes.size() ? scopes[i + 1].firstResult : results.size();
        const std::vector<SearchNodeTag> own(results.begin() + static_cast<ptrdiff_t>(scopes[i].firstResult),
                                             results.begin() + static_cast<ptrdiff_t>(end));
        // The statistics are computed per scope over that scope's own results, so with --scope all
        // each top-level entry's rows follow the previous entry's.
        for (StatNodeTag& node : HitStatistics(*scopes[i].node, own))
            answer.nodes.push_back(std::move(node));
    }
    answer.search.elapsedUs = MicrosecondsSince(start);
    return answer;
}

std::string AnswerJson(const StatsAnswer& answer, bool withElapsed)
{
    JsonWriter json;
    json.BeginObject().Key("summary").String(answer.search.summary);
    // "pages" and "hits" are the search totals, not sums over the nodes, which may repeat pages
    // across levels.
    json.Key("pages").Number(uint64_t{answer.search.results.size()}).Key("hits").Number(answer.search.hits);
    json.Key("nodes").BeginArray();
    for (const StatNodeTag& node : answer.nodes) {
        json.BeginObject().Key("slot").Number(node.slot).Key("level").Number(node.level);
        json.Key("name").String(node.name).Key("pages").Number(node.pages).Key("hits").Number(node.hits);
        json.Key("depth").Number(node.depth).EndObject();
    }
    json.EndArray();
    if (withElapsed)
        json.Key("elapsed_us").Number(answer.search.elapsedUs);
    json.EndObject();
    return json.Text();
}

void WriteAnswerText(std::FILE* out, const StatsAnswer& answer)
{
    WriteLine(out, DisplayText(answer.search.summary));
    // As in search, the summary is written even when no entry holds a listed page.
    if (answer.nodes.empty())
        return;
    WriteLine(out, "slot\tlevel\tdepth\tname\tpages\thits");
    for (const StatNodeTag& node : answer.nodes) {
        // FieldText keeps a name with tabs or line ends within its column of the row.
        WriteLine(out, std::to_string(node.slot) + "\t" + std::to_string(node.level) + "\t" +
                           std::to_string(node.depth) + "\t" + FieldText(node.name) + "\t" +
                           std::to_string(node.pages) + "\t" + std::to_string(node.hits));
    }
}

int RunStats(const CommandContext& context)
{
    // The operand is taken before the collection is opened, so usage errors come first.
    const std::string operand = BatchOrQueryOperand(context);
    CliPanel panel(context.dataFolder, TargetOption(context.args), context.streams.err);
    panel.LoadCatalogue();
    SearchRunner runner(panel, context.args);
    // No damage callback is given, so the exit code reflects only refusals and query errors.
    return AnswerQueries<StatsAnswer>(context, operand,
                                      {[&](const std::u16string& query) { return Count(runner, query); },
                                       [](const StatsAnswer& answer) { return answer.search.error; }, AnswerJson,
                                       WriteAnswerText, [](const StatsAnswer& answer) { return answer.search.note; }});
}

}  // namespace

const CommandSpec kStatsCommand{"stats", kUsage, kOptions, RunStats};

}  // namespace varo::cli
