#pragma once

#include <cstddef>

// Memory straight from the system, in whole pages, for the pools that must give their memory
// back the moment they are freed, whichever thread made them: the C library keeps what a
// thread's own heap once held for later use by that heap (malloc_trim gives back only the main
// heap's top), so a pool filled on a worker thread would otherwise stay resident after the
// worker and the pool are gone.

// bytes (rounded up to whole pages) of zeroed, page-aligned memory, its pages present from the
// start; null when the system refuses or bytes is 0.
void* VORNMapPages(size_t bytes) noexcept;
// Gives back memory of VORNMapPages or VORNMapLargePages, with the bytes it was asked for;
// null does nothing.
void VORNUnmapPages(void* memory, size_t bytes) noexcept;

// The size of a large page (2 MiB here), the unit of VORNMapLargePages.
constexpr size_t kVORNLargePage = size_t{1} << 21;
// Zeroed memory for a pool's big blocks: bytes must be a whole number of kVORNLargePage. The
// memory is aligned to kVORNLargePage, so that the system can back it with large pages where it
// does so for every mapping; its pages become present as they are first written, not at once.
// Where the page size does not divide kVORNLargePage, this is VORNMapPages. Null when bytes is
// 0 or not such a multiple, or when the system refuses.
void* VORNMapLargePages(size_t bytes) noexcept;
