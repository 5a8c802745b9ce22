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
// Gives back memory of VORNMapPages, with the bytes it was asked for; null does nothing.
void VORNUnmapPages(void* memory, size_t bytes) noexcept;
