#pragma once
// Writing to the standard streams.

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace varo::cli {

/// The reader of the output went away (a pipe closed early, as by `| head -1`). Writing stops
/// there and the command ends, cleaning up on the way out as at any other end.
class OutputClosed : public std::runtime_error {
public:
    OutputClosed() : std::runtime_error("the output was closed") {}
};

/// Writes text; throws OutputClosed when the stream's reader has gone.
void Write(std::FILE* stream, std::string_view text);
/// Writes text and a line end; throws OutputClosed when the stream's reader has gone.
void WriteLine(std::FILE* stream, std::string_view text);
/// Writes what the stream holds back; throws OutputClosed when its reader has gone, and
/// returns false when it could not be written otherwise.
bool Flush(std::FILE* stream);

}  // namespace varo::cli
