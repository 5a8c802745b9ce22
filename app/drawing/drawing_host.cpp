/*
 * Keeps the one installed host pointer and forwards the host's default layer-record calls to the
 * layer information functions.
 */
#include "drawing_host.h"

#include <atomic>

#include "layer_infos.h"

namespace {
std::atomic<CVORNDrawingHost*> installedHost{nullptr};
}  // namespace

CVORNDrawingHost* GetDrawingHost() { return installedHost.load(std::memory_order_acquire); }

// The release store pairs with GetDrawingHost's acquire load: a thread that gets the pointer also
// sees what was written before installing.
void SetDrawingHost(CVORNDrawingHost* host) {
  installedHost.store(host, std::memory_order_release);
}

bool CVORNDrawingHost::GetLayerInfos(CVORNBaseApplicationInterface* document, int16_t& count,
                                     CVORNLayerInfo**& infos, bool byId,
                                     unsigned long kindMask) {
  return VORNGetLayerInfos(document, count, infos, byId, kindMask);
}

bool CVORNDrawingHost::FreeLayerInfos(int16_t& count, CVORNLayerInfo**& infos) {
  return VORNFreeLayerInfos(count, infos);
}
