#include "pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

size_t PageSize() {
  static const size_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<size_t>(s) : size_t{4096};
  }();
  return size;
}

size_t RoundUp(size_t bytes) {
  const size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

constexpr size_t kMostBytes = size_t{1} << 46;

}  // namespace

void* VORNMapPages(size_t bytes) noexcept {
  if (bytes == 0 || bytes > kMostBytes) return nullptr;
  // The pools fill what they map from its start, so the pages are made present at once: one
  // call instead of a fault per page.
  void* memory = mmap(nullptr, RoundUp(bytes), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void* VORNMapLargePages(size_t bytes) noexcept {
  if (bytes == 0 || bytes > kMostBytes || bytes % kVORNLargePage != 0) return nullptr;
  if (PageSize() > kVORNLargePage || kVORNLargePage % PageSize() != 0) return VORNMapPages(bytes);
  // One large page more than asked for, so an aligned run of bytes lies inside; the rest at
  // both ends goes back at once.
  const size_t span = bytes + kVORNLargePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kVORNLargePage - 1) & ~(uintptr_t{kVORNLargePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const size_t tail = start + span - (aligned + bytes);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  // Neither made present ahead of use nor advised to be huge pages: a big block is filled over
  // the whole load, and making it present at once zeroes all of it in one stall, while the
  // advice sends the kernel into compaction to find 2 MiB runs; measured whole loads gained
  // nothing by either. Pages come as the pool reaches them (as large pages where the system
  // gives them to every mapping).
  return reinterpret_cast<void*>(aligned);
}

void VORNUnmapPages(void* memory, size_t bytes) noexcept {
  if (memory == nullptr || bytes == 0) return;
  munmap(memory, RoundUp(bytes));
}
