/*
 * Draws a list of entities onto a surface: it puts a starting pen and brush in place, starts the
 * traverser's walk over the same list, then hands the entities one after another to the renderer
 * registered for their type. Renderers work through a back pointer to this context, so its pen
 * state, layer caches, counters and point buffer are shared between them and change while a
 * drawing runs. The parameters are set beforehand, and Draw starts the counters and marks over.
 * With a thread link attached, the count of handled entities paces the checks for destruction and
 * the partial images.
 */
#include "drawer.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "application_interface.h"
#include "drawer_entity.h"
#include "drawer_thread_link.h"
#include "drawing_host.h"
#include "drawing_traverser.h"
#include "entity.h"
#include "layer_palette.h"
#include "render_arc.h"
#include "render_containers.h"
#include "render_grid.h"
#include "render_polygon.h"
#include "render_polyline.h"
#include "render_shapes.h"
#include "render_text.h"

namespace {

constexpr SVORNColour kBlack{0, 0, 0, true};
constexpr SVORNColour kWhite{255, 255, 255, true};
constexpr uint8_t kAllSet[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// These types take their pen from the structure renderer's colours instead of from a layer; see
// ApplyEntityPenAndBrush.
bool IsStructureOrReference(int32_t type) {
  return type == BaseEntityStructure || type == BaseEntityArrayReference ||
         type == BaseEntityEntityReference;
}

}  // namespace

CVORN2DDrawer::CVORN2DDrawer() { Initialize(); }

CVORN2DDrawer::CVORN2DDrawer(CVORN2DDrawerParams const& p) : params(p) { Initialize(); }

// Shared by both constructors; params already holds its values here, while the traverser and the
// renderers receive a pointer to a context still under construction.
void CVORN2DDrawer::Initialize() {
  traverser = std::make_unique<CVORNDrawingTraverser>(this);
  transparentBrush = SVORNBrush::Transparent(kBlack);
  whiteBrush = SVORNBrush::Solid(kWhite);
  blackBrush = SVORNBrush::Solid(kBlack);
  CreateRenderers();
  // Black is only the starting value: ApplyEntityPenAndBrush recolours this brush for each new
  // layer in display mode 3.
  solidFillBrush = SVORNBrush::Solid(kBlack);
  // The scratch document is made on first use (GetScratchDocument), not here: most drawings
  // never need one.
}

// Filled by slot index, so the order of the lines is free. A slot left out would stay null, and
// DrawEntity would then answer false for its type.
void CVORN2DDrawer::CreateRenderers() {
  renderers[SlotAperture] = std::make_unique<CVORN2DDrawerAperture>(this);
  renderers[SlotArc] = std::make_unique<CVORN2DDrawerArc>(this);
  renderers[SlotArrayReference] = std::make_unique<CVORN2DDrawerArrayReference>(this);
  renderers[SlotCircle] = std::make_unique<CVORN2DDrawerCircle>(this);
  renderers[SlotEllipse] = std::make_unique<CVORN2DDrawerEllipse>(this);
  renderers[SlotEllipticArc] = std::make_unique<CVORN2DDrawerEllipticArc>(this);
  renderers[SlotEntityReference] = std::make_unique<CVORN2DDrawerEntityReference>(this);
  renderers[SlotGrid] = std::make_unique<CVORN2DDrawerGrid>(this);
  renderers[SlotLibrary] = std::make_unique<CVORN2DDrawerLibrary>(this);
  renderers[SlotObround] = std::make_unique<CVORN2DDrawerObround>(this);
  renderers[SlotOval] = std::make_unique<CVORN2DDrawerOval>(this);
  renderers[SlotPoint] = std::make_unique<CVORN2DDrawerPoint>(this);
  renderers[SlotPolygon] = std::make_unique<CVORN2DDrawerPolygon>(this);
  renderers[SlotPolyline] = std::make_unique<CVORN2DDrawerPolyline>(this);
  renderers[SlotStructure] = std::make_unique<CVORN2DDrawerStructure>(this);
  renderers[SlotText] = std::make_unique<CVORN2DDrawerText>(this);
  renderers[SlotTool] = std::make_unique<CVORN2DDrawerTool>(this);
}

// The renderers go first, while the context they point back to still has its caches, scratch
// document and traverser. Left to member destruction, the traverser, declared after them, would go
// before them.
CVORN2DDrawer::~CVORN2DDrawer() {
  for (auto& r : renderers) r.reset();
  ClearLayerCaches();
  if (scratchDocument && scratchHost) scratchHost->DeleteApplicationInterface(scratchDocument);
  scratchDocument = nullptr;
  traverser.reset();
}

// The -1 for an unlisted type may go straight into GetRenderer, which turns it into null, and
// DrawEntity then reports the entity as not handled.
int CVORN2DDrawer::SlotOfType(int32_t type) {
  switch (type) {
    case BaseEntityArc: return SlotArc;
    case BaseEntityCircle: return SlotCircle;
    case BaseEntityEllipse: return SlotEllipse;
    case BaseEntityEllipticArc: return SlotEllipticArc;
    case BaseEntityGrid: return SlotGrid;
    case BaseEntityPoint: return SlotPoint;
    case BaseEntityPolygon: return SlotPolygon;
    case BaseEntityPolyline: return SlotPolyline;
    case BaseEntityObround: return SlotObround;
    case BaseEntityOval: return SlotOval;
    case BaseEntityText: return SlotText;
    case BaseEntityAperture: return SlotAperture;
    case BaseEntityLibrary: return SlotLibrary;
    case BaseEntityStructure: return SlotStructure;
    case BaseEntityTool: return SlotTool;
    case BaseEntityArrayReference: return SlotArrayReference;
    case BaseEntityEntityReference: return SlotEntityReference;
    default: return -1;
  }
}

CVORN2DDrawerEntity* CVORN2DDrawer::GetRenderer(int slot) const {
  if (slot < 0 || slot >= kNumRenderers) return nullptr;
  return renderers[size_t(slot)].get();
}

// The context takes ownership. With a slot out of range the renderer passed in is destroyed on
// return and the table stays as it was.
void CVORN2DDrawer::SetRenderer(int slot, std::unique_ptr<CVORN2DDrawerEntity> renderer) {
  if (slot < 0 || slot >= kNumRenderers) return;
  renderers[size_t(slot)] = std::move(renderer);
}

// Null is ignored because StartTraversal and GetTraverser dereference the traverser without a
// test.
void CVORN2DDrawer::SetTraverser(std::unique_ptr<CVORNDrawingTraverser> replacement) {
  if (replacement) traverser = std::move(replacement);
}

bool CVORN2DDrawer::SetScratchSurface(CVORNRasterSurface* surface) {
  scratchSurface = surface;
  return true;
}

bool CVORN2DDrawer::SetUnit(int type, double value) {
  if (type == 1) {
    params.unitStep = value;
    return true;
  }
  if (type == 2) {
    params.unitStepMeters = value;
    return true;
  }
  return false;
}

bool CVORN2DDrawer::SetDrawScale(double scale) {
  // Written as a negated comparison so that NaN is refused as well; scale <= 0 would let it
  // through.
  if (!(scale > 0)) return false;
  params.drawScale = scale;
  return true;
}

void CVORN2DDrawer::SetDrawerColour(SVORNColour const& colour) {
  params.drawerColour = colour;
  params.drawerBrush.colour = colour;
}

void CVORN2DDrawer::SetNeutralColour(SVORNColour const& colour) {
  params.neutralColour = colour;
  params.neutralBrush.colour = colour;
}

// Corners may come in any order: (10, 5) and (2, 8) are stored as 2, 5, 10, 8. The renderers' clip
// test reads the first pair as the lower edges and the second as the upper ones, and would find
// everything outside a swapped rectangle.
void CVORN2DDrawer::SetClipRectangle(double x1, double y1, double x2, double y2, bool enabled) {
  params.worldRect[0] = std::fmin(x1, x2);
  params.worldRect[1] = std::fmin(y1, y2);
  params.worldRect[2] = std::fmax(x1, x2);
  params.worldRect[3] = std::fmax(y1, y2);
  SetClipEnabled(enabled);
}

// A layer missing from the map counts as visible in the renderers' layer test, so only hidden
// layers need an entry.
void CVORN2DDrawer::SetLayerFilter(std::map<int32_t, bool> const& visibility, bool enabled) {
  params.layerFilterEnabled = enabled;
  params.layerVisibility = visibility;
}

bool CVORN2DDrawer::IsCancelled() const {
  return thread && thread->GetState() == CVORNDrawerThreadLink::kCancelled;
}

// The signed 16-bit difference survives the wrap of the low bits: with mark 65,500 and count
// 65,600 the low parts are 65,500 and 64, and their difference comes out as 100, which passes a
// limit of 99.
bool CVORN2DDrawer::PassedMark(uint64_t mark, int limit) const {
  // The low 16 bits of both, their difference taken as a signed 16-bit number: exact multiples
  // of 65,536 between count and mark pass unnoticed.
  const int16_t diff = int16_t(uint16_t(drawnCount) - uint16_t(mark));
  return std::abs(int(diff)) > limit;
}

bool CVORN2DDrawer::DrawEntity(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                               SVORNFitTransform const* fit,
                               SVORN2DBaseTransformation* transformation) {
  // After a cancel each further call ends here, so Draw's loop runs through the rest of its list
  // without drawing.
  if (IsCancelled() || !entity) return false;
  const int32_t type = entity->GetBaseEntityType();
  const int slot = SlotOfType(type);
  CVORN2DDrawerEntity* renderer = GetRenderer(slot);
  if (!renderer) return false;
  bool handled;
  if (type == BaseEntityStructure) {
    // The depth is raised only while the structure's own renderer runs. Entities dispatched from a
    // top-level structure see depth 1 and are not counted as placed; those of a structure nested
    // in it see depth 2 and are. The nested structure itself is tested after its decrement, at
    // depth 1.
    ++structureDepth;
    handled = renderer->Draw(surface, entity, fit, transformation);
    --structureDepth;
  } else {
    handled = renderer->Draw(surface, entity, fit, transformation);
  }
  if (!handled) return false;
  ++drawnCount;
  if (structureDepth > 1 && placedEntitiesDrawn != UINT64_MAX) ++placedEntitiesDrawn;
  if (!thread) return true;
  // A limit of 99 makes the 100th entity since the mark trigger the test. The mark moves to the
  // current count whatever the answer, so the next test is another 100 entities away.
  if (PassedMark(destroyTestMark, 99)) {
    if (thread->TestDestroy()) thread->Cancel();
    destroyTestMark = drawnCount;
  }
  if (progressive && PassedMark(progressMark, 9999)) {
    // The destroy test just above may have cancelled the thread, in which case no partial image is
    // shown.
    if (!IsCancelled()) thread->ShowProgress();
    progressMark = drawnCount;
  }
  return true;
}

bool CVORN2DDrawer::Draw(CVORNDrawSurface& surface, int count, SVORNBaseEntity** entities,
                         SVORNFitTransform const* fit) {
  if (count < 1 || !entities) return false;
  surface.SetPen({params.drawerColour, 0, VORN_PEN_SOLID});
  surface.SetBrush(transparentBrush);
  surface.SetBackground(transparentBrush);
  surface.SetBackgroundMode(VORN_BG_TRANSPARENT);
  surface.SetTextForeground(params.drawerColour);
  // The surface now holds the drawer's pen and no brush: no layer's pen and brush are in place,
  // whatever an earlier drawing of this context applied last.
  lastLayer = kNoLayer;
  penColour = SVORNColour::Empty();
  destroyTestMark = 0;
  // With transparency the partial images during the loop are left out; the ShowProgress calls
  // before and after it still happen.
  progressive = !params.useTransparency;
  drawnCount = 0;
  largeArrayElements = 0;
  placedEntitiesDrawn = 0;
  // A placement recorded on an earlier surface, or before this drawing, must not make the same
  // placement count as a repeat now.
  drawnPlacements.Restart(&surface);
  progressMark = 0;
  CVORNDrawingHost* host = GetDrawingHost();
  const bool forView = params.target == VORN_TARGET_VIEW;
  if (forView && host) host->SetStatusMessage("Refreshing...");
  if (thread) thread->ShowProgress();
  // The result is not looked at: the loop below draws the entities whether or not a walk was
  // started.
  StartTraversal(count, entities, fit);
  CVORN2DDrawerLibrary* library = VORNLibraryRenderer(*this);
  for (int i = 0; i < count; ++i) {
    if (!entities[i]) continue;
    // The library renderer knows while a top-level entity is drawn whether it carries a
    // children-layer list.
    if (library) library->SetChildrenLayersValid(entities[i]->childrenLayersSet);
    DrawEntity(surface, entities[i], fit, nullptr);
    // Cleared after each entity so that the setting doesn't carry over to whatever the library
    // renderer draws next.
    if (library) library->SetChildrenLayersValid(false);
  }
  if (thread) thread->ShowProgress();
  if (forView && host) host->SetStatusMessage("");
  return true;
}

// The reset comes first, then surfaces, units and filter, and the walk last, so that it starts
// with this drawing's settings.
bool CVORN2DDrawer::StartTraversal(int count, SVORNBaseEntity** entities,
                                   SVORNFitTransform const* fit) {
  if (count < 1 || !entities) return false;
  traverser->ResetToInitialState();
  // The reset cleared a stop that a cancel raised before it: a cancelled drawing draws nothing
  // more, so its walk would only keep the walk thread busy until the context goes.
  if (IsCancelled()) return false;
  SVORN2DFilter filter;
  // The absolute value is for mirrored fits: a scaleX of -0.5 gives 0.5 pixels per unit. The Y
  // scale is not consulted.
  const double pixelsPerUnit = std::fabs(fit ? fit->scaleX : 1.0);
  // A threshold of 0 still sets up the size filter, with a minimum of 0, and so passes
  // tinyEntitiesAsDots on to the traverser. A negative threshold or a zero scale leaves it off.
  if (pixelsPerUnit > 0 && params.pixelThreshold >= 0) {
    filter.sizeFilter = true;
    filter.pixelsPerUnit = pixelsPerUnit;
    filter.minPixelSize = params.pixelThreshold;
    filter.pixelTest = params.tinyEntitiesAsDots;
  }
  filter.maxDepth = params.maxStructureDepth;
  if (params.layerFilterEnabled) {
    filter.layerFilter = true;
    filter.layerVisibility = params.layerVisibility;
  }
  double const* r = params.worldRect;
  // A rectangle without width or height is not used as a window, even with clipping switched on.
  if (params.clipToWorldRect && r[0] != r[2] && r[1] != r[3]) {
    filter.windowFilter = true;
    filter.approximateBox = false;
    for (int i = 0; i < 4; ++i) filter.window[i] = r[i];
  }
  if (thread) {
    CVORNRasterSurface** levels = nullptr;
    const int n = thread->GetLevelSurfaces(levels);
    traverser->SetLayerSurfaces(n, levels);
  }
  traverser->userUnit = params.unitStep;
  traverser->metersPerUnit = params.unitStepMeters;
  traverser->filter = filter;
  // Without level surfaces no instance image can be made, so the walk's result could never be
  // used: the drawing goes on with a finished, empty walk.
  if (traverser->GetLayerSurfaceCount() == 0) {
    traverser->SetState(CVORNDrawingTraverser::kFinished);
    return true;
  }
  return traverser->Traverse(count, entities, nullptr, params.target == VORN_TARGET_VIEW);
}

SVORNColour CVORN2DDrawer::StructureColour(SVORNBaseEntity* entity) const {
  // The slot may be empty or hold a renderer of another class after SetRenderer; the cast gives
  // null for both.
  if (auto* structures = dynamic_cast<CVORN2DDrawerStructure*>(GetRenderer(SlotStructure)))
    return structures->GetStructureColour(entity);
  // Another renderer in the structure slot keeps no colours: the colour of no known layer.
  return params.rasterOperation == VORN_OR ? kWhite : kBlack;
}

void CVORN2DDrawer::ApplyEntityPenAndBrush(CVORNDrawSurface& surface, SVORNBaseEntity* entity) {
  if (!entity) return;
  if (!params.forceDrawerColour && IsStructureOrReference(entity->GetBaseEntityType())) {
    // The pen now belongs to no layer, so the next entity on a layer has to set its own again,
    // even if it is the layer used before this structure.
    lastLayer = kNoLayer;
    penColour = StructureColour(entity);
    surface.SetPen({penColour, 0, VORN_PEN_SOLID});
    return;
  }
  int32_t layer = entity->qlnLayerId;
  // An aperture shape without a layer of its own takes the layer of the point flashing it.
  if (entity->layer < 0 && !layerStack.empty()) layer = layerStack.back();
  // A match sets nothing at all. Code that changes the surface's pen or brush in between must put
  // lastLayer back to kNoLayer, or the following entities of that layer are drawn with the wrong
  // ones.
  if (layer == lastLayer) return;
  lastLayer = layer;
  SVORNColour const colour = *GetLayerColour(layer);
  // When the colour is forced, the pen Draw set at the start stays in place for every layer.
  if (!params.forceDrawerColour) {
    penColour = colour;
    surface.SetPen({colour, 0, VORN_PEN_SOLID});
  }
  // Only display modes 2 and 3 and filled closed polylines need a fill; otherwise the brush and
  // text colour stay as they are. Mode 3 fills solid, the other cases with the layer's stipple.
  if (params.displayMode != 2 && params.displayMode != 3 && !params.closedPolylinesFilled) return;
  SVORNColour const& fill = params.forceDrawerColour ? params.drawerColour : colour;
  surface.SetTextForeground(fill);
  SVORNBrush* brush = params.displayMode == 3 ? &solidFillBrush : GetLayerBrush(layer);
  if (!brush) return;
  // This writes into the cached brush or solidFillBrush itself, so a colour that came with a brush
  // from SetLayerColoursAndBrushes gives way to the layer's.
  brush->colour = fill;
  surface.SetBrush(*brush);
}

// The pointer leads to the drawer colour in params or into the cache, and writing through it
// changes that value. Adding further layers doesn't move map entries, so it holds until
// ClearLayerCaches. A layer seen for the first time starts as black, which stays if the lookup by
// name sets nothing.
SVORNColour* CVORN2DDrawer::GetLayerColour(int32_t layer) {
  if (params.forceDrawerColour || layer == -1) return &params.drawerColour;
  auto it = colourCache.find(layer);
  if (it != colourCache.end()) return &it->second;
  SVORNColour colour{0, 0, 0, true};
  VORNFindColour(VORNLayerColourName(layer), colour);
  return &colourCache.emplace(layer, colour).first->second;
}

// The white is a placeholder: ApplyEntityPenAndBrush sets the colour before using the brush. The
// pointer holds until ClearLayerCaches.
SVORNBrush* CVORN2DDrawer::GetLayerBrush(int32_t key) {
  auto it = brushCache.find(key);
  if (it != brushCache.end()) return &it->second;
  uint8_t rows[8];
  VORNLayerPattern(key, rows);
  return &brushCache.emplace(key, SVORNBrush::Stipple(kWhite, rows)).first->second;
}

void CVORN2DDrawer::SetLayerColoursAndBrushes(std::map<int32_t, SVORNColour> const& colours,
                                              std::map<int32_t, SVORNBrush> const& brushes) {
  // Pointers handed out by GetLayerColour and GetLayerBrush into the caches end here. Layers the
  // new maps don't name are filled in again on their next lookup.
  ClearLayerCaches();
  for (auto const& [layer, colour] : colours)
    if (colour.ok) colourCache.emplace(layer, colour);
  for (auto const& [key, brush] : brushes) {
    SVORNBrush stipple = brush.style == VORN_BRUSH_STIPPLE
                             ? brush
                             : SVORNBrush::Stipple(brush.colour, kAllSet);
    brushCache.emplace(key, stipple);
  }
}

void CVORN2DDrawer::ClearLayerCaches() {
  colourCache.clear();
  brushCache.clear();
}

SVORNPoint* CVORN2DDrawer::AcquirePointBuffer(int count) {
  if (count <= 0) return nullptr;
  // There is one internal buffer, so a second request made before its release goes to the heap, as
  // does one for 4,097 points. Each non-null result must go back through ReleasePointBuffer.
  if (!pointBufferInUse && count <= kPointBufferSize) {
    pointBufferInUse = true;
    return pointBuffer.data();
  }
  return new (std::nothrow) SVORNPoint[size_t(count)]();
}

bool CVORN2DDrawer::ReleasePointBuffer(SVORNPoint* points) {
  if (!points) return false;
  // The address tells the two kinds apart, so callers must hand back the pointer they were given,
  // not one moved along the array.
  if (points == pointBuffer.data())
    pointBufferInUse = false;
  else
    delete[] points;
  return true;
}

CVORNBaseApplicationInterface* CVORN2DDrawer::GetScratchDocument() {
  // The host is asked once per context: a missing host or a failed creation is remembered, and
  // later calls answer null without trying again.
  if (scratchDocument || scratchDocumentAsked) return scratchDocument;
  scratchDocumentAsked = true;
  CVORNDrawingHost* host = GetDrawingHost();
  if (!host) return nullptr;
  scratchDocument = host->CreateApplicationInterface();
  // Kept so that the destructor deletes the document through the host that made it, whatever
  // GetDrawingHost answers by then.
  if (scratchDocument) scratchHost = host;
  return scratchDocument;
}
