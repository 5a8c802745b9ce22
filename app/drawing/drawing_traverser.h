#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "struct_tree_node.h"
#include "struct_tree_traverser.h"

class CVORN2DDrawer;
class CVORNRasterSurface;
struct SVORNFitTransform;

// The drawer context's structure-tree walker. It analyses the tree before (or while) the
// entities are drawn and answers requests for images of repeated structure placements.
//
// This version walks on the caller's thread only and has no images to give: every request
// answers null, so every placement is drawn entity by entity.
class CVORNDrawingTraverser : public CVORN2DStructTreeTraverser {
 public:
  // The walk's states.
  static constexpr int32_t kInitial = -1;
  static constexpr int32_t kRunning = 0;
  static constexpr int32_t kStopRequested = 1;
  static constexpr int32_t kFinished = 2;

  explicit CVORNDrawingTraverser(CVORN2DDrawer* drawer);
  ~CVORNDrawingTraverser() override;

  // State -1, no level surfaces, then the base's reset (nodes, filter, units).
  void ResetToInitialState() override;
  // True unless a stop was requested.
  bool CallBack() override;
  using CVORN2DStructTreeTraverser::Traverse;
  // Walks the list (state 0, then 2) and answers the base's result. The walk always runs on the
  // caller's thread here, whatever threaded asks.
  bool Traverse(int count, SVORNBaseEntity** entities, T* t, bool threaded);

  // Under the state lock; callable from any thread.
  bool SetState(int32_t value);
  int32_t GetState() const;

  // The per-depth surfaces that instance images are drawn with; false, nothing kept, for a
  // count <= 0 or a null array. Not owned.
  bool SetLayerSurfaces(int count, CVORNRasterSurface** surfaces);
  int GetLayerSurfaceCount() const { return int(layerSurfaces.size()); }

  // An image of the placement to copy instead of drawing its entities, or null. Always null
  // here.
  virtual CVORNRasterSurface* GetInstanceBitmap(SVORN2DBaseTransformation& placement,
                                                SVORN2DTransformedEntityKey const& key,
                                                SVORNFitTransform const* fit,
                                                double minimumComplexity);

  CVORN2DDrawer* GetDrawer() const { return drawer; }

 private:
  CVORN2DDrawer* drawer;
  mutable std::mutex stateLock;
  int32_t state = kInitial;
  std::vector<CVORNRasterSurface*> layerSurfaces;
};
