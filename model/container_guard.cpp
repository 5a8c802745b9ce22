#include "container_guard.h"

namespace {
thread_local void const* openContainers[CVORNContainerGuard::kMaxOpenContainers];
thread_local int numOpenContainers = 0;
thread_local unsigned long numRefusals = 0;
}  // namespace

bool CVORNContainerGuard::IsContainerOpen(void const* container) {
  for (int i = numOpenContainers - 1; i >= 0; --i) {
    if (openContainers[i] == container) return true;
  }
  return false;
}

CVORNContainerGuard::CVORNContainerGuard(void const* container) {
  if (numOpenContainers >= kMaxOpenContainers || IsContainerOpen(container)) {
    ++numRefusals;
    return;
  }
  openContainers[numOpenContainers++] = container;
  open = true;
}

CVORNContainerGuard::~CVORNContainerGuard() {
  // Guards live on the stack, so the one being destroyed is always the innermost open one.
  if (open) --numOpenContainers;
}

unsigned long CVORNContainerGuard::RefusalCount() { return numRefusals; }
