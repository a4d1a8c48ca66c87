/*
 * Runs a detached thread that sleeps on a semaphore until the first quit signal is noted. It then
 * checks every 50 ms, for the grace time, whether the event loop has taken the signal. If the loop
 * has not, the thread removes the private folders and raises the signal again with its default
 * action.
 */
#include "platform/quitwatchdog.h"

#include "platform/privatefolder.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include <semaphore.h>

namespace varo {

namespace {

sem_t g_arrived;  // posted by the signal handler
std::atomic<int> g_signal{0};
std::atomic<bool> g_taken{false};

void Watch(std::chrono::milliseconds grace)
{
    // Retries while sem_wait fails, which it does when interrupted by a signal.
    while (sem_wait(&g_arrived) != 0) {
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (g_taken.load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (g_taken.load())
        return;
    RemovePrivateFoldersNow();
    const int signal = g_signal.load();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void StartQuitWatchdog(std::chrono::milliseconds grace)
{
    static std::once_flag started;
    std::call_once(started, [grace] {
        if (sem_init(&g_arrived, 0, 0) == 0)
            std::thread(Watch, grace).detach();
    });
}

void NoteQuitSignal(int signal)
{
    int none = 0;
    if (g_signal.compare_exchange_strong(none, signal))
        sem_post(&g_arrived);
}

void QuitSignalTaken()
{
    g_taken.store(true);
}

}  // namespace varo
