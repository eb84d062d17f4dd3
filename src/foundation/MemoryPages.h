#pragma once

#include <cstddef>

// Gives the whole memory pages inside [begin, begin + length) back to the system at once. The
// memory stays allocated and reads as zeros afterwards; the caller must own it alone and never
// read the old content again. The partial pages at either end are kept.
void ReleaseWholePages(void* begin, size_t length);
