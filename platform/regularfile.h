#pragma once
// Opening a data file for reading without waiting on it. A data folder may hold anything under
// a data file's name: a named pipe (which an ordinary open waits on until a writer comes), a
// device or a folder. Such a file is refused at once, as a missing one is.

#include <cstdint>
#include <string>

namespace varo {

/// Opens the file at nativePath (a path as ToNativePath gives it) for reading when it is a
/// regular file; the descriptor (close-on-exec, blocking reads) and its size, or -1 for
/// anything else, missing or not readable. Never blocks: the open does not wait for a pipe's
/// writer, and what was opened is checked before it is read.
int OpenRegularFile(const std::string& nativePath, uint64_t& size);

}  // namespace varo
