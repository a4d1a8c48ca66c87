#include "tools/varo-cli/output.h"

#include <cerrno>

namespace varo::cli {

namespace {

// The program ignores SIGPIPE (main), so a write to a pipe nobody reads fails with EPIPE.
void CheckReader(bool written)
{
    if (!written && errno == EPIPE)
        throw OutputClosed();
}

}  // namespace

void Write(std::FILE* stream, std::string_view text)
{
    if (!text.empty())
        CheckReader(std::fwrite(text.data(), 1, text.size(), stream) == text.size());
}

void WriteLine(std::FILE* stream, std::string_view text)
{
    Write(stream, text);
    CheckReader(std::fputc('\n', stream) != EOF);
}

bool Flush(std::FILE* stream)
{
    const bool flushed = std::fflush(stream) == 0;
    CheckReader(flushed);
    return flushed && std::ferror(stream) == 0;
}

}  // namespace varo::cli
