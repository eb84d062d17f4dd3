#pragma once

#include <cstddef>

// Gives the whole memory pages inside [begin, begin + length) back to the system at once. The
// memory stays allocated and reads as zeros afterwards; the caller must own it alone and never
// read the old content again. The partial pages at either end are kept.
void ReleaseWholePages(void* begin, size_t length);

// Makes the allocator give large freed blocks back to the system when they are freed. By default
// it raises its threshold for a block of its own after the first large block is freed, and then
// keeps the large buffers of a load (many freed by worker threads) in its pools, where the
// process's memory holds them long after. Called once at the start of the process.
void ReturnLargeFreedBlocksPromptly();

// Gives the free memory in the allocator's pools, those of every thread, back to the system. For
// the end of a load whose threads freed many small blocks: each thread's pool keeps them, and
// the allocations after the load, made by other threads, do not reuse them.
void ReturnFreedMemory();
