#include "platform/mappingguard.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace varo {

namespace {

// One watched mapping. The handler only reads these atomics; a watch is valid while end is not 0.
struct WatchTag {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

// A CIndex maps four files (header, postings and the two pair files); a few open at once.
constexpr size_t kWatches = 64;
std::array<WatchTag, kWatches> g_watches;
std::mutex g_watchesLock;  // between watching and unwatching; the handler takes no lock
uintptr_t g_pageSize = 4096;
struct sigaction g_previous {};

// Async-signal-safe: atomics and mmap only.
extern "C" void OnBusError(int signal, siginfo_t* info, void*)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (info->si_code != SI_USER) {
        for (WatchTag& watch : g_watches) {
            const uintptr_t end = watch.end.load(std::memory_order_acquire);
            if (end == 0 || address < watch.begin.load(std::memory_order_acquire) || address >= end)
                continue;
            // A private page of zeros in place of the page the file lost; reading it again works.
            void* page = reinterpret_cast<void*>(address & ~(g_pageSize - 1));
            if (mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
                watch.cut.store(true, std::memory_order_release);
                return;
            }
            break;
        }
    }
    // Not ours to mend: what the signal does without the guard, once the read is tried again
    // (or at once, for a signal sent by a program).
    sigaction(SIGBUS, &g_previous, nullptr);
    if (info->si_code == SI_USER)
        raise(signal);
}

void InstallHandler()
{
    g_pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGBUS, &action, &g_previous);
}

}  // namespace

int WatchMapping(const void* data, size_t size)
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    const std::lock_guard lock(g_watchesLock);
    for (size_t i = 0; i < kWatches; ++i) {
        WatchTag& watch = g_watches[i];
        if (watch.end.load() != 0)
            continue;
        const auto begin = reinterpret_cast<uintptr_t>(data);
        watch.cut.store(false);
        watch.begin.store(begin, std::memory_order_release);
        watch.end.store(begin + size, std::memory_order_release);
        return static_cast<int>(i);
    }
    return -1;
}

void UnwatchMapping(int watch)
{
    if (watch < 0 || static_cast<size_t>(watch) >= kWatches)
        return;
    const std::lock_guard lock(g_watchesLock);
    g_watches[static_cast<size_t>(watch)].end.store(0, std::memory_order_release);
    g_watches[static_cast<size_t>(watch)].begin.store(0, std::memory_order_release);
}

bool MappingWasCut(int watch)
{
    return watch >= 0 && static_cast<size_t>(watch) < kWatches &&
           g_watches[static_cast<size_t>(watch)].cut.load(std::memory_order_acquire);
}

}  // namespace varo
