/*
 * Runs one drawing on a worker thread and passes its image to a window or a printout. Setup copies
 * what the worker needs and makes the surfaces; Run starts ThreadBody, which calls Entry and then
 * OnExit. The base Entry shows the still empty image, draws the top-level list through the drawer
 * context and hands over the result, while ShowProgress delivers partial images. A stop has two
 * signals: the atomic state, which is polled, and stopRequested under gateLock, which ends a wait.
 * Setup comes before Run, and Join before ReleaseResources.
 */
#include "drawer_thread.h"

#include "base_drawing_view.h"
#include "device_value.h"
#include "drawer.h"
#include "drawing_host.h"
#include "drawing_traverser.h"
#include "layer_infos.h"
#include "printout_link.h"
#include "raster_surface.h"

namespace {

constexpr SVORNColour kBlack{0, 0, 0, true};
constexpr SVORNColour kWhite{255, 255, 255, true};

// The test hold, shared by every drawer thread.
std::mutex holdLock;
std::condition_variable holdChanged;
bool holdOn = false;
int heldCount = 0;
std::atomic<int> liveCount{0};

// The braces fill SVORNFitTransform by position, so the order must stay scale, then offset, for x
// and then y.
SVORNFitTransform FitOf(CVORN2DDrawerParams const& p) {
  return {p.fitScaleX, p.fitOffsetX, p.fitScaleY, p.fitOffsetY};
}

// A surface of w x h, or null when it cannot be made.
std::unique_ptr<CVORNRasterSurface> NewSurface(int32_t w, int32_t h) {
  auto surface = std::make_unique<CVORNRasterSurface>();
  // A surface that could not be created becomes null, so callers need to test only the pointer.
  if (!surface->Create(w, h)) return nullptr;
  return surface;
}

// The layer records go back to whoever made them: the host when there is one.
void GiveBackLayerInfos(int16_t& count, CVORNLayerInfo**& infos) {
  // After the records went back the pointer is null, so a repeated call ends here; Setup and the
  // destructor can both call this without tracking who was first.
  if (infos == nullptr) return;
  if (CVORNDrawingHost* host = GetDrawingHost())
    host->FreeLayerInfos(count, infos);
  else
    VORNFreeLayerInfos(count, infos);
  // A count the host did not take leaves nothing behind either.
  if (infos != nullptr) VORNDeleteLayerInfoRecords(infos, count);
  count = 0;
  infos = nullptr;
}

}  // namespace

CVORN2DDrawerThread::CVORN2DDrawerThread() { liveCount.fetch_add(1); }

CVORN2DDrawerThread::~CVORN2DDrawerThread() {
  // An owner deletes a joined thread; one that is still running is stopped here first, so
  // nothing it reads dies under it.
  Cancel();
  Join();
  ReleaseResources();
  GiveBackLayerInfos(layerInfoCount, layerInfos);
  liveCount.fetch_sub(1);
}

// ---- set-up

void CVORN2DDrawerThread::ApplyLayerSurfaceStyle(CVORNRasterSurface& surface, bool useBackground) {
  // The clear colour must be neutral for the operation: a pixel OR black, or AND white, stays as
  // it was, so undrawn parts change nothing when images are combined.
  const bool orMode = params.rasterOperation == VORN_OR;
  surface.SetBrush(SVORNBrush::Transparent());
  surface.SetBackground(useBackground ? params.backgroundBrush
                                      : SVORNBrush::Solid(orMode ? kBlack : kWhite));
  // Clear needs the background brush set above, so the switch to a transparent background has to
  // come after it.
  surface.Clear();
  surface.SetBackground(SVORNBrush::Transparent());
  surface.SetBackgroundMode(VORN_BG_TRANSPARENT);
  surface.SetLogicalFunction(params.rasterOperation);
}

// Leaves the accumulation and layer surfaces alone, so the layers blended so far survive this
// clearing.
void CVORN2DDrawerThread::ApplyAllLayerSurfaceStyles() {
  if (mainSurface) ApplyLayerSurfaceStyle(*mainSurface, false);
  for (auto& level : levelSurfaces)
    if (level) ApplyLayerSurfaceStyle(*level, false);
  if (scratchSurface) ApplyLayerSurfaceStyle(*scratchSurface, false);
}

bool CVORN2DDrawerThread::Setup(CVORNBaseDrawingView* view, CVORN2DDrawerParams const& p,
                                SVORNDrawingArea const& a) {
  SetState(kSetUp);
  ReleaseResources();
  // Records of an earlier set-up are given back before new ones are taken.
  GiveBackLayerInfos(layerInfoCount, layerInfos);
  window = view;
  params = p;
  area = a;
  // Without a window the colour maps and the top-level list stay empty, and DrawClipped then
  // returns without drawing.
  if (window != nullptr) {
    layerColours = window->GetLayerColours();
    layerBrushes = window->GetLayerBrushes();
    CVORNDrawingHost* host = GetDrawingHost();
    CVORNBaseApplicationInterface* document = window->GetApplicationInterface();
    if (host != nullptr && document != nullptr &&
        !host->GetLayerInfos(document, layerInfoCount, layerInfos, true, 0)) {
      // After a refusal the pair is emptied, so that nothing is given back later for records that
      // were not received.
      layerInfoCount = 0;
      layerInfos = nullptr;
    }
    const int count = window->GetTopStructureCount();
    if (count > 0) {
      // Running out of memory here does not fail Setup; the drawing just has an empty list.
      try {
        topEntities.assign(size_t(count), nullptr);
      } catch (std::bad_alloc const&) {
        topEntities.clear();
      }
      // The slots start as null, so a failed fetch must empty the list, or DrawClipped would pass
      // those nulls on as entities.
      if (!topEntities.empty() && !window->GetTopStructures(count, topEntities.data()))
        topEntities.clear();
    }
  }

  drawer = std::make_unique<CVORN2DDrawer>(params);
  drawer->SetLayerColoursAndBrushes(layerColours, layerBrushes);
  drawer->SetThread(this);

  mainSurface = NewSurface(area.width, area.height);
  if (mainSurface) {
    ApplyLayerSurfaceStyle(*mainSurface, false);
    mainSurface->SetDeviceOrigin(area.originX, area.originY);
  }
  for (int i = 0; i < kLevelCount; ++i) {
    // Placeholders: the traverser makes each instance image at its own size.
    levelSurfaces[i] = NewSurface(1, 1);
    if (levelSurfaces[i]) ApplyLayerSurfaceStyle(*levelSurfaces[i], false);
    levelPointers[i] = levelSurfaces[i].get();
  }
  scratchSurface = NewSurface(1, 1);
  if (scratchSurface) {
    ApplyLayerSurfaceStyle(*scratchSurface, false);
    // The context gets a plain pointer; the surface stays owned here and must outlive the
    // context's use of it.
    drawer->SetScratchSurface(scratchSurface.get());
  }
  if (params.useTransparency) {
    accumulationSurface = NewSurface(area.width, area.height);
    if (accumulationSurface) {
      // Starts as the real background, not the neutral colour, because the layers are blended over
      // it.
      ApplyLayerSurfaceStyle(*accumulationSurface, true);
      accumulationSurface->SetDeviceOrigin(area.originX, area.originY);
    }
    layerSurface = NewSurface(area.width, area.height);
    if (layerSurface) {
      ApplyLayerSurfaceStyle(*layerSurface, false);
      layerSurface->SetDeviceOrigin(area.originX, area.originY);
    }
  }
  // A cancel stops a long fill too, within a few thousand rows.
  for (CVORNRasterSurface* surface :
       {mainSurface.get(), accumulationSurface.get(), layerSurface.get()}) {
    // The probe reads only the atomic state, so the worker can ask in the middle of a fill while
    // another thread cancels.
    if (surface) surface->SetStopProbe([this] { return GetState() == kCancelled; });
  }
  return true;
}

void CVORN2DDrawerThread::ReleaseResources() {
  // The context goes first: it holds plain pointers to this thread and the scratch surface, and
  // its traverser thread is joined with it. The layer records are not freed here; Setup and the
  // destructor give them back.
  drawer.reset();
  layerColours.clear();
  layerBrushes.clear();
  topEntities.clear();
  mainSurface.reset();
  for (int i = 0; i < kLevelCount; ++i) {
    levelSurfaces[i].reset();
    levelPointers[i] = nullptr;
  }
  scratchSurface.reset();
  accumulationSurface.reset();
  layerSurface.reset();
  window = nullptr;
}

int CVORN2DDrawerThread::GetLevelSurfaces(CVORNRasterSurface**& surfaces) {
  // Only the first level is tested, so an entry at a deeper level can still be null. The array
  // belongs to this object and its pointers end with ReleaseResources.
  if (!levelSurfaces[0]) {
    surfaces = nullptr;
    return 0;
  }
  surfaces = levelPointers.data();
  return kLevelCount;
}

// ---- the worker

bool CVORN2DDrawerThread::Run() {
  // A thread cancelled before its start still runs: its window hears its start and its end.
  if (started) return false;
  // The flag started is set only after the thread exists, so a failed attempt can be repeated,
  // while a second start is refused.
  try {
    worker = std::thread([this] { ThreadBody(); });
  } catch (...) {
    return false;
  }
  started = true;
  return true;
}

void CVORN2DDrawerThread::ThreadBody() {
  // Entry and OnExit have separate guards: an exception in the drawing must not skip OnExit,
  // through which the window or printout learns of the end. One that left the thread function
  // would terminate the program.
  try {
    Entry();
  } catch (...) {
  }
  try {
    OnExit();
  } catch (...) {
  }
  // The last step: an owner that sees it set may join without waiting.
  finished.store(true);
}

void CVORN2DDrawerThread::Join() {
  // A thread cannot wait for its own end. Called on the worker this returns at once and the thread
  // stays joinable, so the owner still has to join it.
  if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

bool CVORN2DDrawerThread::IsJoinable() const { return worker.joinable(); }

void CVORN2DDrawerThread::SetState(int32_t value) {
  state.store(value);
  // The drawer pointer is read without a lock, so no other thread may cancel while Setup or
  // ReleaseResources replaces it.
  if (value == kCancelled && drawer)
    drawer->GetTraverser().SetState(CVORNDrawingTraverser::kStopRequested);
}

void CVORN2DDrawerThread::Cancel() {
  // The state is set before anyone is woken, so a thread that leaves its wait already finds itself
  // cancelled.
  SetState(kCancelled);
  {
    std::lock_guard<std::mutex> lock(gateLock);
    // Stays set for the life of the object, so a later Pause cannot hold the worker again.
    stopRequested = true;
  }
  gateChanged.notify_all();
  {
    // Taken so that a thread about to wait at the hold cannot miss the wake-up.
    std::lock_guard<std::mutex> lock(holdLock);
  }
  holdChanged.notify_all();
}

bool CVORN2DDrawerThread::TestDestroy() {
  std::unique_lock<std::mutex> lock(gateLock);
  // The condition is tested again after each wake-up, and a stop outranks a pause: a paused thread
  // that is cancelled goes on and returns true.
  gateChanged.wait(lock, [this] { return !paused || stopRequested; });
  return stopRequested;
}

void CVORN2DDrawerThread::Pause() {
  std::lock_guard<std::mutex> lock(gateLock);
  paused = true;
}

void CVORN2DDrawerThread::Resume() {
  {
    std::lock_guard<std::mutex> lock(gateLock);
    paused = false;
  }
  gateChanged.notify_all();
}

bool CVORN2DDrawerThread::IsPaused() const {
  std::lock_guard<std::mutex> lock(gateLock);
  return paused;
}

int32_t CVORN2DDrawerThread::HandOverFunction() const {
  // A blended image already contains its background and replaces what is there; any other image
  // has neutral pixels that let the background through under AND or OR.
  return params.useTransparency ? VORN_COPY : params.rasterOperation;
}

void CVORN2DDrawerThread::HandOver(bool forced) {
  if (!window || !mainSurface) return;
  const SVORNColour background = window->GetCurrentBackgroundColour();
  const int32_t function = HandOverFunction();
  // The image's top-left pixel in its own logical coordinates.
  const int32_t sx = VORNDeviceValue(-double(area.originX));
  // An originY of -200 puts logical row 200 on the image's first row, so sy is 200. Negating as a
  // double avoids the overflow of the smallest 32-bit value.
  const int32_t sy = VORNDeviceValue(-double(area.originY));
  CVORNRasterSurface* image = mainSurface.get();
  switch (params.target) {
    case VORN_TARGET_VIEW:
      window->OnViewImageReady(this, image, background, function, area.width, area.height, sx,
                               sy, forced);
      break;
    case VORN_TARGET_BIRDS_EYE:
      window->OnBirdsEyeImageReady(this, image, background, function, area.width, area.height,
                                   sx, sy);
      break;
    case VORN_TARGET_MAGNIFY_GLASS:
      window->OnMagnifyGlassImageReady(this, image, background, function, area.width,
                                       area.height, sx, sy);
      break;
    case VORN_TARGET_MAGNIFY_WINDOW:
      window->OnMagnifyWindowImageReady(this, image, background, function, area.width,
                                        area.height, sx, sy);
      break;
    default:
      break;
  }
}

void CVORN2DDrawerThread::DrawClipped(CVORNRasterSurface& surface) {
  if (!drawer || topEntities.empty()) return;
  VORNClipToArea(surface, area.x0, area.y0, area.x1, area.y1);
  const SVORNFitTransform fit = FitOf(params);
  // The fit is a local and the clip is lifted right after, so the drawing must be complete when
  // Draw returns.
  drawer->Draw(surface, int(topEntities.size()), topEntities.data(), &fit);
  surface.DestroyClippingRegion();
}

int CVORN2DDrawerThread::Entry() {
  // Leaving here hands over no image, but ThreadBody still calls OnExit, so the window is told of
  // the end.
  if (area.width <= 0 || area.height <= 0 || !drawer || !mainSurface) return 0;
  const int32_t target = params.target;
  const bool forView = target == VORN_TARGET_VIEW && window != nullptr;
  if (forView) {
    // OnExit posts the opposite settings, but only if the view still counts this drawing as its
    // own.
    window->PostPauseToolEnable();
    window->PostPauseToolUncheck();
    window->PostStopToolEnable();
  }
  // The window shows the background at once.
  if (window) {
    HandOver(true);
    if (forView) {
      window->Redraw(false);
      window->NotifyToolDrawn();
    }
  }
  if (params.useTransparency && layerSurface && layerInfoCount >= 1 && layerInfos)
    DrawLayerByLayer();
  else
    DrawClipped(*mainSurface);

  WaitAtTestHold();
  if (window) {
    // Read after the test hold, so a cancel that ended the wait counts and a view or magnifier
    // gets no final image.
    const bool cancelled = GetState() == kCancelled;
    switch (target) {
      case VORN_TARGET_VIEW:
        if (!cancelled) HandOver(true);
        window->NotifyToolDrawn();
        break;
      case VORN_TARGET_MAGNIFY_GLASS:
      case VORN_TARGET_MAGNIFY_WINDOW:
        if (!cancelled) HandOver(true);
        break;
      case VORN_TARGET_BIRDS_EYE:
        // The overview keeps what was drawn, also of a cancelled drawing.
        HandOver(true);
        break;
      default:
        break;
    }
  }
  return 0;
}

void CVORN2DDrawerThread::ShowProgress() {
  if (!window || !mainSurface) return;
  // Shows the unfinished layer over the accumulated ones without storing the result, so the next
  // progress step starts from the same accumulation. While the whole list goes straight into the
  // main surface, a blend would overwrite it.
  if (params.useTransparency && !drawingWholeList) BlendLayerImage(false);
  switch (params.target) {
    case VORN_TARGET_VIEW:
      // A paused view drawing waits inside TestDestroy. The state is checked as well, because
      // SetState can cancel without raising stopRequested.
      if (TestDestroy()) SetState(kCancelled);
      if (GetState() == kCancelled) return;
      HandOver(false);
      break;
    case VORN_TARGET_MAGNIFY_GLASS:
    case VORN_TARGET_MAGNIFY_WINDOW:
      if (GetState() == kCancelled) return;
      HandOver(false);
      break;
    case VORN_TARGET_BIRDS_EYE:
      HandOver(false);
      break;
    default:
      break;
  }
}

void CVORN2DDrawerThread::OnExit() {
  const int32_t target = params.target;
  bool ownDrawing = false;
  if (window) {
    switch (target) {
      case VORN_TARGET_VIEW:
        ownDrawing = window->OnViewThreadExit(this);
        if (GetState() != kCancelled) window->Redraw(false);
        break;
      case VORN_TARGET_BIRDS_EYE:
        window->OnBirdsEyeThreadExit(this);
        break;
      case VORN_TARGET_MAGNIFY_GLASS:
        window->OnMagnifyGlassThreadExit(this);
        break;
      case VORN_TARGET_MAGNIFY_WINDOW:
        window->OnMagnifyWindowThreadExit(this);
        break;
      default:
        break;
    }
  }
  // A drawing the view stopped or left is no longer its own: the view cleared the tools then,
  // and a newer drawing may have set them since.
  if (target == VORN_TARGET_VIEW && window && ownDrawing) {
    window->PostPauseToolDisable();
    window->PostPauseToolUncheck();
    window->PostStopToolDisable();
  }
}

// ---- the test hooks

void CVORN2DDrawerThread::WaitAtTestHold() {
  std::unique_lock<std::mutex> lock(holdLock);
  if (!holdOn) return;
  ++heldCount;
  // The condition takes gateLock while holdLock is held. Cancel releases gateLock before it takes
  // holdLock, so the two cannot deadlock; new code that needs both must lock holdLock first.
  holdChanged.wait(lock, [this] {
    std::lock_guard<std::mutex> gate(gateLock);
    return !holdOn || stopRequested;
  });
  --heldCount;
}

void CVORN2DDrawerThread::SetTestHold(bool hold) {
  {
    std::lock_guard<std::mutex> lock(holdLock);
    holdOn = hold;
  }
  // Several drawer threads can wait on this one condition, so all of them are woken.
  holdChanged.notify_all();
}

int CVORN2DDrawerThread::GetHeldCount() {
  std::lock_guard<std::mutex> lock(holdLock);
  return heldCount;
}

int CVORN2DDrawerThread::GetLiveCount() { return liveCount.load(); }

// ---- the printout's band

CVORN2DDrawerThreadPrintout::~CVORN2DDrawerThreadPrintout() {
  // Before this part of the object goes: the worker runs this class's Entry and OnExit.
  Cancel();
  Join();
}

int CVORN2DDrawerThreadPrintout::Entry() {
  if (area.width <= 0 || area.height <= 0 || !drawer || !mainSurface || !printout ||
      params.target != VORN_TARGET_PRINT_BAND)
    return 0;
  // Nothing is shown here; the call lets a pause take effect before the band is drawn and records
  // a stop that was already asked for.
  ShowProgress();
  DrawClipped(*mainSurface);
  WaitAtTestHold();
  // A cancelled band is handed over too, with what was drawn.
  printout->OnImageReady(mainSurface.get(), band, area.width, area.height, 0, 0, true);
  return 0;
}

void CVORN2DDrawerThreadPrintout::ShowProgress() {
  if (!printout) return;
  if (TestDestroy()) SetState(kCancelled);
}

void CVORN2DDrawerThreadPrintout::OnExit() {
  // Runs on the worker, before finished is set, and ThreadBody still touches the object
  // afterwards. The printout must therefore not delete it inside this call, only after a join from
  // another thread.
  if (printout && params.target == VORN_TARGET_PRINT_BAND) printout->ReleaseDrawerThread(this);
}
