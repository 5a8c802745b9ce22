#include "drawing_traverser.h"

#include <cmath>
#include <system_error>

#include "device_value.h"
#include "drawer.h"
#include "drawer_params.h"
#include "raster_surface.h"
#include "structure.h"

namespace {

bool IsFiniteMatrix(SVORN2DBaseTransformation const& t) {
  return std::isfinite(t.m00) && std::isfinite(t.m01) && std::isfinite(t.m10) &&
         std::isfinite(t.m11);
}

// Model value of a device value on one axis; a zero scale maps to 0.
double Inverse(double device, double scale, double offset) {
  return scale == 0 ? 0.0 : (device - offset) / scale;
}

}  // namespace

CVORNDrawingTraverser::CVORNDrawingTraverser(CVORN2DDrawer* drawer_) : drawer(drawer_) {}

CVORNDrawingTraverser::~CVORNDrawingTraverser() { StopAndClear(); }

void CVORNDrawingTraverser::ResetToInitialState() {
  StopAndClear();
  SetState(kInitial);
  pendingCount = 0;
  pendingEntities = nullptr;
  pendingTransformation = nullptr;
  renderStack.clear();
  CVORN2DStructTreeTraverser::ResetToInitialState();
}

bool CVORNDrawingTraverser::CallBack() {
  if (GetState() == kStopRequested) return false;
  if (pausedHint.load(std::memory_order_acquire)) {
    std::unique_lock<std::recursive_mutex> lock(threadLock);
    pauseChanged.wait(lock, [this] { return !paused; });
  }
  return GetState() != kStopRequested;
}

bool CVORNDrawingTraverser::Traverse(int count, SVORNBaseEntity** entities, T* t, bool threaded) {
  if (threaded) {
    pendingCount = count;
    pendingEntities = entities;
    pendingTransformation = t;
    if (CreateThread()) return true;
  }
  SetState(kRunning);
  const bool result = CVORN2DStructTreeTraverser::Traverse(count, entities, t);
  SetState(kFinished);
  return result;
}

bool CVORNDrawingTraverser::RunTraversal() {
  return CVORN2DStructTreeTraverser::Traverse(pendingCount, pendingEntities,
                                              pendingTransformation);
}

bool CVORNDrawingTraverser::CreateThread() {
  StopThread();
  // Running from here on, before the thread begins: a stop requested before its first entity is
  // then kept instead of being overwritten by the thread.
  SetState(kRunning);
  std::lock_guard<std::recursive_mutex> lock(threadLock);
  if (thread.joinable()) return false;
  threadEnded = false;
  try {
    thread = std::thread([this] { WalkThreadBody(); });
  } catch (std::system_error const&) {
    return false;
  }
  return true;
}

void CVORNDrawingTraverser::WalkThreadBody() {
  RunTraversal();
  ThreadExited();
  SetState(kFinished);
}

bool CVORNDrawingTraverser::ThreadExited() {
  std::lock_guard<std::recursive_mutex> lock(threadLock);
  threadEnded = true;
  return true;
}

void CVORNDrawingTraverser::StopThread() {
  SetState(kStopRequested);
  std::thread walk;
  {
    std::lock_guard<std::recursive_mutex> lock(threadLock);
    walk = std::move(thread);
  }
  Resume();
  if (walk.joinable()) {
    // No lock is held while the walk ends: its exit step takes threadLock.
    walk.join();
    std::lock_guard<std::recursive_mutex> lock(threadLock);
  }
}

bool CVORNDrawingTraverser::Pause() {
  std::lock_guard<std::recursive_mutex> lock(threadLock);
  if (thread.joinable() && !threadEnded && !paused) {
    paused = true;
    pausedHint.store(true, std::memory_order_release);
  }
  return true;
}

bool CVORNDrawingTraverser::Resume() {
  std::lock_guard<std::recursive_mutex> lock(threadLock);
  if (paused) {
    paused = false;
    pausedHint.store(false, std::memory_order_release);
    pauseChanged.notify_all();
  }
  return true;
}

bool CVORNDrawingTraverser::HasThread() const {
  std::lock_guard<std::recursive_mutex> lock(threadLock);
  return thread.joinable();
}

bool CVORNDrawingTraverser::SetState(int32_t value) {
  std::lock_guard<std::recursive_mutex> lock(stateLock);
  state = value;
  return true;
}

int32_t CVORNDrawingTraverser::GetState() const {
  std::lock_guard<std::recursive_mutex> lock(stateLock);
  return state;
}

bool CVORNDrawingTraverser::SetLayerSurfaces(int count, CVORNRasterSurface** surfaces) {
  if (count <= 0 || !surfaces) return false;
  layerSurfaces.assign(surfaces, surfaces + count);
  return true;
}

void CVORNDrawingTraverser::ClearInstanceBitmaps() {
  instanceBitmaps.clear();
  instancePixels = 0;
  instanceCount = 0;
  layerSurfaces.clear();
}

void CVORNDrawingTraverser::StopAndClear() {
  StopThread();
  ClearInstanceBitmaps();
}

CVORNRasterSurface* CVORNDrawingTraverser::GetInstanceBitmap(
    SVORN2DBaseTransformation& placement, SVORN2DTransformedEntityKey const& key,
    SVORNFitTransform const* fit, double minimumComplexity) {
  if (GetState() != kFinished) return nullptr;
  // The placement being rendered asks for itself: its entities are drawn one by one.
  if (!renderStack.empty() && renderStack.back() == key.entity) return nullptr;
  if (key.entity == nullptr || drawer == nullptr) return nullptr;
  const size_t depth = renderStack.size();
  if (depth >= layerSurfaces.size() || layerSurfaces[depth] == nullptr) return nullptr;
  // Such a matrix has no place in the map's order of quantised terms, and no picture.
  if (!IsFiniteMatrix(key.transformation)) return nullptr;
  const SVORNFitTransform f = fit ? *fit : SVORNFitTransform{};
  auto entry = instanceBitmaps.find(key);
  if (entry == instanceBitmaps.end()) {
    auto* structure = dynamic_cast<SVORN2DBaseStructure*>(key.entity);
    if (structure == nullptr) return nullptr;
    CVORN2DStructTreeNode* node = GetNode(structure);
    // A structure met only in the top-level list is never cached.
    if (node == nullptr || node->parents.empty()) return nullptr;
    if (node->GetComplexityParameter(key, filter.pixelsPerUnit) < minimumComplexity)
      return nullptr;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!key.entity->GetBoundingBox(minX, minY, maxX, maxY, 1, &key.transformation))
      return nullptr;
    // The box grown by a fifth of its size on every side, on the device.
    const double gx0 = 1.2 * minX - 0.2 * maxX, gy0 = 1.2 * minY - 0.2 * maxY;
    const double gx1 = 1.2 * maxX - 0.2 * minX, gy1 = 1.2 * maxY - 0.2 * minY;
    const double dx0 = f.scaleX * gx0 + f.offsetX, dy0 = f.scaleY * gy0 + f.offsetY;
    const double dx1 = f.scaleX * gx1 + f.offsetX, dy1 = f.scaleY * gy1 + f.offsetY;
    const int32_t w = VORNDeviceValue(std::fabs(dx0 - dx1)) + 1;
    const int32_t h = VORNDeviceValue(std::fabs(dy0 - dy1)) + 1;
    if (w > kMaxInstanceSide || h > kMaxInstanceSide) return nullptr;
    // The rendering placement moves the device point (dx0, dy0) to (0, |dy0 - dy1|).
    SInstanceImages made;
    made.rendering = key.transformation;
    made.rendering.tx += Inverse(0, f.scaleX, f.offsetX) - Inverse(dx0, f.scaleX, f.offsetX);
    made.rendering.ty += Inverse(std::fabs(dy0 - dy1), f.scaleY, f.offsetY) -
                         Inverse(dy0, f.scaleY, f.offsetY);
    made.width = w;
    made.height = h;
    entry = instanceBitmaps.emplace(SVORN2DTransformedEntityKey{key.entity, made.rendering},
                                    std::move(made))
                .first;
  }
  SInstanceImages& images = entry->second;
  placement = images.rendering;

  // A stipple is anchored at a surface's logical (0, 0): the image this placement copies has
  // the stipple phase of the place it is copied to, so that fills of neighbouring placements
  // meet as fills of one drawing do. The copy moves the image by the whole pixels from the
  // rendering's origin to the key's origin on the device, as the structure renderer copies it.
  double ax = 0, ay = 0, bx = 0, by = 0;
  images.rendering.ApplyTransformationToPoint(ax, ay);
  key.transformation.ApplyTransformationToPoint(bx, by);
  const int32_t moveX =
      VORNDeviceValue((f.scaleX * bx + f.offsetX) - (f.scaleX * ax + f.offsetX));
  const int32_t moveY =
      VORNDeviceValue((f.scaleY * by + f.offsetY) - (f.scaleY * ay + f.offsetY));
  const int32_t originX = -moveX & (kStipplePeriod - 1), originY = -moveY & (kStipplePeriod - 1);
  std::unique_ptr<CVORNRasterSurface>& slot =
      images.byPhase[size_t(originY * kStipplePeriod + originX)];
  if (slot) return slot.get();

  const int32_t w = images.width, h = images.height;
  // However many orientations and phases a drawing meets, its images stay within the budget;
  // past it the placements are drawn entity by entity, which gives the same pixels.
  if (instancePixels + int64_t(w) * h > instancePixelBudget) return nullptr;
  auto image = std::make_unique<CVORNRasterSurface>();
  if (!image->Create(w, h)) return nullptr;
  image->SetStopProbe([d = drawer] { return d->IsCancelled(); });
  CVORN2DDrawerParams& p = drawer->params;
  const bool orMode = p.rasterOperation == VORN_OR;
  image->SetPen({p.drawerColour, 0, VORN_PEN_SOLID});
  image->SetBrush(drawer->transparentBrush);
  image->SetBackground(orMode ? drawer->blackBrush : drawer->whiteBrush);
  image->Clear();
  image->SetBackground(drawer->transparentBrush);
  image->SetLogicalFunction(p.rasterOperation);
  // The phase comes from the image's device origin; the rendering moves by as many pixels the
  // other way, so the entities land on the same pixels of the image whatever the phase. The
  // origin is not positive: the image's logical coordinates stay those of its pixels or larger,
  // never negative, where device values would be truncated the other way.
  const int32_t deviceOriginX = originX == 0 ? 0 : originX - kStipplePeriod;
  const int32_t deviceOriginY = originY == 0 ? 0 : originY - kStipplePeriod;
  image->SetDeviceOrigin(deviceOriginX, deviceOriginY);
  SVORN2DBaseTransformation rendering = images.rendering;
  rendering.tx -= f.scaleX == 0 ? 0.0 : double(deviceOriginX) / f.scaleX;
  rendering.ty -= f.scaleY == 0 ? 0.0 : double(deviceOriginY) / f.scaleY;

  renderStack.push_back(key.entity);
  const bool savedClip = p.clipToWorldRect;
  const bool savedProgressive = drawer->progressive;
  p.clipToWorldRect = false;
  drawer->progressive = false;
  drawer->lastLayer = CVORN2DDrawer::kNoLayer;
  drawer->penColour = SVORNColour::Empty();
  // The image keeps its own record of the placements drawn on it.
  SVORNDrawnPlacements outer = std::move(drawer->drawnPlacements);
  drawer->drawnPlacements.Restart(image.get());
  const bool drawn = drawer->DrawEntity(*image, key.entity, fit, &rendering);
  drawer->drawnPlacements = std::move(outer);
  drawer->penColour = SVORNColour::Empty();
  drawer->lastLayer = CVORN2DDrawer::kNoLayer;
  p.clipToWorldRect = savedClip;
  renderStack.pop_back();
  // A nested rendering leaves progressive off until the outermost one ends.
  if (renderStack.empty()) drawer->progressive = savedProgressive;
  if (!drawn) return nullptr;
  image->SetDeviceOrigin(0, 0);

  instancePixels += int64_t(w) * h;
  ++instanceCount;
  slot = std::move(image);
  return slot.get();
}
