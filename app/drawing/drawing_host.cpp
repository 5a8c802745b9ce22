#include "drawing_host.h"

#include <atomic>

namespace {
std::atomic<CVORNDrawingHost*> installedHost{nullptr};
}  // namespace

CVORNDrawingHost* GetDrawingHost() { return installedHost.load(std::memory_order_acquire); }

void SetDrawingHost(CVORNDrawingHost* host) {
  installedHost.store(host, std::memory_order_release);
}
