// Setting pages in vertical columns: reading the page document and laying it out, for a page
// like those of the sample (a few poems of about 400 characters with their titles, author lines,
// hits and a note inside a line) and for a page of 100,000 characters, at the column height of a
// window (40 characters) and of a low one (13, where the lines of verse break). The reading and
// the layout are timed apart too.
//
//   vertical_bench [--benchmark_filter=...]
//   vertical_bench --collection=FOLDER
//
// With a collection, every stored page is read and laid out once, and the program prints how long
// that took in all, the slowest page and how many pages took more than 10 ms: processor time of
// the thread, so that a busy machine's other work does not count.

#include "panel/verticallayout.h"
#include "store/filelist.h"
#include "store/pagemarkup.h"
#include "text/codeconverter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using namespace varo;

// A rendered page's template around a cell.
std::string Rendered(const std::string& cell)
{
    return "<html><head>\t\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"><title>全唐詩 "
           "卷八十九</title></head><div align=\"center\"><center><BODY>\t\t<TABLE border=1>\t\t<tr>  <TD height=477 "
           "width=80>卷八十九 二</TD>\t\t<TD height=477 width=450 vAlign=top align=\"center\">" +
           cell + "</TD> \t\t</tr></table></div></div>\t\t</center></BODY></html>";
}

const char* const kLines[] = {"前年別時秋九月，白露吹霜金吹烈。", "離鴻一別影初分，廬山峨峨倚天碧。",
                              "捧排空崖千萬尺，社榜長題高士名。", "自負心機四十年，羞聞社客山中篇。"};

// Poems of four lines under a title and an author line, a hit in every other line and a note
// inside a line now and then, until the page holds about characters characters.
std::string PoemCell(size_t characters)
{
    std::string cell;
    size_t count = 0;
    int anchor = 0;
    for (int poem = 0; count < characters; ++poem) {
        cell += "<h4>喜弟淑再至為長歌</h4><p>" + std::string(kAnnotationStart) + "〔唐〕李渤" +
                std::string(kAnnotationEnd) + "</p>";
        count += 14;
        for (int line = 0; line < 4; ++line) {
            std::string text = kLines[(poem + line) % 4];
            if (line % 2 == 0) {
                text.insert(6, AnchorTag(anchor++) + std::string(kHighlightStart));
                text.insert(6 + AnchorTag(anchor - 1).size() + kHighlightStart.size() + 6, kHighlightEnd);
            }
            if (line == 3 && poem % 3 == 0)
                text += std::string(kAnnotationStart) + "一作長歌行" + std::string(kAnnotationEnd);
            cell += "<p>" + text + "</p>";
            count += 16;
        }
    }
    return cell;
}

struct PageCase {
    const char* name;
    size_t characters;
    double columnHeight;
};

void ReadAndLayOut(benchmark::State& state, const PageCase& page)
{
    const std::string html = Rendered(PoemCell(page.characters));
    CVerticalLayout layout;
    for (auto _ : state) {
        const VerticalPageTag read = ReadVerticalPage(html);
        layout.Layout(read, {.em = 19, .columnHeight = page.columnHeight, .rotatedAdvance = {}});
        benchmark::DoNotOptimize(layout.Glyphs().data());
    }
    state.counters["columns"] = static_cast<double>(layout.Columns().size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * page.characters));
}

void ReadOnly(benchmark::State& state, const PageCase& page)
{
    const std::string html = Rendered(PoemCell(page.characters));
    for (auto _ : state) {
        const VerticalPageTag read = ReadVerticalPage(html);
        benchmark::DoNotOptimize(read.text.data());
    }
}

void LayOutOnly(benchmark::State& state, const PageCase& page)
{
    const VerticalPageTag read = ReadVerticalPage(Rendered(PoemCell(page.characters)));
    CVerticalLayout layout;
    // Rotated characters are measured by the view's font: a call per rotated character.
    const auto measure = [](char32_t) { return 0.55; };
    for (auto _ : state) {
        layout.Layout(read, {.em = 19, .columnHeight = page.columnHeight, .rotatedAdvance = measure});
        benchmark::DoNotOptimize(layout.Glyphs().data());
    }
}

const PageCase kSamplePage{"SamplePage", 400, 760};
const PageCase kSamplePageSmallWindow{"SamplePage/SmallWindow", 400, 260};
const PageCase kLongPage{"LongPage", 100000, 760};

BENCHMARK_CAPTURE(ReadAndLayOut, SamplePage, kSamplePage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadAndLayOut, SamplePageSmallWindow, kSamplePageSmallWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadAndLayOut, LongPage, kLongPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadOnly, LongPage, kLongPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LayOutOnly, LongPage, kLongPage)->Unit(benchmark::kMillisecond);

// Every page of a collection, once.
int LayOutCollection(const std::string& folder)
{
    CFileList store;
    if (!store.Open(CCodeConverter::Utf8ToUtf16(folder), u"Index")) {
        std::fprintf(stderr, "vertical_bench: the text store of %s does not open\n", folder.c_str());
        return 1;
    }
    const auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
    };
    std::string html;
    CVerticalLayout layout;
    double total = 0;
    double slowest = 0;
    uint32_t slowestPage = 0;
    uint32_t over10 = 0;
    const uint32_t pages = store.GetRecordCount();
    for (uint32_t page = 0; page < pages; ++page) {
        if (!store.ReadText(page, html))
            continue;
        const double start = now();
        const VerticalPageTag read = ReadVerticalPage(html);
        layout.Layout(read, {.em = 19, .columnHeight = 760, .rotatedAdvance = {}});
        const double ms = now() - start;
        total += ms;
        over10 += ms > 10 ? 1 : 0;
        if (ms > slowest) {
            slowest = ms;
            slowestPage = page;
        }
    }
    std::printf("pages\t%u\ntotal ms\t%.0f\nmean ms\t%.3f\nslowest ms\t%.3f (page %u)\npages over 10 ms\t%u\n", pages,
                total, pages ? total / pages : 0.0, slowest, slowestPage, over10);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--collection=", 13) == 0)
            return LayOutCollection(argv[i] + 13);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
