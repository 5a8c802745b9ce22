#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "struct_tree_node.h"
#include "struct_tree_traverser.h"

class CVORN2DDrawer;
class CVORNRasterSurface;
struct SVORNFitTransform;

// The drawer context's structure-tree walker. It analyses the tree before (or while) the
// entities are drawn and renders repeated structure placements once into images that the
// structure renderer copies instead of drawing the placement's entities again. Placements that
// differ only by their translation share one image for each stipple phase their copies need
// (a stipple is anchored at its surface's origin, so a copy moved by whole pixels that are no
// multiple of its period needs an image of its own phase).
//
// Threads: a threaded walk (Traverse with threaded) runs on one std::thread of the traverser's
// own, which reads the entities and writes only the base's tree data. StopThread, CreateThread,
// every reset, StopAndClear and the destructor stop that thread and join it, so no walk outlives
// its traverser or the entities it reads. GetInstanceBitmap reads the tree data only once the
// walk has finished (state 2). stateLock and threadLock are never held together.
class CVORNDrawingTraverser : public CVORN2DStructTreeTraverser {
 public:
  // The walk's states.
  static constexpr int32_t kInitial = -1;
  static constexpr int32_t kRunning = 0;
  static constexpr int32_t kStopRequested = 1;
  static constexpr int32_t kFinished = 2;
  // The largest side of an instance image.
  static constexpr int32_t kMaxInstanceSide = 2000;
  // The pixels all instance images of one drawing may hold together (256 MiB).
  static constexpr int64_t kInstancePixelBudget = int64_t(64) << 20;

  explicit CVORNDrawingTraverser(CVORN2DDrawer* drawer);
  ~CVORNDrawingTraverser() override;

  // Stops and joins the walk, drops the images and the level surfaces, state -1, then the base's
  // reset (nodes, filter, units).
  void ResetToInitialState() override;
  // True unless a stop was requested; waits while the walk is paused.
  bool CallBack() override;
  using CVORN2DStructTreeTraverser::Traverse;
  // threaded: starts the walk on the traverser's thread and answers true at once (the arguments
  // must outlive the walk). Otherwise, and when no thread could be made, walks on the caller's
  // thread: state 0, the base's walk, state 2, the base's result.
  bool Traverse(int count, SVORNBaseEntity** entities, T* t, bool threaded);
  // The base's walk of the pending arguments (on the walk thread).
  bool RunTraversal();
  // Stops any walk, then makes the walk thread; false when one is still there or none could be
  // made.
  bool CreateThread();
  // Requests a stop (state 1), resumes a paused walk and joins the walk thread.
  void StopThread();
  // A running walk waits at its next entity until Resume (or StopThread).
  bool Pause();
  bool Resume();
  // Whether a walk thread has been made and not yet joined.
  bool HasThread() const;

  // Under the state lock; callable from any thread.
  bool SetState(int32_t value);
  int32_t GetState() const;

  // The per-depth surfaces instance renderings may nest through (32 under a drawer thread);
  // false, nothing kept, for a count <= 0 or a null array. Not owned.
  bool SetLayerSurfaces(int count, CVORNRasterSurface** surfaces);
  int GetLayerSurfaceCount() const { return int(layerSurfaces.size()); }

  // Drops every instance image and the level surfaces.
  void ClearInstanceBitmaps();
  // StopThread, then ClearInstanceBitmaps.
  void StopAndClear();

  // An image of the key's placement to copy instead of drawing its entities, with, in placement,
  // the placement it was rendered with (the same for every image of the orientation; the image
  // has the stipple phase of the place the copy lands on); null when the placement is to be
  // drawn entity by entity: the walk has not finished, the placement is the one being
  // rendered, no level surface is left for the depth, the matrix is not finite, the structure is
  // placed by no other structure, its complexity is below the minimum, its box grown by a fifth
  // maps to more than 2000 pixels either way, or the drawing's image budget is spent.
  virtual CVORNRasterSurface* GetInstanceBitmap(SVORN2DBaseTransformation& placement,
                                                SVORN2DTransformedEntityKey const& key,
                                                SVORNFitTransform const* fit,
                                                double minimumComplexity);

  CVORN2DDrawer* GetDrawer() const { return drawer; }
  // The images made (each orientation has one per stipple phase its placements need).
  size_t GetInstanceCount() const { return instanceCount; }
  int64_t GetInstancePixels() const { return instancePixels; }
  // Lowers (or raises) the image budget; tests.
  void SetInstancePixelBudget(int64_t pixels) { instancePixelBudget = pixels; }

 private:
  void WalkThreadBody();
  // The end of the walk thread: records the end (the thread itself is joined by StopThread).
  bool ThreadExited();

  CVORN2DDrawer* drawer;
  mutable std::recursive_mutex stateLock;
  int32_t state = kInitial;
  mutable std::recursive_mutex threadLock;
  std::thread thread;
  bool threadEnded = false;
  bool paused = false;
  std::atomic<bool> pausedHint{false};
  std::condition_variable_any pauseChanged;
  int pendingCount = 0;
  SVORNBaseEntity** pendingEntities = nullptr;
  T* pendingTransformation = nullptr;
  std::vector<CVORNRasterSurface*> layerSurfaces;
  // The stipple period of the surfaces, in pixels either way.
  static constexpr int32_t kStipplePeriod = 8;
  // The images of one orientation: the placement they are rendered with, their size, and one
  // image for each stipple phase (row-major, made when first asked for).
  struct SInstanceImages {
    SVORN2DBaseTransformation rendering;
    int32_t width = 0;
    int32_t height = 0;
    std::array<std::unique_ptr<CVORNRasterSurface>, kStipplePeriod * kStipplePeriod> byPhase;
  };
  std::map<SVORN2DTransformedEntityKey, SInstanceImages, SVORN2DTransformedEntityKeyOrder>
      instanceBitmaps;
  size_t instanceCount = 0;
  std::vector<SVORNBaseEntity*> renderStack;
  int64_t instancePixels = 0;
  int64_t instancePixelBudget = kInstancePixelBudget;
};
