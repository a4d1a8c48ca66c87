#pragma once
// Survives a mapped file that is cut short while it is mapped. When another program copies a
// shorter file over a data file in place, reading a page of the mapping past the file's new end
// raises SIGBUS, which would end the program at once and leave its page files behind. The guard
// catches the signal for the mappings it watches, maps a page of zeros where the fault was and
// notes that the mapping lost bytes: the bounded readers carry on over zeros (which are data like
// any other to them) and the owner of the mapping, asking afterwards, answers the operation with
// the system's message. A fault anywhere else ends the program as it would have without the guard.

#include <cstddef>

namespace varo {

/// Watches [data, data + size) of a mapping; the watch's number, or -1 when no more can be
/// watched (the mapping then is not guarded). The first call installs the signal handler.
int WatchMapping(const void* data, size_t size);
/// Stops watching; the mapping may be unmapped after this.
void UnwatchMapping(int watch);
/// Whether a page of the watched mapping was found cut off the file and now reads as zeros.
bool MappingWasCut(int watch);

}  // namespace varo
