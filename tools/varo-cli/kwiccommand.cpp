// kwic: the concordance of a search, every hit of the listed pages as a line of context.

#include "tools/varo-cli/batch.h"
#include "tools/varo-cli/commands.h"
#include "tools/varo-cli/jsonwriter.h"
#include "tools/varo-cli/output.h"
#include "tools/varo-cli/querycommand.h"
#include "tools/varo-cli/querytext.h"
#include "tools/varo-cli/searchrunner.h"

#include "panel/catalogueorder.h"
#include "panel/kwicjob.h"
#include "panel/paneltext.h"
#include "panel/tableexport.h"

namespace varo::cli {

namespace {

// The first two lines are the synopsis shown after a usage error. The text also holds the --json
// key list, but unreadable_pages, written only on damage, is not in it.
constexpr char kUsage[] =
    "usage: varo-cli kwic [--width N] [--sort before|after|page|catalogue] [search options] [--json] QUERY\n"
    "       varo-cli kwic --batch [options] < QUERIES\n"
    "\n"
    "Runs the search panel's search for QUERY as 'search' does and shows every hit of the listed\n"
    "pages as a line of context (keyword in context): the hits the result page highlights, with\n"
    "up to N characters of the same cell before and after each. Annotation text is written in\n"
    "braces, as the source format writes it ({, } and \\ of the text itself as \\{, \\} and \\\\).\n"
    "After the summary line, one line per hit: category, title, volume, page label, page number,\n"
    "before, hit, after.\n"
    "\n"
    "  --width N      characters on either side, 0 to 100 (default 12)\n"
    "  --sort S       before: by the characters before the hit, nearest first; after: by the\n"
    "                 characters after it; page: in the order of the result list (the default);\n"
    "                 catalogue: in reading order through the catalogue\n"
    "  --or, --target T, --no-variants, --scope SLOT|all\n"
    "                 as for 'search'\n"
    "  --json         {\"summary\", \"pages\", \"hits\", \"lines\": [{\"page\", \"label\", \"before\", \"hit\",\n"
    "                 \"after\", \"category\", \"title\", \"volume\", \"anchor\", \"edition\"}]}: one\n"
    "                 line per hit the summary counts; \"edition\" (the page's place in a printed\n"
    "                 edition, CHANT 001-1a) only where the collection names one\n"
    "  --batch        one query per line of standard input, one JSON answer per line, with\n"
    "                 \"elapsed_us\" (time in the search and the line collection); a refused\n"
    "                 query answers {\"query\", \"error\"}\n"
    "  --data DIR     the data folder (default: the folder of varo-cli)\n";

// The search options (--or, --target, --no-variants, --scope) are shared with 'search'. The
// SearchRunner and TargetOption read them from the same Arguments.
constexpr OptionSpec kOptions[] = {
    {"--or"},         {"--target", true}, {"--no-variants"}, {"--scope", true}, {"--width", true},
    {"--sort", true}, {"--json"},         {"--batch"},       {"--data", true},  {"--help"},
};

// With no --sort the order is "page". Values must match exactly; anything else is a usage error
// that names the value.
KwicOrder SortOption(const Arguments& args)
{
    const std::string sort = args.Value("--sort").value_or("page");
    if (sort == "before")
        return KwicOrder::Before;
    if (sort == "after")
        return KwicOrder::After;
    if (sort == "page")
        return KwicOrder::Page;
    if (sort == "catalogue")
        return KwicOrder::Catalogue;
    throw UsageError("--sort takes before, after, page or catalogue, not " + sort);
}

// Each line points at its page through line.result, an index into search.results, not by page
// number.
struct KwicAnswer {
    SearchAnswer search;
    std::vector<KwicLineTag> lines;
    std::vector<uint32_t> unreadable;  // result pages the text store could not read
};

class KwicRunner {
public:
    // --width is limited to 0..kMaxKwicWidth. The runner is built after the panel has loaded the
    // catalogue, so a bad --width or --sort is reported only once the data has opened.
    KwicRunner(CliPanel& panel, const Arguments& args)
        : m_panel(panel), m_search(panel, args),
          m_width(static_cast<int>(args.Integer("--width", 0, kMaxKwicWidth, kDefaultKwicWidth))),
          m_order(SortOption(args))
    {}

    KwicAnswer Run(const std::u16string& query)
    {
        // The clock starts before the search and replaces whatever elapsedUs the search set, so
        // batch timing covers both the search and the line collection.
        const auto start = std::chrono::steady_clock::now();
        KwicAnswer answer{m_search.Run(query), {}, {}};
        // If the search refused the query, no lines are collected and the answer carries only that
        // error.
        if (!answer.search.error.empty())
            return answer;
        const CLeftFormModel& model = m_panel.Model();
        // Pages go to the job in result-list order, one for each listed page.
        std::vector<uint32_t> pages;
        for (const SearchNodeTag& result : answer.search.results)
            pages.push_back(result.pageNumber);
        // The job is given the index, keywords, target and variant setting as the model holds them
        // after the search, so the lines show the hits that search found. TakeLines must wait
        // until Wait returns.
        CKwicJob job(model.m_index, model.m_keyWords, model.m_target, model.m_variant != 0, m_width, pages,
                     CKwicJob::DefaultThreads());
        job.Wait();
        job.TakeLines(answer.lines);
        // Pages the job could not read do not throw. They are reported later through DamageReport
        // and in unreadable_pages.
        answer.unreadable = job.UnreadablePages();
        // Catalogue ranks are computed only for the catalogue order and only when the catalogue
        // has a root. Otherwise SortKwicLines gets an empty vector.
        const std::vector<uint64_t> ranks = m_order == KwicOrder::Catalogue && model.m_catalogue.m_root != nullptr
                                                ? CatalogueRanks(*model.m_catalogue.m_root, pages)
                                                : std::vector<uint64_t>{};
        SortKwicLines(answer.lines, m_order, ranks);
        answer.search.elapsedUs = MicrosecondsSince(start);
        return answer;
    }

private:
    CliPanel& m_panel;
    SearchRunner m_search;
    int m_width;
    KwicOrder m_order;
};

std::string AnswerJson(const KwicAnswer& answer, bool withElapsed)
{
    JsonWriter json;
    json.BeginObject().Key("summary").String(answer.search.summary);
    // "pages" counts the result rows and "hits" is the search's own count. The usage text promises
    // one line per hit that count includes.
    json.Key("pages").Number(uint64_t{answer.search.results.size()}).Key("hits").Number(answer.search.hits);
    json.Key("lines").BeginArray();
    for (size_t i = 0; i < answer.lines.size(); ++i) {
        const KwicLineTag& line = answer.lines[i];
        const SearchNodeTag& result = answer.search.results[line.result];
        json.BeginObject();
        json.Key("page").Number(result.pageNumber).Key("label").Number(result.pageLabel);
        json.Key("before").String(MarkedBefore(line)).Key("hit").String(MarkedHit(line));
        json.Key("after").String(MarkedAfter(line));
        json.Key("category").String(result.categoryName).Key("title").String(result.titleName);
        json.Key("volume").String(result.volumeName).Key("anchor").Number(line.anchor);
        // "edition" is written only for lines that have an edition page.
        if (!line.editionPage.empty())
            json.Key("edition").String(line.editionPage);
        json.EndObject();
    }
    json.EndArray();
    // unreadable_pages appears only when the job could not read some page.
    if (!answer.unreadable.empty()) {
        json.Key("unreadable_pages").BeginArray();
        for (const uint32_t page : answer.unreadable)
            json.Number(uint64_t{page});
        json.EndArray();
    }
    if (withElapsed)
        json.Key("elapsed_us").Number(answer.search.elapsedUs);
    json.EndObject();
    return json.Text();
}

void WriteAnswerText(std::FILE* out, const KwicAnswer& answer)
{
    WriteLine(out, DisplayText(answer.search.summary));
    // With no lines, only the summary is printed, without the column header.
    if (answer.lines.empty())
        return;
    WriteLine(out, "類別\t書名\t巻\t頁\tpage\tbefore\thit\tafter");
    // The lines of one page follow each other: its fields are written out once for all of them.
    std::string line;
    std::string pageFields;
    // UINT32_MAX is never a valid result index, so the first line always builds the page fields.
    // Lines from results 0, 0, 2 build the fields twice.
    uint32_t fieldsOf = UINT32_MAX;
    for (const KwicLineTag& kwic : answer.lines) {
        if (kwic.result != fieldsOf) {
            const SearchNodeTag& result = answer.search.results[kwic.result];
            pageFields = FieldText(result.categoryName) + "\t" + FieldText(result.titleName) + "\t" +
                         FieldText(result.volumeName) + "\t" + std::to_string(result.pageLabel) + "\t" +
                         std::to_string(result.pageNumber) + "\t";
            fieldsOf = kwic.result;
        }
        // assign reuses the buffer of line instead of allocating a new string for each hit.
        line.assign(pageFields);
        line.append(FieldText(MarkedBefore(kwic))).append("\t");
        line.append(FieldText(MarkedHit(kwic))).append("\t");
        line.append(FieldText(MarkedAfter(kwic)));
        WriteLine(out, line);
    }
}

// Names the result pages whose lines are missing (the first ten of them), as the other commands
// name an unreadable page.
std::string DamageReport(const KwicAnswer& answer)
{
    // An empty report tells AnswerQueries that nothing was damaged.
    if (answer.unreadable.empty())
        return std::string();
    // With 13 unreadable pages the list names the first ten and ends "and 3 more". With exactly
    // one page it reads "page 7 cannot be read…".
    constexpr size_t kNamed = 10;
    std::string pages;
    for (size_t i = 0; i < answer.unreadable.size() && i < kNamed; ++i)
        pages += (i == 0 ? "" : ", ") + std::to_string(answer.unreadable[i]);
    if (answer.unreadable.size() > kNamed)
        pages += " and " + std::to_string(answer.unreadable.size() - kNamed) + " more";
    return (answer.unreadable.size() == 1 ? "page " : "pages ") + pages +
           " cannot be read from the text store, and their lines are missing: " + DisplayText(kOpenFailedMessage);
}

int RunKwic(const CommandContext& context)
{
    // The operand is checked before the panel opens, so a misused --batch or a missing QUERY is
    // reported without touching the data.
    const std::string operand = BatchOrQueryOperand(context);
    // The panel opens on the --target index and writes its warnings to the error stream.
    // LoadCatalogue must run before KwicRunner so that catalogue ranks and result fields can be
    // found.
    CliPanel panel(context.dataFolder, TargetOption(context.args), context.streams.err);
    panel.LoadCatalogue();
    KwicRunner runner(panel, context.args);
    // AnswerQueries gets six callbacks, in this order: run a query, take its error, write it as
    // JSON, write it as text, take the search's note, and report damaged pages.
    return AnswerQueries<KwicAnswer>(context, operand,
                                     {[&](const std::u16string& query) { return runner.Run(query); },
                                      [](const KwicAnswer& answer) { return answer.search.error; }, AnswerJson,
                                      WriteAnswerText, [](const KwicAnswer& answer) { return answer.search.note; },
                                      DamageReport});
}

}  // namespace

// Registered under the name "kwic" and listed in cli.cpp's kCommands.
const CommandSpec kKwicCommand{"kwic", kUsage, kOptions, RunKwic};

}  // namespace varo::cli
