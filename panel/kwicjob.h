#pragma once
// A concordance collected on worker threads, so that a window stays responsive and both cores
// work: the result pages are cut into blocks, the workers take blocks in turn, and the lines of
// finished blocks are handed over in page order, so the first lines are there almost at once.
// Reading pages and finding their hits only reads the index set; whoever starts a job keeps the
// index set open and unchanged until the job is dropped (dropping it stops and waits).

#include "engine/index.h"
#include "panel/kwic.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace varo {

class CKwicJob {
public:
    /// Starts threads workers (at least one) on the pages (the result pages in list order; a
    /// line's result is the index of its page here), each page's lines as AppendKwicLines cuts
    /// them from the hits LocateHits finds for the query.
    /// finished, when given, is called once on the worker that completes the last block (not
    /// after a Cancel), so that whoever shows the lines need not wait for its next look.
    CKwicJob(const CIndex& index, std::u16string query, int target, bool useVariants, int width,
             std::vector<uint32_t> pages, unsigned threads, std::function<void()> finished = {});
    ~CKwicJob();
    CKwicJob(const CKwicJob&) = delete;
    CKwicJob& operator=(const CKwicJob&) = delete;

    /// Moves the lines of the blocks finished since the last call, in page order, to the end of
    /// lines; true once every page is done (never after a Cancel that came first).
    bool TakeLines(std::vector<KwicLineTag>& lines);
    /// Asks the workers to stop after the page each is on; returns at once.
    void Cancel() { m_cancelled = true; }
    /// Waits until the workers have finished or stopped.
    void Wait();

    size_t PagesDone() const { return m_pagesDone; }
    /// The pages of the finished blocks the text store could not read (damaged data), in page
    /// order: they have no lines, and whoever shows the lines must say so.
    std::vector<uint32_t> UnreadablePages();
    size_t PageCount() const { return m_pages.size(); }
    int Width() const { return m_width; }

    /// Workers for this machine: one per core, at least one, at most four.
    static unsigned DefaultThreads();

private:
    struct Block {
        std::vector<KwicLineTag> lines;
        std::vector<uint32_t> unreadable;
        bool done = false;
    };

    void Work();
    void CollectBlock(size_t block, PageHitsTag& hits);

    const CIndex& m_index;
    const std::u16string m_query;
    const int m_target;
    const bool m_useVariants;
    const int m_width;
    const std::vector<uint32_t> m_pages;
    std::vector<Block> m_blocks;
    std::atomic<size_t> m_nextBlock{0};
    std::atomic<size_t> m_pagesDone{0};
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;       // guards Block::done and the lines of finished blocks
    size_t m_blocksDone = 0;  // under m_mutex
    std::function<void()> m_finished;
    size_t m_nextTaken = 0;
    std::vector<std::thread> m_workers;
};

}  // namespace varo
