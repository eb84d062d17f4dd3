#include "MemoryPages.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

void ReleaseWholePages(void* begin, size_t length) {
  static const uintptr_t pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
  const uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
  const uintptr_t last = (start + length) / pageSize * pageSize;
  // A failure only keeps the pages resident.
  if (first < last)
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void ReturnLargeFreedBlocksPromptly() {
  // The allocator's default values, fixed: once set, neither threshold moves any more.
  constexpr int LargeBlock = 128 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, LargeBlock);
  ::mallopt(M_TRIM_THRESHOLD, LargeBlock);
}

void ReturnFreedMemory() { ::malloc_trim(0); }
