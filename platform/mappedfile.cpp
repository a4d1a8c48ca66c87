/*
 * Gives a read-only view of a whole file: either bytes held in MemoryFiles, or a private mmap of a
 * regular file. Map calls Unmap first, so one object holds at most one view. A real mapping is
 * registered with the SIGBUS guard, and that registration is dropped before munmap. Release lets a
 * reader drop the resident pages of a real mapping that lie behind it.
 */
#include "platform/mappedfile.h"

#include "platform/memoryfiles.h"
#include "platform/nativepath.h"
#include "platform/regularfile.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace varo {

MappedFile::~MappedFile()
{
    Unmap();
}

bool MappedFile::Map(const std::u16string& path)
{
    Unmap();
    if (auto held = MemoryFiles::Find(path)) {
        if (held->size == 0)
            return false;
        m_data = held->data;
        m_size = held->size;
        m_keep = std::move(held->keep);
        m_held = true;
        return true;
    }
    uint64_t size = 0;
    const int fd = OpenRegularFile(ToNativePath(path), size);
    if (fd < 0)
        return false;
    // An empty file, or one larger than SIZE_MAX, is never mapped: view stays MAP_FAILED and Map
    // returns false.
    const bool mappable = size > 0 && size <= SIZE_MAX;
    void* view = mappable ? mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    // The mapping keeps its own reference to the file; the descriptor is not needed any more.
    ::close(fd);
    if (view == MAP_FAILED)
        return false;
    m_data = static_cast<const uint8_t*>(view);
    m_size = static_cast<size_t>(size);
    m_watch = WatchMapping(m_data, m_size);
    return true;
}

void MappedFile::Release(size_t offset, size_t size) const
{
    if (m_data == nullptr || m_held || offset >= m_size)
        return;
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t end = offset + std::min(size, m_size - offset);
    // first rounds offset up and last rounds end down; with 4096-byte pages, offset 100 and size
    // 9000 give end 9100, first 4096 and last 8192, so one page is dropped.
    const size_t first = (offset + page - 1) / page * page;
    const size_t last = end / page * page;
    // Only whole pages: a page partly outside the range may still be read.
    if (first < last)
        madvise(const_cast<uint8_t*>(m_data) + first, last - first, MADV_DONTNEED);
}

void MappedFile::Unmap()
{
    // The watch goes before munmap, so the guard never mends a fault at addresses that no longer
    // belong to this file.
    UnwatchMapping(m_watch);
    m_watch = -1;
    if (m_data != nullptr && !m_held)
        munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_held = false;
    m_keep = nullptr;
}

}  // namespace varo
