#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "draw_surface.h"
#include "drawer_params.h"

class CVORN2DDrawerEntity;
class CVORNBaseApplicationInterface;
class CVORNDrawerThreadLink;
class CVORNDrawingHost;
class CVORNDrawingTraverser;
class CVORNRasterSurface;
class SVORNBaseEntity;
class SVORN2DBaseAperture;
struct SVORN2DBaseTransformation;

// The drawer context: renders a list of top-level entities onto one surface under one set of
// drawing parameters, dispatching every entity to the renderer of its type. It counts the
// entities handled, asks its thread every 100 of them whether it is being destroyed, and every
// 10,000 hands a partial image to the view.
//
// Used by one thread: the drawer thread that owns it or the GUI thread. Another thread cancels
// the owning thread through the thread's state, which IsCancelled reads atomically; the context
// takes no lock and starts no thread.
// Structure placements already drawn on one surface: the structure, everything its drawing
// depends on besides the surface (the placement, the structure depth under a depth limit, the
// children-layer rule and the current tool aperture). At most kMaxKept are kept.
struct SVORNDrawnPlacements {
  static constexpr size_t kMaxKept = size_t(1) << 16;
  using Key = std::tuple<void const*, double, double, double, double, double, double, double,
                         bool, int32_t, bool, void const*>;
  CVORNDrawSurface const* surface = nullptr;
  std::set<Key> keys;
  // Forgets every placement; from now on they are of the surface.
  void Restart(CVORNDrawSurface const* on) {
    surface = on;
    keys.clear();
  }
};

class CVORN2DDrawer {
 public:
  // The renderer slots, in the alphabetical order of the renderers' classes.
  enum eVORNRendererSlot : int {
    SlotAperture,
    SlotArc,
    SlotArrayReference,
    SlotCircle,
    SlotEllipse,
    SlotEllipticArc,
    SlotEntityReference,
    SlotGrid,
    SlotLibrary,
    SlotObround,
    SlotOval,
    SlotPoint,
    SlotPolygon,
    SlotPolyline,
    SlotStructure,
    SlotText,
    SlotTool,
    kNumRenderers
  };
  static constexpr int kPointBufferSize = 4096;
  // lastLayer when no layer's pen and brush are applied.
  static constexpr int32_t kNoLayer = -2;

  CVORN2DDrawer();
  explicit CVORN2DDrawer(CVORN2DDrawerParams const& params);
  ~CVORN2DDrawer();
  CVORN2DDrawer(CVORN2DDrawer const&) = delete;
  CVORN2DDrawer& operator=(CVORN2DDrawer const&) = delete;

  // The slot of an entity type code, or -1 for a type without a renderer (fonts, files and
  // unknown codes).
  static int SlotOfType(int32_t type);
  CVORN2DDrawerEntity* GetRenderer(int slot) const;
  // Replaces the renderer in a slot (null empties it).
  void SetRenderer(int slot, std::unique_ptr<CVORN2DDrawerEntity> renderer);

  void SetThread(CVORNDrawerThreadLink* link) { thread = link; }
  CVORNDrawerThreadLink* GetThread() const { return thread; }
  // The owning thread's scratch surface, through which instance images are copied. Not owned.
  bool SetScratchSurface(CVORNRasterSurface* surface);
  // Unit type 1 sets unitStep, 2 unitStepMeters; other types: false.
  bool SetUnit(int type, double value);
  // Only a positive scale is taken.
  bool SetDrawScale(double scale);
  void SetForceDrawerColour(bool force) { params.forceDrawerColour = force; }
  // The colour and its brush's colour.
  void SetDrawerColour(SVORNColour const& colour);
  void SetNeutralColour(SVORNColour const& colour);
  void SetTinyEntitiesAsDots(bool dots) { params.tinyEntitiesAsDots = dots; }
  void SetClipEnabled(bool enabled) { params.clipToWorldRect = enabled; }
  // worldRect ordered on each axis, and the clip switch.
  void SetClipRectangle(double x1, double y1, double x2, double y2, bool enabled);
  void SetPixelThreshold(int32_t threshold) { params.pixelThreshold = threshold; }
  void SetMaxStructureDepth(int32_t depth) { params.maxStructureDepth = depth; }
  void SetDisplayMode(int32_t mode) { params.displayMode = mode; }
  void SetClosedPolylinesFilled(bool filled) { params.closedPolylinesFilled = filled; }
  void SetRasterOperation(int32_t operation) { params.rasterOperation = operation; }
  void SetTransparency(bool transparency) { params.useTransparency = transparency; }
  void SetLayerFilter(std::map<int32_t, bool> const& visibility, bool enabled);
  SVORNColour* GetNeutralColour() { return &params.neutralColour; }
  int32_t GetRasterOperation() const { return params.rasterOperation; }
  // True when a thread is set and its state is cancelled.
  bool IsCancelled() const;

  // Draws the top-level list with the fit transform (null: identity). False only for an empty
  // list; a drawing cancelled midway still answers true.
  bool Draw(CVORNDrawSurface& surface, int count, SVORNBaseEntity** entities,
            SVORNFitTransform const* fit);
  // Dispatches one entity under its accumulated placement (null: identity); true when its
  // renderer handled it (drew it, or left it out by its filter).
  bool DrawEntity(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                  SVORN2DBaseTransformation* transformation);
  // Resets and sets up the traverser and walks the list; called by Draw.
  bool StartTraversal(int count, SVORNBaseEntity** entities, SVORNFitTransform const* fit);
  // Pen, text colour and brush for the entity; nothing when its layer's are in place already.
  void ApplyEntityPenAndBrush(CVORNDrawSurface& surface, SVORNBaseEntity* entity);
  // The layer's colour, owned by the context: the drawer colour when forced or for layer -1.
  SVORNColour* GetLayerColour(int32_t layer);
  // The key's fill, owned by the context; always a stipple brush.
  SVORNBrush* GetLayerBrush(int32_t key);
  // Replaces both caches with copies of the maps' values. Colours without a value (ok false)
  // are left out; every brush becomes a stipple brush in its colour, one without a pattern the
  // all-set one.
  void SetLayerColoursAndBrushes(std::map<int32_t, SVORNColour> const& colours,
                                 std::map<int32_t, SVORNBrush> const& brushes);
  void ClearLayerCaches();
  // count device points: the internal buffer when it is free and count <= 4096 (holding what
  // its last user left), else a zeroed heap array; null for count <= 0 or a failed allocation.
  SVORNPoint* AcquirePointBuffer(int count);
  // False for null.
  bool ReleasePointBuffer(SVORNPoint* points);

  // The empty document the polygon renderer runs its Boolean operations in, made through the
  // host on first use; null without a host or when making it failed. Deleted through the same
  // host with the context.
  CVORNBaseApplicationInterface* GetScratchDocument();
  bool HasScratchDocument() const { return scratchDocument != nullptr; }

  CVORNDrawingTraverser& GetTraverser() { return *traverser; }
  // Replaces the traverser (tests).
  void SetTraverser(std::unique_ptr<CVORNDrawingTraverser> replacement);

  // Read and changed by the renderers through their back pointers.
  CVORN2DDrawerParams params;
  bool progressive = true;
  uint64_t drawnCount = 0;
  // The elements the drawing's large arrays drew one by one (render_containers.h).
  uint64_t largeArrayElements = 0;
  // Entities drawn inside placed structures (structure depth 2 and more), saturating, and how
  // many of them a drawing draws before placed structures are drawn as their boxes
  // (render_containers.h; tests lower it).
  uint64_t placedEntitiesDrawn = 0;
  uint64_t placedEntityBudget = uint64_t(1) << 24;
  // After how many of them exact repeats of placements are left out.
  uint64_t repeatsLeftOutAfter = uint64_t(1) << 20;
  // The structure placements drawn on the surface being drawn, so that an exact repeat is left
  // out (render_containers.h). The traverser gives an instance image its own record.
  SVORNDrawnPlacements drawnPlacements;
  uint64_t progressMark = 0;
  uint64_t destroyTestMark = 0;
  int32_t structureDepth = 0;
  int32_t lastLayer = kNoLayer;
  SVORNColour penColour = SVORNColour::Empty();
  SVORN2DBaseAperture* currentToolAperture = nullptr;
  std::vector<int32_t> layerStack;
  SVORNBrush solidFillBrush;
  SVORNBrush transparentBrush;
  SVORNBrush whiteBrush;
  SVORNBrush blackBrush;
  CVORNRasterSurface* scratchSurface = nullptr;

 private:
  void Initialize();
  // One renderer in every slot.
  void CreateRenderers();
  // The colour of structures and references: the structure renderer's.
  SVORNColour StructureColour(SVORNBaseEntity* entity) const;
  // Whether the 16-bit difference of the count from a mark exceeds the limit.
  bool PassedMark(uint64_t mark, int limit) const;

  std::array<std::unique_ptr<CVORN2DDrawerEntity>, kNumRenderers> renderers;
  CVORNDrawerThreadLink* thread = nullptr;
  std::unique_ptr<CVORNDrawingTraverser> traverser;
  std::map<int32_t, SVORNColour> colourCache;
  std::map<int32_t, SVORNBrush> brushCache;
  bool pointBufferInUse = false;
  std::array<SVORNPoint, kPointBufferSize> pointBuffer{};
  CVORNBaseApplicationInterface* scratchDocument = nullptr;
  CVORNDrawingHost* scratchHost = nullptr;
  bool scratchDocumentAsked = false;
};
