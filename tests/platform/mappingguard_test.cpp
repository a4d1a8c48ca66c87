// A mapped file cut short by another program while it is mapped: the pages it lost read as
// zeros instead of ending the program with SIGBUS, and the mapping says that it was cut. A fault
// in memory the guard does not watch still ends the program.
#include "platform/mappedfile.h"
#include "platform/nativepath.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace varo {
namespace {

constexpr size_t kPage = 4096;

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

TEST(MappingGuard, fileCutWhileMapped_readsZerosAndSaysSo)
{
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "data";
    const std::string bytes = Pattern(4 * kPage);
    ASSERT_TRUE(writer::WriteFileBytes(file, bytes));
    MappedFile view;
    ASSERT_TRUE(view.Map(JoinPath(dir.Folder(), u"data")));
    EXPECT_EQ(view.Data()[3 * kPage], bytes[3 * kPage]);
    EXPECT_FALSE(view.WasCut());

    std::filesystem::resize_file(file, kPage + 10);  // in place, as cp over it does
    EXPECT_EQ(view.Data()[3 * kPage + 5], 0);
    EXPECT_EQ(view.Data()[2 * kPage], 0);
    EXPECT_TRUE(view.WasCut());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.Data()), kPage + 10), bytes.substr(0, kPage + 10));

    // A mapping made again is whole, and watched afresh.
    ASSERT_TRUE(view.Map(JoinPath(dir.Folder(), u"data")));
    EXPECT_FALSE(view.WasCut());
    EXPECT_EQ(view.Size(), kPage + 10);
}

// Memory the guard does not watch (a mapping of someone else's) faults as it did without it.
TEST(MappingGuardDeathTest, faultOutsideAWatchedMapping_endsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempDir dir;
    const std::filesystem::path file = dir.Path() / "data";
    ASSERT_TRUE(writer::WriteFileBytes(file, Pattern(4 * kPage)));
    MappedFile watched;  // installs the guard
    ASSERT_TRUE(watched.Map(JoinPath(dir.Folder(), u"data")));
    const auto unwatchedFault = [&file] {
        const int fd = ::open(file.c_str(), O_RDONLY);
        const auto* view = static_cast<const volatile char*>(mmap(nullptr, 4 * kPage, PROT_READ, MAP_PRIVATE, fd, 0));
        std::filesystem::resize_file(file, kPage);
        return view[3 * kPage];
    };
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer takes the fault itself: it reports the bus error and ends the program.
    EXPECT_DEATH(unwatchedFault(), "BUS");
#else
    EXPECT_EXIT(unwatchedFault(), testing::KilledBySignal(SIGBUS), "");
#endif
}

}  // namespace
}  // namespace varo
