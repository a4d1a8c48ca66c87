// varo-cli run as a program on a small collection: what each command prints, and its exit codes.

#include "tests/tools/clirunner.h"

#include "engine/index.h"
#include "store/editionpage.h"
#include "store/filelist.h"
#include "text/codeconverter.h"
#include "tools/writer/cataloguewriter.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fstream>
#include <map>

namespace varo::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder holding the full collection, rebuilt in SetUp and
// removed with the fixture. Tests that delete, shrink or grow files there therefore never affect
// one another.
class CliTest : public ::testing::Test {
protected:
    // This runs before every test, so files that an earlier test removed (the annotation index,
    // zlq.dir) or resized (the content file, the variant table) are back in their original form.
    void SetUp() override { WriteCliCollection(m_data.Path()); }

    // Prepends --data so that every command reads this test's collection. The arguments are taken
    // by value, so the insert leaves the caller's vector alone. The default environment gives
    // empty input, the test's own working folder and no closed output.
    CliRun Run(std::vector<std::string> args, const CliEnvironment& environment = {}) const
    {
        args.insert(args.begin(), {"--data", m_data.Path().string()});
        return RunCli(args, environment);
    }

    // The engine's return value for a query on a freshly opened full-text index.
    int EngineReturn(std::u16string query, bool orMode) const
    {
        // Opens its own index instead of going through the program, so the tests can require the
        // CLI to print the engine's return value unchanged. EXPECT rather than ASSERT is used
        // because gtest's ASSERT macros only work in functions returning void.
        CIndex index;
        EXPECT_TRUE(index.Open(m_data.Folder(), u"Index", INDEX_FULL_TEXT));
        return orMode ? index.SearchOr(query, true, true) : index.SearchAnd(query, true, true);
    }

    TempDir m_data;
};

// Builds an environment whose standard input is the given text, which --batch reads one query per
// line.
CliEnvironment Feeding(const std::string& input)
{
    CliEnvironment environment;
    environment.input = input;
    return environment;
}

// Builds an environment that runs the program in the given folder. The catalogue command writes
// zlq.txt into its current folder, so tests point this at a temporary folder.
CliEnvironment InFolder(const fs::path& folder)
{
    CliEnvironment environment;
    environment.workingFolder = folder;
    return environment;
}

// Removes the field ,"elapsed_us":N from the end of a batch answer. (Written out by hand: GCC 12
// warns inside <regex> when sanitizers are on.)
std::string WithoutElapsed(const std::string& line)
{
    // Only the last occurrence is searched for, and it is removed only when at least one digit
    // follows and the next character is '}'. For example {"a":1,"elapsed_us":42} becomes {"a":1},
    // while a field followed by more text is left as it is.
    const std::string field = ",\"elapsed_us\":";
    const size_t start = line.rfind(field);
    if (start == std::string::npos)
        return line;
    size_t end = start + field.size();
    const size_t digits = end;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9')
        ++end;
    if (end == digits || end >= line.size() || line[end] != '}')
        return line;
    return line.substr(0, start) + line.substr(end);
}

// "varo-cli X.Y.Z\n" with three decimal numbers.
bool IsVersionLine(const std::string& text)
{
    // rfind with position 0 tests whether the text starts with the prefix. The last character must
    // be the newline, which the loop below leaves out.
    const std::string prefix = "varo-cli ";
    if (text.rfind(prefix, 0) != 0 || text.empty() || text.back() != '\n')
        return false;
    int numbers = 0;
    bool inNumber = false;
    // A digit that follows anything other than a digit starts a new number. A '.' is allowed only
    // directly after a digit, and any other character fails. For example "1.2.3" counts 3 numbers.
    // "1..2" fails at its second dot, and "1.2.3." ends outside a number, so it fails too.
    for (size_t i = prefix.size(); i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            numbers += inNumber ? 0 : 1;
            inNumber = true;
        } else if (c == '.' && inNumber) {
            inNumber = false;
        } else {
            return false;
        }
    }
    return numbers == 3 && inNumber;
}

// Splits the text at each '\n'. A final piece with no newline after it is dropped: "a\nb\n" and
// "a\nb" give {"a","b"} and {"a"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_F(CliTest, hits_giveHitSetAfterAndOrOr)
{
    // Pages 0 and 4–6 and page 3 hold 詩 and 經 as kPages in clirunner.cpp writes them. Page 2 and
    // page 6 (詩經) hold both, which gives the and-set [2,6] with two hits each.
    const int andReturn = EngineReturn(u"詩 經", false);
    const int orReturn = EngineReturn(u"詩 經", true);

    const CliRun both = Run({"hits", "--json", "詩 經"});
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(both.out, R"({"query":"詩　經","return":)" + std::to_string(andReturn) +
                            R"(,"pages":[2,6],"counts":[2,2]})"
                            "\n");

    // Terms as separate arguments are one query; or lists the first term's pages first.
    const CliRun either = Run({"hits", "--or", "--json", "詩", "經"});
    EXPECT_EQ(either.out, R"({"query":"詩　經","return":)" + std::to_string(orReturn) +
                              R"(,"pages":[0,2,4,5,6,3],"counts":[3,2,1,1,2,1]})"
                              "\n");

    // The text form gives the number of pages, then one tab-separated line per page with its hit
    // count.
    const CliRun text = Run({"hits", "詩 經"});
    EXPECT_EQ(text.out, "query: 詩　經\nreturn: " + std::to_string(andReturn) + "\npages: 2\npage\thits\n2\t2\n6\t2\n");
}

TEST_F(CliTest, hits_followVariantAndCountSwitches)
{
    // 干 matches page 7's 乾 only through the variant table written in WriteCliCollection. With
    // --no-variants the return value and both lists are empty. With --no-count the pages are still
    // listed but counts stays an empty array.
    EXPECT_EQ(Run({"hits", "--json", "干"}).out, R"({"query":"干","return":1,"pages":[7],"counts":[1]})"
                                                 "\n");
    EXPECT_EQ(Run({"hits", "--json", "--no-variants", "干"}).out, R"({"query":"干","return":0,"pages":[],"counts":[]})"
                                                                  "\n");
    const CliRun uncounted = Run({"hits", "--json", "--no-count", "經"});
    EXPECT_NE(uncounted.out.find(R"("pages":[2,3,6],"counts":[]})"), std::string::npos) << uncounted.out;
}

// The kinds open different index files: without the annotation index, kind 1 and the target
// 注釈 (2) fail while kind 2 and the target 正文 (1) work.
TEST_F(CliTest, kindAndTarget_openTheirIndexFiles)
{
    // Only exit codes are checked: 1 is the status used when a data file cannot be opened.
    fs::remove(m_data.Path() / "Index_desc-idx.h");
    EXPECT_EQ(Run({"hits", "--kind", "1", "詩"}).exitCode, 1);
    EXPECT_EQ(Run({"hits", "--kind", "2", "詩"}).exitCode, 0);
    EXPECT_EQ(Run({"search", "--target", "2", "詩"}).exitCode, 1);
    EXPECT_EQ(Run({"search", "--target", "1", "詩"}).exitCode, 0);
    EXPECT_EQ(Run({"render", "--page", "0", "--target", "2", "詩"}).exitCode, 1);
}

TEST_F(CliTest, search_listsScopeResultsInLabelOrder)
{
    // The results follow label order, not page order: labels 1, 1, 3, 5 are pages 2, 5, 4, 0. Page
    // 0's three occurrences of 詩 make one result with 3 hits. Running with no --scope gives the
    // same output as scope 1.
    const std::string scopeOne = R"({"summary":"全部で 4 頁で、6 箇所でした。","pages":4,"hits":6,"results":[)"
                                 R"({"category":"經部","title":"論語","volume":"爲政","label":1,"page":2,"hits":1},)"
                                 R"({"category":"經部","title":"孟子","volume":"梁惠王","label":1,"page":5,"hits":1},)"
                                 R"({"category":"經部","title":"論語","volume":"爲政","label":3,"page":4,"hits":1},)"
                                 R"({"category":"經部","title":"論語","volume":"學而","label":5,"page":0,"hits":3}]})"
                                 "\n";
    EXPECT_EQ(Run({"search", "--json", "詩"}).out, scopeOne);
    EXPECT_EQ(Run({"search", "--json", "--scope", "1", "詩"}).out, scopeOne);

    // Scope 9 is the single entry 本紀, whose only page with 詩 is page 6. The result fields are
    // category, title and volume from the catalogue, then label, page and hit count.
    const std::string history = R"({"category":"史部","title":"史記","volume":"本紀","label":7,"page":6,"hits":1})";
    EXPECT_EQ(Run({"search", "--json", "--scope", "9", "詩"}).out,
              R"({"summary":"全部で 1 頁で、1 箇所でした。","pages":1,"hits":1,"results":[)" + history + "]}\n");

    // Scope all adds the 史部 branch to the summary (5 pages, 7 hits) and lists its result after all
    // of 經部's.
    const CliRun all = Run({"search", "--json", "--scope", "all", "詩"});
    EXPECT_EQ(all.out.substr(0, all.out.find('[')),
              R"({"summary":"全部で 5 頁で、7 箇所でした。","pages":5,"hits":7,"results":)");
    EXPECT_NE(all.out.find(R"("page":0,"hits":3},)" + history + "]}"), std::string::npos) << all.out;

    // In the text form a search with no hits prints only the summary line, without the header row.
    EXPECT_EQ(Run({"search", "--scope", "9", "詩"}).out,
              "全部で 1 頁で、1 箇所でした。\n類別\t書名\t巻\t頁\tpage\thits\n史部\t史記\t本紀\t7\t6\t1\n");
    EXPECT_EQ(Run({"search", "--scope", "9", "孟"}).out, "全部で 0 頁で、0 箇所でした。\n");
}

// A page that names its place in a printed edition gives its lines an "edition"; pages that name
// none (every page above) give none.
TEST(CliEditionPages, kwic_namesTheEditionPageWhereThePageHasOne)
{
    // This builds a separate two-page collection. The first page's "margin" (six characters) is
    // replaced with edition markup, and the three catalogue entries make both pages one volume.
    // With width 1 the line for 習 in 學而時習之 has 之 after it and no text before it.
    TempDir data;
    writer::PageInput marked = SimplePage("c\\v\\0001.htm", U"學而時習之");
    marked.html.replace(marked.html.find("margin"), 6, EditionPageMarkup("CHANT 001-1a"));
    ASSERT_EQ(writer::WriteTextSet(data.Path(), "Index", {marked, SimplePage("c\\v\\0002.htm", U"習")}, {}), "");
    std::string catalogue;
    ASSERT_EQ(
        writer::BuildCatalogueImage({{u"經部", 1, 1, 2, 1}, {u"論語", 2, 1, 2, 1}, {u"學而", 3, 1, 2, 1}}, catalogue),
        "");
    ASSERT_TRUE(writer::WriteFileBytes(data.Path() / "zlq.dir", catalogue));
    const std::string out = RunCli({"--data", data.Path().string(), "kwic", "--json", "--width", "1", "習"}).out;
    EXPECT_NE(out.find(R"("hit":"習","after":"之","category":"經部","title":"論語","volume":"學而","anchor":0,)"
                       R"("edition":"CHANT 001-1a"})"),
              std::string::npos)
        << out;
    // The second page's line ends right after anchor, with no edition field.
    EXPECT_NE(out.find(R"("volume":"學而","anchor":0})"), std::string::npos) << out;  // page 2
}

TEST_F(CliTest, kwic_listsEveryHitWithItsContext)
{
    // The search's list order: pages 2, 5, 4, 0; page 0 reads 詩云詩云詩.
    const auto line = [](int page, int label, const char* volume, const char* title, const char* before,
                         const char* after, int anchor) {
        // This builds one expected JSON line. Anchor is the hit's index within its page, which is
        // why page 0's three hits carry 0, 1 and 2.
        return std::string(R"({"page":)") + std::to_string(page) + R"(,"label":)" + std::to_string(label) +
               R"(,"before":")" + before + R"(","hit":"詩","after":")" + after + R"(","category":"經部","title":")" +
               title + R"(","volume":")" + volume + R"(","anchor":)" + std::to_string(anchor) + "}";
    };
    const std::string p2 = line(2, 1, "爲政", "論語", "", "經", 0), p5 = line(5, 1, "梁惠王", "孟子", "", "", 0),
                      p4 = line(4, 3, "爲政", "論語", "", "", 0), p0a = line(0, 5, "學而", "論語", "", "云", 0),
                      p0b = line(0, 5, "學而", "論語", "云", "云", 1), p0c = line(0, 5, "學而", "論語", "云", "", 2);
    const std::string head = R"({"summary":"全部で 4 頁で、6 箇所でした。","pages":4,"hits":6,"lines":[)";
    // The default order is the search's: one line per hit, grouped by page in label order.
    EXPECT_EQ(Run({"kwic", "--json", "--width", "1", "詩"}).out,
              head + p2 + "," + p5 + "," + p4 + "," + p0a + "," + p0b + "," + p0c + "]}\n");
    // Nearest character before first: none, then 云; equal before, the characters after decide.
    EXPECT_EQ(Run({"kwic", "--json", "--width", "1", "--sort", "before", "詩"}).out,
              head + p5 + "," + p4 + "," + p0a + "," + p2 + "," + p0c + "," + p0b + "]}\n");
    // Sorting by the following character puts empty context first (p5, p4, p0c). Among lines with
    // equal after-context, the preceding character decides (p0a's empty before ahead of p0b's 云).
    // Lines whose keys are fully equal, such as p5 and p4 in each sort, keep the search's order.
    EXPECT_EQ(Run({"kwic", "--json", "--width", "1", "--sort", "after", "詩"}).out,
              head + p5 + "," + p4 + "," + p0c + "," + p0a + "," + p0b + "," + p2 + "]}\n");
    // Catalogue order follows the entries' slots: 學而 (page 0), then 爲政 (pages 2, 4), then 孟子 (page
    // 5).
    EXPECT_EQ(Run({"kwic", "--json", "--width", "1", "--sort", "catalogue", "詩"}).out,
              head + p0a + "," + p0b + "," + p0c + "," + p2 + "," + p4 + "," + p5 + "]}\n");

    // With width 3, page 6 (詩經) can only give one character after the hit and none before. The
    // text form gives an empty field for the missing context.
    EXPECT_EQ(Run({"kwic", "--scope", "9", "--width", "3", "詩"}).out,
              "全部で 1 頁で、1 箇所でした。\n類別\t書名\t巻\t頁\tpage\tbefore\thit\tafter\n"
              "史部\t史記\t本紀\t7\t6\t\t詩\t經\n");
    EXPECT_EQ(Run({"kwic", "--scope", "9", "孟"}).out, "全部で 0 頁で、0 箇所でした。\n");
    // The variant option: 干 finds 乾, and its line shows the form the page holds.
    EXPECT_NE(Run({"kwic", "--json", "--scope", "7", "干"}).out.find(R"("before":"","hit":"乾","after":"史")"),
              std::string::npos);
    EXPECT_NE(Run({"kwic", "--json", "--scope", "7", "--no-variants", "干"}).out.find(R"("lines":[])"),
              std::string::npos);
}

TEST_F(CliTest, stats_countPagesAndHitsPerEntry)
{
    // Depth counts levels below the scope entry and slot is the entry's catalogue position. The
    // counts add up as in the search: 論語 is pages 0, 2 and 4 with 3 + 1 + 1 hits.
    const std::string scopeOne = R"({"slot":1,"level":1,"name":"經部","pages":4,"hits":6,"depth":0},)"
                                 R"({"slot":2,"level":2,"name":"論語","pages":3,"hits":5,"depth":1},)"
                                 R"({"slot":3,"level":3,"name":"學而","pages":1,"hits":3,"depth":2},)"
                                 R"({"slot":4,"level":3,"name":"爲政","pages":2,"hits":2,"depth":2},)"
                                 R"({"slot":5,"level":2,"name":"孟子","pages":1,"hits":1,"depth":1},)"
                                 R"({"slot":6,"level":3,"name":"梁惠王","pages":1,"hits":1,"depth":2})";
    EXPECT_EQ(Run({"stats", "--json", "詩"}).out,
              R"({"summary":"全部で 4 頁で、6 箇所でした。","pages":4,"hits":6,"nodes":[)" + scopeOne + "]}\n");
    // Every top-level entry in turn; the totals are search's for the same query.
    EXPECT_EQ(Run({"stats", "--json", "--scope", "all", "詩"}).out,
              R"({"summary":"全部で 5 頁で、7 箇所でした。","pages":5,"hits":7,"nodes":[)" + scopeOne +
                  R"(,{"slot":7,"level":1,"name":"史部","pages":1,"hits":1,"depth":0},)"
                  R"({"slot":8,"level":2,"name":"史記","pages":1,"hits":1,"depth":1},)"
                  R"({"slot":9,"level":3,"name":"本紀","pages":1,"hits":1,"depth":2}]})"
                  "\n");
    // With a leaf entry as scope, that entry alone is listed, at depth 0 though its level is 3.
    EXPECT_EQ(Run({"stats", "--scope", "4", "詩"}).out,
              "全部で 2 頁で、2 箇所でした。\nslot\tlevel\tdepth\tname\tpages\thits\n4\t3\t0\t爲政\t2\t2\n");
    // Only the first line is compared: the summary. This requires stats and search to count the
    // same set for an or-query.
    const std::string search = Run({"search", "--or", "--scope", "4", "詩 經"}).out;
    EXPECT_EQ(Run({"stats", "--or", "--scope", "4", "詩 經"}).out.substr(0, search.find('\n')),
              search.substr(0, search.find('\n')));
}

// Each batch answer equals the answer of a single run of the same query, whatever came before
// it: an and-query with a term that cannot match empties the hit set, a refused one is skipped.
TEST_F(CliTest, batch_answersEachLineAsASingleRunWould)
{
    const std::vector<std::string> queries = {"詩 經", "詩 *", "經", "ab", "", "詩　經"};
    std::string input;
    for (const std::string& query : queries)
        input += query + "\n";
    for (const std::vector<std::string>& command : {std::vector<std::string>{"hits"},
                                                    {"hits", "--or"},
                                                    {"search", "--scope", "all"},
                                                    {"search", "--or"},
                                                    {"kwic", "--sort", "before"},
                                                    {"stats", "--scope", "all"}}) {
        std::vector<std::string> batchArgs = command;
        batchArgs.push_back("--batch");
        // The batch must print exactly one line per input line, including lines for refused
        // queries. Otherwise the answers could not be matched to the queries by position.
        const CliRun batch = Run(batchArgs, Feeding(input));
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        const std::vector<std::string> answers = Lines(batch.out);
        ASSERT_EQ(answers.size(), queries.size()) << batch.out;
        for (size_t i = 0; i < queries.size(); ++i) {
            std::vector<std::string> singleArgs = command;
            // "--" stops option parsing, so the empty query reaches the command as a query rather
            // than as a missing argument.
            singleArgs.insert(singleArgs.end(), {"--json", "--", queries[i]});
            const CliRun single = Run(singleArgs);
            // Exit code 2 is a refused query. Its batch line carries the query and an error text
            // in place of results, and the loop goes on to the next query.
            if (single.exitCode == 2) {
                EXPECT_NE(answers[i].find(R"({"query":")" + queries[i] + R"(","error":"the query )"), std::string::npos)
                    << answers[i];
                continue;
            }
            EXPECT_NE(answers[i].find(R"(,"elapsed_us":)"), std::string::npos) << answers[i];
            // The timing differs between runs and a single --json run does not print it, so it is
            // stripped before the batch line is compared with the single run's output.
            EXPECT_EQ(WithoutElapsed(answers[i]) + "\n", single.out) << command[0] << " " << queries[i];
        }
    }
}

TEST_F(CliTest, refusedQuery_exits2NamingWhy)
{
    // Each why is matched as a substring of standard error, so the message may say more around it.
    // Every case is tried with each of the four query commands.
    const struct {
        std::string query;
        std::string why;
    } cases[] = {
        {"", "the query is empty"},
        {" \xE3\x80\x80 ", "the query holds only blanks"},
        {"詩a", "'a' (U+0061)"},
        {"詩 1", "'1' (U+0031)"},
        {"詩\t經", "U+0009"},
        {"詩\xC3\xA9", "U+00E9"},
        {"\xE8\xA9", "not valid UTF-8"},
        {"\xC0\x80", "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"hits", "search", "kwic", "stats"}) {
            const CliRun run = Run({command, "--", c.query});
            EXPECT_EQ(run.exitCode, 2) << command << " " << c.query;
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST_F(CliTest, badArguments_exit64)
{
    // Each of these must print the usage text on standard error and exit 64. They are an unknown
    // command or option, a missing or malformed value, an option the command does not take, a
    // query alongside --batch, and out-of-range kind, scope, page, width or sort values.
    const std::vector<std::vector<std::string>> withUsage = {
        {"frob"},
        {"hits"},
        {"hits", "--kind", "3", "詩"},
        {"hits", "--kind=x", "詩"},
        {"hits", "--frob", "詩"},
        {"hits", "--or=1", "詩"},
        {"hits", "--batch", "詩"},
        {"search", "--scope", "0", "詩"},
        {"search", "--target"},
        {"render", "詩"},
        {"render", "--page", "-1", "詩"},
        {"page"},
        {"page", "--page", "0", "--slot", "1"},
        {"page", "--page", "0", "--label", "1"},
        {"catalogue", "extra"},
        {"kwic", "--width", "101", "詩"},
        {"kwic", "--sort", "middle", "詩"},
        {"stats", "--width", "3", "詩"},
        {"stats"},
    };
    for (const auto& args : withUsage) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 64) << args[0];
        EXPECT_NE(run.err.find("usage: varo-cli"), std::string::npos) << run.err;
    }
    // Without --data, or with --data lacking its folder, the program also stops with 64.
    EXPECT_EQ(RunCli({}).exitCode, 64);
    EXPECT_EQ(RunCli({"--data"}).exitCode, 64);

    // Well-formed arguments that name what the collection lacks.
    const std::vector<std::vector<std::string>> missing = {
        {"page", "--page", "8"},          {"render", "--page", "8", "詩"},   {"page", "--slot", "4", "--label", "9"},
        {"page", "--slot", "10"},         {"search", "--scope", "10", "詩"}, {"kwic", "--scope", "10", "詩"},
        {"stats", "--scope", "10", "詩"},
    };
    for (const auto& args : missing) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 64) << args[1] << " " << args[2];
        EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
    }
}

TEST_F(CliTest, helpAndVersion_printToStandardOutput)
{
    for (const char* command : {"hits", "search", "render", "page", "catalogue", "kwic", "stats"}) {
        // No --data is given, because help needs no collection. rfind at position 0 checks that
        // the output starts with the usage line naming the command.
        const CliRun run = RunCli({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind(std::string("usage: varo-cli ") + command, 0), 0u) << run.out;
    }
    EXPECT_EQ(RunCli({"--help"}).out.rfind("usage: varo-cli", 0), 0u);
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(IsVersionLine(version.out)) << version.out;
}

TEST_F(CliTest, unopenableData_exits1WithTheSystemMessage)
{
    const std::vector<std::vector<std::string>> commands = {
        {"hits", "詩"},          {"search", "詩"},        {"render", "--page", "0", "詩"},
        {"page", "--page", "0"}, {"page", "--slot", "1"}, {"kwic", "詩"},
        {"stats", "詩"},
    };
    for (const auto& args : commands) {
        // The folder named absent is never created, so every command fails to open its data. Each
        // must exit 1 with exactly this message and print nothing on standard output.
        std::vector<std::string> withData = {"--data", (m_data.Path() / "absent").string()};
        withData.insert(withData.end(), args.begin(), args.end());
        const CliRun run = RunCli(withData);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "varo-cli: データを開けませんでした。\n");
        EXPECT_EQ(run.out, "");
    }
    // Without its catalogue the panel's commands stop with the panel's message.
    fs::remove(m_data.Path() / "zlq.dir");
    // Catalogue is checked here but not in the list above, because its failure shows when zlq.dir
    // is missing rather than when the whole folder is.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"search", "詩"}, {"catalogue"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "varo-cli: you delete data file!\n");
    }
}

// Page 0's record claims the last 4 GiB - 1 bytes of a content file grown as large (sparse):
// every command that reads the page refuses it with the system's message instead of reading
// 4 GiB and printing garbage.
TEST_F(CliTest, pageClaiming4GiB_exits1WithTheSystemMessage)
{
    const fs::path list = m_data.Path() / "Index-fl.h";
    std::string bytes = ReadFileBytes(list);
    // Overwrites with 0xFF the eight bytes that follow the list header and the default name, the
    // first page's record.
    for (size_t i = 0; i < 8; ++i)
        bytes[kListHeaderSize + kDefaultNameSize + i] = '\xFF';
    ASSERT_TRUE(writer::WriteFileBytes(list, bytes));
    // Grows the content file without writing it, so the test stays fast. The file then holds the
    // range the record claims.
    fs::resize_file(m_data.Path() / "Index-fl.cnt", 0xFFFFFFFF);
    const std::vector<std::vector<std::string>> commands = {
        {"render", "--page", "0", "詩"}, {"page", "--page", "0"}, {"page", "--slot", "3"}};
    for (const auto& args : commands) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "varo-cli: page 0 cannot be read from the text store: データを開けませんでした。\n");
        EXPECT_EQ(run.out, "");
    }
    // The other pages stay readable: page 1 still comes back as it was stored.
    EXPECT_EQ(Run({"page", "--page", "1"}).out, StoredPage(1));

    // A concordance lists the lines of the pages it can read, then names the one it cannot,
    // in text and in JSON, and fails as the commands above do.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"kwic", "--scope", "all", "詩"}, {"kwic", "--scope", "all", "--json", "詩"}}) {
        const CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err,
                  "varo-cli: page 0 cannot be read from the text store, and their lines are missing: "
                  "データを開けませんでした。\n");
        EXPECT_NE(run.out.find("詩"), std::string::npos);
        // The JSON form alone lists the unreadable pages in a field. args[3] is "--json" only in
        // the second command.
        EXPECT_EQ(run.out.find("\"unreadable_pages\":[0]") != std::string::npos, args[3] == "--json");
    }
}

// A variant table grown to 4 GiB (sparse): the commands answer with the groups they could read
// and say on standard error that the rest was left out, instead of going on without a word.
TEST_F(CliTest, hugeVariantTable_isToldOnStandardError)
{
    const fs::path table = m_data.Path() / "yitizi.txt";
    fs::resize_file(table, uint64_t{4} << 30);
    // The expected text comes from VariantTableCutMessage itself, with the path converted to
    // UTF-16 and back, so the test follows the program's wording.
    const std::string told =
        "varo-cli: " +
        CCodeConverter::Utf16ToUtf8(VariantTableCutMessage(CCodeConverter::Utf8ToUtf16(table.string()))) + "\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"hits", "詩"}, {"search", "詩"}}) {
        const CliRun run = Run(args);
        // The commands still succeed and still print results: the cut table is reported, not
        // treated as a failure.
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_EQ(run.err, told) << args[0];
        EXPECT_NE(run.out, "") << args[0];
    }
}

// zlq.dir grown to 20 GiB (sparse, its records first): the commands answer as before, at once.
TEST_F(CliTest, hugeSparseCatalogue_answersAsTheRecordsItHolds)
{
    const std::vector<std::vector<std::string>> commands = {{"catalogue"}, {"search", "--json", "詩"}};
    std::vector<std::string> before;
    // Catalogue writes its listing into the current folder, so both runs use the same temporary
    // folder and never the test's own working folder.
    TempDir current;
    for (const auto& args : commands)
        before.push_back(Run(args, InFolder(current.Path())).out);
    // The size is changed without writing the 20 GiB, and the records at the start are kept. Both
    // commands must give the same bytes as before.
    fs::resize_file(m_data.Path() / "zlq.dir", uint64_t{20} << 30);
    for (size_t i = 0; i < commands.size(); ++i) {
        const CliRun run = Run(commands[i], InFolder(current.Path()));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, before[i]);
    }
}

TEST_F(CliTest, render_writesTheResultDocument)
{
    CIndex index;
    ASSERT_TRUE(index.Open(m_data.Folder(), u"Index", INDEX_FULL_TEXT));
    std::string expected;
    // The engine renders page 0 for 詩 and returns 3, its hit count, which the --count form below
    // must also print.
    ASSERT_EQ(index.RenderResultPage(0, expected, u"詩", 0, false), 3);

    const CliRun run = Run({"render", "--page", "0", "詩"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.out.find(R"(<a name="0002">)"), std::string::npos);

    EXPECT_EQ(Run({"render", "--page", "0", "--count", "詩"}).out, "3\n");
    EXPECT_EQ(Run({"render", "--page", "2", "--count", "詩　經"}).out, "2\n");
    // Unlike hits, render leaves variants off unless --variants is given, so 干 finds page 7's 乾
    // only with that switch.
    EXPECT_EQ(Run({"render", "--page", "7", "--count", "干"}).out, "0\n");
    EXPECT_EQ(Run({"render", "--page", "7", "--count", "--variants", "干"}).out, "1\n");
    // Page 0 holds its text as main text: the main-text target highlights it, the annotation
    // target leaves it plain.
    EXPECT_EQ(Run({"render", "--page", "0", "--count", "--target", "1", "詩"}).out, "3\n");
    EXPECT_EQ(Run({"render", "--page", "0", "--count", "--target", "2", "詩"}).out, "0\n");
    // An empty query is not refused here as it is by the query commands: it exits 0 and prints
    // nothing.
    const CliRun empty = Run({"render", "--page", "0", ""});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
}

TEST_F(CliTest, page_writesStoredPages)
{
    // --page gives page 3's stored HTML as written. --slot gives the first page of that entry:
    // slot 4 (爲政) starts at page 2, its label 3 is page 4, and slot 1 starts at page 0.
    EXPECT_EQ(Run({"page", "--page", "3"}).out, StoredPage(3));
    EXPECT_EQ(Run({"page", "--slot", "4"}).out, StoredPage(2));
    EXPECT_EQ(Run({"page", "--slot", "4", "--label", "3"}).out, StoredPage(4));
    EXPECT_EQ(Run({"page", "--slot", "1"}).out, StoredPage(0));
    // Label 7 exists, but in the next category: the entry does not hold it.
    EXPECT_EQ(Run({"page", "--slot", "4", "--label", "7"}).exitCode, 64);
}

TEST_F(CliTest, catalogue_drawsTreeAndWritesListingToCurrentFolder)
{
    TempDir current;
    const CliRun tree = Run({"catalogue"}, InFolder(current.Path()));
    EXPECT_EQ(tree.exitCode, 0) << tree.err;
    // The bracketed fields are the record's fields as stored. Indentation and the box-drawing
    // characters come from each record's level and whether a later sibling follows it.
    EXPECT_EQ(tree.out,
              "經部  [slot 1, level 1, docID 1, docNo 6, curFileName 5]\n"
              "├─ 論語  [slot 2, level 2, docID 1, docNo 5, curFileName 5]\n"
              "│  ├─ 學而  [slot 3, level 3, docID 1, docNo 2, curFileName 5]\n"
              "│  └─ 爲政  [slot 4, level 3, docID 3, docNo 3, curFileName 1]\n"
              "└─ 孟子  [slot 5, level 2, docID 6, docNo 1, curFileName 1]\n"
              "   └─ 梁惠王  [slot 6, level 3, docID 6, docNo 1, curFileName 1]\n"
              "史部  [slot 7, level 1, docID 7, docNo 2, curFileName 7]\n"
              "└─ 史記  [slot 8, level 2, docID 7, docNo 2, curFileName 7]\n"
              "   └─ 本紀  [slot 9, level 3, docID 7, docNo 2, curFileName 7]\n");
    // The listing written beside the tree has one line per record, nine in all.
    EXPECT_EQ(Lines(ReadFileBytes(current.Path() / "zlq.txt")).size(), 9u);

    const CliRun json = Run({"catalogue", "--json"}, InFolder(current.Path()));
    // Keeps the output up to the end of the first record. Each JSON record also carries its
    // parent's slot, 0 for a top-level entry.
    const std::string records = json.out.substr(0, json.out.find("},{") + 1);
    EXPECT_EQ(records,
              R"({"records":[{"slot":1,"level":1,"name":"經部","docID":1,"docNo":6,"curFileName":5,"parent":0})");
    EXPECT_NE(json.out.find(R"({"slot":9,"level":3,"name":"本紀","docID":7,"docNo":2,"curFileName":7,"parent":8}]})"),
              std::string::npos);
}

// A catalogue made elsewhere may hold names with tabs, line breaks, backslashes and unpaired
// surrogates: the text output escapes them, so that a result stays one line of six fields and a
// record one line of the tree, and JSON stays well-formed UTF-8.
TEST_F(CliTest, namesWithControlCharacters_areEscapedInTextAndValidInJson)
{
    // A single high surrogate with no low surrogate after it. Only zlq.dir is rewritten, so the
    // pages and hits are those of the usual collection.
    const std::u16string lone(1, char16_t(0xD800));
    const std::vector<writer::CatalogueEntry> entries = {
        {u"經部", 1, 1, 6, 5},   {u"論語", 2, 1, 5, 5},     {u"學而", 3, 1, 2, 5},
        {u"爲政", 3, 3, 3, 1},   {u"孟子", 2, 6, 1, 1},     {u"梁惠王", 3, 6, 1, 1},
        {u"史\t部", 1, 7, 2, 7}, {u"史\n記\\", 2, 7, 2, 7}, {u"本" + lone + u"\r", 3, 7, 2, 7},
    };
    std::string catalogue;
    ASSERT_EQ(writer::BuildCatalogueImage(entries, catalogue), "");
    ASSERT_TRUE(writer::WriteFileBytes(m_data.Path() / "zlq.dir", catalogue));

    // In the text form a tab, a line break, a carriage return and a backslash each become a
    // backslash sequence, and the lone surrogate becomes U+FFFD.
    EXPECT_EQ(Run({"search", "--scope", "9", "詩"}).out,
              "全部で 1 頁で、1 箇所でした。\n類別\t書名\t巻\t頁\tpage\thits\n"
              "史\\t部\t史\\n記\\\\\t本\uFFFD\\r\t7\t6\t1\n");
    // In JSON the same characters use JSON's own escapes, and the surrogate is again U+FFFD, so
    // the output stays valid UTF-8.
    EXPECT_NE(Run({"search", "--json", "--scope", "9", "詩"})
                  .out.find(R"({"category":"史\t部","title":"史\n記\\","volume":"本)"
                            "\uFFFD"
                            R"(\r","label":7)"),
              std::string::npos);
    TempDir current;
    const std::vector<std::string> tree = Lines(Run({"catalogue"}, InFolder(current.Path())).out);
    ASSERT_EQ(tree.size(), 9u);
    EXPECT_EQ(tree[6], "史\\t部  [slot 7, level 1, docID 7, docNo 2, curFileName 7]");
    EXPECT_EQ(tree[8], "   └─ 本\uFFFD\\r  [slot 9, level 3, docID 7, docNo 2, curFileName 7]");
}

// No command writes into the data folder, not even the catalogue run from inside it, and the
// page files and listings of the panel do not outlive the process.
TEST_F(CliTest, commands_leaveDataAndTemporaryFoldersAsTheyWere)
{
    // Maps each path under the folder to its size, or to 0 for anything that is not a regular
    // file. An added, removed or resized file therefore changes the map.
    const auto snapshot = [](const fs::path& folder) {
        std::map<std::string, uintmax_t> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
        return files;
    };
    const auto before = snapshot(m_data.Path());
    TempDir temporary;
    const std::vector<std::vector<std::string>> commands = {
        {"hits", "詩"},
        {"search", "--scope", "all", "詩"},
        {"render", "--page", "0", "詩"},
        {"page", "--slot", "3"},
        {"page", "--page", "1"},
        {"catalogue"},
    };
    for (const auto& args : commands) {
        // Running inside the data folder puts catalogue's listing there too if it writes one.
        // TMPDIR points at a folder that must be empty again after every command.
        CliEnvironment environment = InFolder(m_data.Path());
        environment.temporary = temporary.Path();
        const CliRun run = Run(args, environment);
        EXPECT_EQ(run.exitCode, 0) << args[0] << run.err;
        EXPECT_TRUE(fs::is_empty(temporary.Path())) << args[0];
    }
    EXPECT_EQ(snapshot(m_data.Path()), before);
}

// A reader that goes away (varo-cli … | head -1) ends the program as any other end does: its
// private folder goes, and it ends by the closed pipe's signal without a word, as programs do.
TEST_F(CliTest, closedOutput_leavesNothingBehind)
{
    TempDir temporary;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"search", "--batch"}, std::vector<std::string>{"kwic", "詩"}}) {
        // The program's standard output is a pipe no one reads, so its first write raises SIGPIPE.
        // The test requires it to die by that signal with an empty standard error, leaving its
        // temporary folder empty.
        CliEnvironment environment;
        environment.temporary = temporary.Path();
        environment.closedOutput = true;
        environment.input = "詩\n經\n詩 經\n";
        const CliRun run = Run(args, environment);
        EXPECT_EQ(run.signal, SIGPIPE) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
        EXPECT_TRUE(fs::is_empty(temporary.Path())) << args[0];
    }
}

}  // namespace
}  // namespace varo::test
