// The last resort after a quit signal: when nothing takes the signal within the grace time (the
// desktop program's event loop held by a long layout), the private folders of page files go
// and the process ends by the signal; when the signal is taken, the watchdog stands down.
#include "platform/privatefolder.h"
#include "platform/quitwatchdog.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace varo {
namespace {

using namespace std::chrono_literals;

bool IsEmpty(const std::filesystem::path& folder)
{
    return std::filesystem::is_empty(folder);
}

TEST(QuitWatchdogDeathTest, signalNobodyTakes_removesThePageFilesAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir dir;
    const auto heldLoop = [&dir] {
        CPrivateFolder folder(dir.Folder());
        folder.WriteFile(u"windows.html", "<p>頁</p>");
        StartQuitWatchdog(200ms);
        NoteQuitSignal(SIGTERM);
        std::this_thread::sleep_for(60s);  // the event loop, held
    };
    EXPECT_EXIT(heldLoop(), testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(IsEmpty(dir.Path()));
}

TEST(QuitWatchdogDeathTest, signalTakenInTime_leavesTheShutdownToTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir dir;
    const auto takenLoop = [&dir] {
        CPrivateFolder folder(dir.Folder());
        folder.WriteFile(u"windows.html", "<p>頁</p>");
        StartQuitWatchdog(200ms);
        NoteQuitSignal(SIGTERM);
        QuitSignalTaken();
        std::this_thread::sleep_for(600ms);
        std::exit(IsEmpty(dir.Path()) ? 1 : 0);  // the folder is still there: the program's own
    };
    EXPECT_EXIT(takenLoop(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace varo
