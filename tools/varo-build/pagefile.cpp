#include "tools/varo-build/pagefile.h"

#include "store/filelist.h"
#include "tools/varo-build/buildlimits.h"
#include "tools/varo-build/validtext.h"

#include <cerrno>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::build {

namespace fs = std::filesystem;

namespace {

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string ErrnoText()
{
    return std::generic_category().message(errno);
}

// The file an open descriptor reads, with every link resolved. The tree was checked when it was
// listed, but a folder or link may have been swapped since: this is the file actually read.
fs::path ResolvedPath(int fd, const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (error)
        resolved = fs::canonical(path, error);  // no /proc: the path as it resolves now
    return error ? fs::path() : resolved;
}

// Appends at most limit + 1 bytes, so that a file grown beyond the limit since it was listed is
// seen to be too large without being read whole.
bool ReadAtMost(int fd, uint64_t limit, std::string& bytes)
{
    char buffer[1 << 16];
    while (bytes.size() <= limit) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    return true;
}

// A file of the source tree to read, and how the messages about it name it.
struct TreeFile {
    const std::string& path;
    std::string what;    // "the page 經部\論語\學而\0001.txt", "the file KR1h0004/KR1h0004_001.txt"
    std::string mustBe;  // what its text must be, for the message that refuses it
    std::function<std::string(uint64_t)> checkSize;  // a message when the file is too large
};

std::string ReadTreeFile(const SourceTree& tree, const TreeFile& file, std::string& bytes)
{
    // Not blocking: a page swapped for a named pipe must not stop the build.
    const FileDescriptor descriptor(::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.Get() < 0)
        return "cannot read " + file.path + ": " + ErrnoText();
    struct stat status {};
    if (::fstat(descriptor.Get(), &status) != 0)
        return "cannot read " + file.path + ": " + ErrnoText();
    if (!S_ISREG(status.st_mode))
        return file.what + " is not a regular file";
    if (!tree.root.empty()) {
        const fs::path resolved = ResolvedPath(descriptor.Get(), file.path);
        if (!IsInsideFolder(resolved, tree.root))
            return file.what + " is read from " + Printable(resolved.string()) + ", outside the source folder";
    }
    if (std::string error = file.checkSize(static_cast<uint64_t>(status.st_size)); !error.empty())
        return error;
    bytes.clear();
    bytes.reserve(static_cast<size_t>(status.st_size));
    if (!ReadAtMost(descriptor.Get(), kMaxPageBytes, bytes))
        return "cannot read " + file.path + ": " + ErrnoText();
    if (std::string error = file.checkSize(bytes.size()); !error.empty())
        return error;
    if (std::string fault = TextFault(bytes, true); !fault.empty())
        return file.what + " holds " + fault + "; " + file.mustBe;
    // A byte-order mark says how the file is encoded; it is not part of the page's text.
    bytes.erase(0, bytes.size() - WithoutByteOrderMark(bytes).size());
    return {};
}

}  // namespace

std::string ReadPageFile(const SourceTree& tree, const SourcePage& page, std::string& bytes)
{
    return ReadTreeFile(tree,
                        {page.file, "the page " + page.recordName, "a page must be UTF-8 text",
                         [&page](uint64_t size) { return CheckPageSize(size, page.recordName); }},
                        bytes);
}

std::string ReadSourceFile(const SourceTree& tree, const std::string& file, const std::string& shownName,
                           std::string& bytes)
{
    static_assert(kMaxPageBytes == 33554432, "the message below names the limit");
    const auto checkSize = [&shownName](uint64_t size) -> std::string {
        if (size <= kMaxPageBytes)
            return {};
        return "the file " + shownName + " has " + std::to_string(size) +
               " bytes; varo-build reads source files of at most 33,554,432 bytes (32 MiB): split it in two";
    };
    return ReadTreeFile(tree, {file, "the file " + shownName, "a source text must be UTF-8 text", checkSize}, bytes);
}

}  // namespace varo::build
