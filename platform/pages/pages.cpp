#include "pages.h"

#include <sys/mman.h>
#include <unistd.h>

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

}  // namespace

void* VORNMapPages(size_t bytes) noexcept {
  if (bytes == 0 || bytes > (size_t{1} << 46)) return nullptr;
  // The pools fill what they map from its start, so the pages are made present at once: one
  // call instead of a fault per page.
  void* memory = mmap(nullptr, RoundUp(bytes), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void VORNUnmapPages(void* memory, size_t bytes) noexcept {
  if (memory == nullptr || bytes == 0) return;
  munmap(memory, RoundUp(bytes));
}
