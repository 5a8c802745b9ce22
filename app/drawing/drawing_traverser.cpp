#include "drawing_traverser.h"

CVORNDrawingTraverser::CVORNDrawingTraverser(CVORN2DDrawer* drawer_) : drawer(drawer_) {}

CVORNDrawingTraverser::~CVORNDrawingTraverser() = default;

void CVORNDrawingTraverser::ResetToInitialState() {
  layerSurfaces.clear();
  SetState(kInitial);
  CVORN2DStructTreeTraverser::ResetToInitialState();
}

bool CVORNDrawingTraverser::CallBack() { return GetState() != kStopRequested; }

bool CVORNDrawingTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t,
                                     bool /*threaded*/) {
  if (count < 1 || !entities) return false;
  SetState(kRunning);
  const bool result = CVORN2DStructTreeTraverser::Traverse(count, entities, t);
  SetState(kFinished);
  return result;
}

bool CVORNDrawingTraverser::SetState(int32_t value) {
  std::lock_guard<std::mutex> lock(stateLock);
  state = value;
  return true;
}

int32_t CVORNDrawingTraverser::GetState() const {
  std::lock_guard<std::mutex> lock(stateLock);
  return state;
}

bool CVORNDrawingTraverser::SetLayerSurfaces(int count, CVORNRasterSurface** surfaces) {
  if (count <= 0 || !surfaces) return false;
  layerSurfaces.assign(surfaces, surfaces + count);
  return true;
}

CVORNRasterSurface* CVORNDrawingTraverser::GetInstanceBitmap(SVORN2DBaseTransformation&,
                                                             SVORN2DTransformedEntityKey const&,
                                                             SVORNFitTransform const*, double) {
  return nullptr;
}
