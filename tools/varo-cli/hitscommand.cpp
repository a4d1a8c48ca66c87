// hits: the engine's hit set right after one search on a freshly opened index.

#include "engine/index.h"
#include "panel/leftformmodel.h"
#include "platform/nativepath.h"
#include "tools/varo-cli/batch.h"
#include "tools/varo-cli/commands.h"
#include "tools/varo-cli/jsonwriter.h"
#include "tools/varo-cli/output.h"
#include "tools/varo-cli/querytext.h"

#include <chrono>

namespace varo::cli {

namespace {

// After a usage error, cli.cpp's Synopsis prints the part before the first empty line, which here
// is both usage lines.
constexpr char kUsage[] =
    "usage: varo-cli hits [--or] [--kind 0|1|2] [--no-variants] [--no-count] [--json] QUERY\n"
    "       varo-cli hits --batch [options] < QUERIES\n"
    "\n"
    "Searches QUERY (terms separated by blanks) with SearchAnd, or SearchOr with --or, on the\n"
    "index of the kind (0 full text, the default; 1 annotations; 2 main text) and shows the hit\n"
    "set: the query as the search left it (U+3000 between terms), the value returned, the page\n"
    "numbers in hit-set order and the hits per page.\n"
    "\n"
    "  --or           pages holding any term (default: every term)\n"
    "  --kind K       index kind 0, 1 or 2\n"
    "  --no-variants  variant characters do not count as the same character\n"
    "  --no-count     no hit counting (counts stays empty)\n"
    "  --json         {\"query\", \"return\", \"pages\", \"counts\"}\n"
    "  --batch        one query per line of standard input, one JSON answer per line, with\n"
    "                 \"elapsed_us\" (time in the engine); a refused query answers {\"query\", \"error\"}\n"
    "  --data DIR     the data folder (default: the folder of varo-cli)\n";

// The entries marked true are the ones the usage text gives a value (--kind K, --data DIR). --data
// is listed so that it can also come after the command.
constexpr OptionSpec kOptions[] = {
    {"--or"},   {"--kind", true}, {"--no-variants"}, {"--no-count"},
    {"--json"}, {"--batch"},      {"--data", true},  {"--help"},
};

// The result of one search. counts matches pages entry by entry when counting is on, and it is
// empty with --no-count.
struct HitsAnswer {
    std::u16string query;
    int returned = 0;
    CDWordArray pages;
    CDWordArray counts;
    int64_t elapsedUs = 0;
};

// Opens the index once. In batch mode every line of input then reuses that same index.
class HitsRunner {
public:
    HitsRunner(const std::u16string& dataFolder, int kind, const Arguments& args, std::FILE* warnings)
        : m_or(args.Has("--or")), m_variants(!args.Has("--no-variants")), m_count(!args.Has("--no-count"))
    {
        // The index is opened for the chosen kind. If it fails, the command ends with kExitData
        // before any query is looked at.
        if (!m_index.Open(dataFolder, kTextSetName, kind))
            throw CommandFailure(kExitData, DisplayText(kOpenFailedMessage));
        // The search goes on with the groups read; the user hears that the rest was left out.
        if (m_index.VariantTableCut())
            WriteLine(warnings,
                      "varo-cli: " + DisplayText(VariantTableCutMessage(JoinPath(dataFolder, kVariantTableName))));
    }

    // Every query starts from an empty hit set, as on an index just opened, so that its answer
    // does not depend on the queries before it.
    HitsAnswer Run(std::u16string query)
    {
        m_index.m_hitPages.clear();
        m_index.m_hitCounts.clear();
        m_index.m_hitPageCount = 0;
        HitsAnswer answer;
        // Only the SearchAnd or SearchOr call is timed; copying the hit set and writing JSON are
        // not included.
        const auto start = std::chrono::steady_clock::now();
        answer.returned =
            m_or ? m_index.SearchOr(query, m_count, m_variants) : m_index.SearchAnd(query, m_count, m_variants);
        answer.elapsedUs = MicrosecondsSince(start);
        // A data file cut short under the search: no hit set answers it.
        if (m_index.MappedFileWasCut())
            throw CommandFailure(kExitData, DisplayText(kOpenFailedMessage));
        // The query is stored only after the search, because Run takes its own copy and the search
        // may rewrite it (terms joined by U+3000). The answer shows the rewritten form.
        answer.query = std::move(query);
        answer.pages = m_index.GetHitPages();
        answer.counts = m_index.GetHitCounts();
        return answer;
    }

private:
    CIndex m_index;
    bool m_or;
    bool m_variants;
    bool m_count;
};

// Keys are written in the order query, return, pages, counts. elapsed_us is added only for batch
// answers.
std::string AnswerJson(const HitsAnswer& answer, bool withElapsed)
{
    JsonWriter json;
    json.BeginObject().Key("query").String(answer.query).Key("return").Number(answer.returned);
    json.Key("pages").BeginArray();
    for (uint32_t page : answer.pages)
        json.Number(page);
    json.EndArray().Key("counts").BeginArray();
    for (uint32_t count : answer.counts)
        json.Number(count);
    json.EndArray();
    if (withElapsed)
        json.Key("elapsed_us").Number(answer.elapsedUs);
    json.EndObject();
    return json.Text();
}

void WriteAnswerText(std::FILE* out, const HitsAnswer& answer)
{
    WriteLine(out, "query: " + DisplayText(answer.query));
    WriteLine(out, "return: " + std::to_string(answer.returned));
    WriteLine(out, "pages: " + std::to_string(answer.pages.size()));
    // Empty counts means no count column at all. A page with no count of its own gets "-": pages
    // {12, 40} with counts {3} print "12\t3" and "40\t-".
    const bool counted = !answer.counts.empty();
    WriteLine(out, counted ? "page\thits" : "page");
    for (size_t i = 0; i < answer.pages.size(); ++i) {
        std::string row = std::to_string(answer.pages[i]);
        if (counted)
            row += "\t" + (i < answer.counts.size() ? std::to_string(answer.counts[i]) : std::string("-"));
        WriteLine(out, row);
    }
}

int RunHits(const CommandContext& context)
{
    const Arguments& args = context.args;
    // --kind must be 0 to 2 and defaults to INDEX_FULL_TEXT.
    const int kind = static_cast<int>(args.Integer("--kind", 0, 2, INDEX_FULL_TEXT));
    if (args.Has("--batch")) {
        // This check comes before the index is opened, so a misused --batch costs no data access.
        if (!args.Operands().empty())
            throw UsageError("--batch reads the queries from standard input and takes no QUERY");
        HitsRunner runner(context.dataFolder, kind, args, context.streams.err);
        AnswerLines(context.streams, [&](std::string_view line) {
            std::u16string query;
            // A line that CheckQueryBytes refuses is answered with an error object and the batch
            // goes on. A data file cut short throws inside Run and stops the whole batch.
            const std::string reason = CheckQueryBytes(line, query);
            return reason.empty() ? AnswerJson(runner.Run(query), true) : ErrorAnswer(line, reason);
        });
        return kExitOk;
    }
    // The operand is read before the index opens, so a missing QUERY is a usage error that touches
    // no data.
    const std::string bytes = QueryOperand(context);
    HitsRunner runner(context.dataFolder, kind, args, context.streams.err);
    std::u16string query;
    // The query bytes are checked only after the runner has been created, so any variant-table
    // warning is already printed when a query is refused with kExitQuery.
    if (const std::string reason = CheckQueryBytes(bytes, query); !reason.empty())
        throw CommandFailure(kExitQuery, reason);
    const HitsAnswer answer = runner.Run(query);
    if (args.Has("--json"))
        WriteLine(context.streams.out, AnswerJson(answer, false));
    else
        WriteAnswerText(context.streams.out, answer);
    return kExitOk;
}

}  // namespace

// Registered under the name "hits" and listed in cli.cpp's kCommands.
const CommandSpec kHitsCommand{"hits", kUsage, kOptions, RunHits};

}  // namespace varo::cli
