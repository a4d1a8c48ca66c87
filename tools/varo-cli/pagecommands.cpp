// render and page: a result page as the renderer makes it, and a stored page as the panel
// shows it, written to standard output byte for byte.

#include "engine/index.h"
#include "platform/nativepath.h"
#include "tools/varo-cli/clipanel.h"
#include "tools/varo-cli/commands.h"
#include "tools/varo-cli/output.h"
#include "tools/varo-cli/querytext.h"

#include <fstream>
#include <iterator>

namespace varo::cli {

namespace {

constexpr char kRenderUsage[] =
    "usage: varo-cli render --page P [--target 0|1|2] [--variants] [--count] QUERY\n"
    "\n"
    "Writes the document that the panel's result page file would hold for page number P (the\n"
    "0-based page record): the page in the result template with every hit of QUERY in the\n"
    "highlighted cell marked and anchored: the hits the search counts on the page. QUERY is\n"
    "taken as the panel holds it after a search, its terms separated by U+3000 or blanks; an\n"
    "empty QUERY gives an empty document.\n"
    "\n"
    "  --page P       the page number (required)\n"
    "  --target T     0 full text (the default), 1 main text, 2 annotations\n"
    "  --variants     highlight every variant form of the terms too\n"
    "  --count        print the number of anchors instead of the document\n"
    "  --data DIR     the data folder (default: the folder of varo-cli)\n";

// Entries given true take a value (--page, --target, --data); the others are bare flags.
constexpr OptionSpec kRenderOptions[] = {
    {"--page", true}, {"--target", true}, {"--variants"}, {"--count"}, {"--data", true}, {"--help"},
};

constexpr char kPageUsage[] =
    "usage: varo-cli page --page P\n"
    "       varo-cli page --slot S [--label L]\n"
    "\n"
    "Writes a stored page as the panel shows it, unchanged: page number P (the 0-based page\n"
    "record), or the first page of the catalogue entry in record slot S, or its page labelled L.\n"
    "\n"
    "  --page P       the page number\n"
    "  --slot S       the catalogue entry, by record slot\n"
    "  --label L      the page label within the entry (default: the entry's first page)\n"
    "  --data DIR     the data folder (default: the folder of varo-cli)\n";

constexpr OptionSpec kPageOptions[] = {
    {"--page", true}, {"--slot", true}, {"--label", true}, {"--data", true}, {"--help"},
};

// A failure here is a data problem, so it ends with kExitData and the system's message for data
// that does not open, not with a usage error.
void OpenIndex(CIndex& index, const std::u16string& dataFolder, int kind)
{
    if (!index.Open(dataFolder, kTextSetName, kind))
        throw CommandFailure(kExitData, DisplayText(kOpenFailedMessage));
}

// The page number of --page, checked against the text store.
uint32_t PageNumber(const CommandContext& context, const CIndex& index)
{
    // The range 0..UINT32_MAX keeps the cast lossless. The default 0 never applies, because both
    // callers make sure --page is present before calling.
    const auto page = static_cast<uint32_t>(context.args.Integer("--page", 0, UINT32_MAX, 0));
    const uint32_t pages = index.FileList().GetRecordCount();
    // With 120 records, --page 120 fails with "pages 0 to 119". An empty store says "no pages"
    // instead of computing pages - 1, which would wrap.
    if (page >= pages) {
        const std::string range = pages == 0 ? "no pages" : "pages 0 to " + std::to_string(pages - 1);
        throw CommandFailure(kExitUsage, "--page " + std::to_string(page) + ": the collection has " + range);
    }
    return page;
}

// A page record the text store refuses (outside the content file, or longer than a page can
// be) is damaged data: the system's message for data that does not open, and which page.
[[noreturn]] void UnreadablePage(int64_t page)
{
    throw CommandFailure(kExitData, "page " + std::to_string(page) +
                                        " cannot be read from the text store: " + DisplayText(kOpenFailedMessage));
}

// A refused read never returns, so an empty string here is a page that really is empty.
std::string ReadPageText(const CIndex& index, uint32_t page)
{
    std::string text;
    if (!index.ReadText(page, text))
        UnreadablePage(page);
    return text;
}

// The options and the query are checked before the index is opened, so usage and query errors come
// before any data error.
int RunRender(const CommandContext& context)
{
    const Arguments& args = context.args;
    if (!args.Has("--page"))
        throw UsageError("render needs --page P");
    const auto target = static_cast<int>(args.Integer("--target", 0, 2, TARGET_FULL_TEXT));
    std::u16string query;
    // Strict decoding makes overlong forms, surrogates and unreadable bytes fail with kExitQuery,
    // instead of being searched as U+FFFD.
    if (!DecodeUtf8Strictly(QueryOperand(context), query))
        throw CommandFailure(kExitQuery, "the query is not valid UTF-8");

    CIndex index;
    // The index kind opened depends on the target, and the model chooses it as the panel would.
    OpenIndex(index, context.dataFolder, CLeftFormModel::IndexKindForTarget(target));
    const uint32_t page = PageNumber(context, index);
    // The renderer reports an unreadable page as a page without hits; look first.
    ReadPageText(index, page);
    std::string document;
    // anchors is the count the renderer returns. With --count only that number is written and the
    // document is dropped.
    const int anchors = index.RenderResultPage(page, document, query, target, args.Has("--variants"));
    if (args.Has("--count"))
        WriteLine(context.streams.out, std::to_string(anchors));
    else
        Write(context.streams.out, document);
    return kExitOk;
}

std::string ReadWholeFile(const std::u16string& path)
{
    // The file is read in binary, so line ends and encoded bytes pass through unchanged.
    std::ifstream in(ToNativePath(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the stream failed but not at end of file, and this check
    // catches that instead of writing an empty page.
    if (!in.good() && !in.eof())
        throw CommandFailure(kExitData, "the page file cannot be read back");
    return bytes;
}

// Why the panel showed nothing for the entry's page: the label is not in the entry (a bad
// argument), or the page it names cannot be read.
[[noreturn]] void ExplainMissingPage(CLeftFormModel& model, int slot, int label)
{
    // The slot has already passed RequireSlot in RunPageOfSlot, so indexing the entry table is
    // within range.
    const CatalogueRecordTag& entry = model.m_catalogue.m_NodeItem[static_cast<size_t>(slot)];
    int64_t record = -1;
    // docID 0 counts as no document, and otherwise docID - 1 is passed. The record found must also
    // fit uint32_t and lie among this entry's pages. A label that maps anywhere else counts as
    // absent, which makes it a usage error.
    const bool found = entry.docID > 0 && model.m_index.FindPage(entry.docID - 1, label, record, entry.docNo) &&
                       record >= 0 && record <= int64_t{UINT32_MAX} && entry.HoldsPage(static_cast<uint32_t>(record));
    // The page exists but ShowPage still failed, so the store could not read it: the data is at
    // fault, not the argument.
    if (found)
        UnreadablePage(record);
    throw CommandFailure(kExitUsage, "slot " + std::to_string(slot) + " (" + FieldText(entry.Name()) +
                                         ") has no page labelled " + std::to_string(label));
}

int RunPageOfSlot(const CommandContext& context)
{
    const Arguments& args = context.args;
    // Slot 0 is outside the accepted range; slots run from 1 to kCatalogueSlots - 1.
    const auto slot = static_cast<int>(args.Integer("--slot", 1, kCatalogueSlots - 1, 1));
    CliPanel panel(context.dataFolder, TARGET_FULL_TEXT, context.streams.err);
    // The catalogue must be loaded before RequireSlot and ShowPage, because both look the slot up
    // in it.
    panel.LoadCatalogue();
    CLeftFormModel& model = panel.Model();
    panel.RequireSlot("--slot", slot);
    const bool firstPage = !args.Has("--label");
    // Any int is accepted as a label, negative ones included. When --label is absent, ShowPage is
    // told to take the first page, so the default 0 goes unused.
    const auto label = static_cast<int>(args.Integer("--label", INT32_MIN, INT32_MAX, 0));
    if (!model.ShowPage(slot, firstPage, label))
        ExplainMissingPage(model, slot, firstPage ? model.m_catalogue.m_NodeItem[slot].curFileName : label);
    // The file the panel shows is written as stored, not the record text from the index.
    Write(context.streams.out, ReadWholeFile(panel.ShownFile()));
    return kExitOk;
}

int RunPage(const CommandContext& context)
{
    const Arguments& args = context.args;
    if (!context.args.Operands().empty())
        throw UsageError("page takes no operands");
    // Exactly one of --page and --slot is required; giving both or neither is a usage error.
    if (args.Has("--page") == args.Has("--slot"))
        throw UsageError("page needs either --page P or --slot S");
    if (args.Has("--slot"))
        return RunPageOfSlot(context);
    // --label means nothing for a bare page number, so it is refused rather than ignored.
    if (args.Has("--label"))
        throw UsageError("--label goes with --slot");
    CIndex index;
    // page has no --target, so the full-text index is opened.
    OpenIndex(index, context.dataFolder, INDEX_FULL_TEXT);
    Write(context.streams.out, ReadPageText(index, PageNumber(context, index)));
    return kExitOk;
}

}  // namespace

// Each spec pairs a command name with its help text, its option table and its runner.
const CommandSpec kRenderCommand{"render", kRenderUsage, kRenderOptions, RunRender};
const CommandSpec kPageCommand{"page", kPageUsage, kPageOptions, RunPage};

}  // namespace varo::cli
