// The document view's overlays (single entities in world coordinates, the grid) and its
// access to the layer colours and fills that the engine keeps for it.

#include "application_interface.h"
#include "child_canvas.h"
#include "drawer.h"
#include "drawing_host.h"
#include "grid.h"
#include "program_services.h"

namespace {

// Draws single entities and the grid over the view's picture, into the presentation image, and
// passes layer colours and fills between callers and the drawing engine. Both the single entity
// call and the grid overlay end in DrawWorldEntities, which sets up one drawer and the surface,
// then draws item by item and presents the result. The kept grid is guarded by gridLock and goes
// in and out as copies, so no caller holds a pointer into it. Overlay drawing belongs to the main
// thread.
constexpr SVORNColour kBlack{0, 0, 0, true};
constexpr SVORNColour kWhite{255, 255, 255, true};

// The copy the view keeps: a default grid that takes the given one's sizes, steps, attribute,
// layer, file id, colour, coordinates and children layers.
std::unique_ptr<SVORN2DBaseGrid> CopyGrid(SVORN2DBaseGrid const& source) {
  auto copy = std::make_unique<SVORN2DBaseGrid>();
  copy->CopyStaticData(source);
  copy->CopyDynamicData(source);
  return copy;
}

// Black over a light background, white over a dark one, by the integer mean of the channels.
SVORNColour GridColourOver(SVORNColour const& background) {
  // The division drops the remainder: channels 127, 127 and 128 sum to 382, which gives 127 and so
  // white, while 200, 100 and 90 give 130 and so black.
  return (int(background.r) + int(background.g) + int(background.b)) / 3 > 127 ? kBlack : kWhite;
}

}  // namespace

// ---- overlay drawing

void CVORNChildCanvas::DrawWorldEntity(SVORNBaseEntity* entity,
                                       SVORN2DBaseTransformation* transformation,
                                       SVORNColour const& colour, int32_t function,
                                       bool withViewFilters) {
  if (entity == nullptr) return;
  DrawWorldEntities({{entity, colour}}, transformation, function, withViewFilters);
}

void CVORNChildCanvas::DrawWorldEntities(
    std::vector<std::pair<SVORNBaseEntity*, SVORNColour>> const& items,
    SVORN2DBaseTransformation* transformation, int32_t function, bool withViewFilters) {
  wxASSERT(wxIsMainThread());
  if (items.empty()) return;
  const SVORNColour colour = items.front().second;
  // Held to the end of the method, so that the layer maps stay as they are from the drawer's
  // set-up to the last entity.
  std::lock_guard<std::recursive_mutex> lock(drawingEngine.GetLayerMapLock());
  int32_t fw = 0, fh = 0;
  drawingEngine.GetCanvasSize(fw, fh);
  // The fit is reused while the document, canvas size, entity counts and view generation are
  // unchanged, so repeated overlays don't compute it again.
  const SVORNFitTransform fit = KeptViewFit(fw, fh);

  bool hasHost = false;
  CVORNDrawingHost* host = GetDrawingHost();
  hasHost = host != nullptr;
  const SVORNDrawingSettings settings = hasHost ? host->GetDrawingSettings() : SVORNDrawingSettings{};
  CVORN2DDrawer drawer;
  drawer.SetLayerColoursAndBrushes(drawingEngine.GetLayerColours(), drawingEngine.GetLayerBrushes());
  drawer.SetForceDrawerColour(true);
  drawer.SetDrawerColour(colour);
  drawer.SetTinyEntitiesAsDots(true);
  if (CVORNBaseApplicationInterface* document = GetApplicationInterface())
    drawer.SetDrawScale(document->GetDrawScale());
  // Without the view filters the drawer keeps its own defaults for threshold, depth and layers, so
  // the view's settings for these don't hide an overlay entity.
  if (withViewFilters) {
    drawer.SetPixelThreshold(settings.entityPixelThreshold);
    drawer.SetMaxStructureDepth(settings.maxStructureDepth);
  }
  const int32_t displayMode = drawingEngine.GetViewGeometry().displayMode;
  drawer.SetDisplayMode(displayMode);
  // Display mode 1 overrides the setting: closed polylines are then not filled, whatever the host
  // says.
  drawer.SetClosedPolylinesFilled(displayMode == 1 ? false : settings.closedPolylinesFilled);
  drawer.SetRasterOperation(function);
  std::map<int32_t, bool> visibility;
  bool anyHidden = false;
  if (withViewFilters && BuildLayerVisibility(visibility, anyHidden))
    drawer.SetLayerFilter(visibility, anyHidden);

  FitPresentationToClient();
  int32_t sx = 0, sy = 0;
  // Gives the canvas pixel shown at the client's top left corner. The fit yields full canvas
  // pixels, so the negated value as device origin brings them to the client: scrolled by 300,
  // canvas x 450 lands at 150.
  CalcUnscrolledPosition(0, 0, sx, sy);
  presentation.SetPen({colour, 0, VORN_PEN_SOLID});
  presentation.SetBrush(SVORNBrush::Transparent());
  presentation.SetBackground(SVORNBrush::Transparent());
  presentation.SetBackgroundMode(VORN_BG_TRANSPARENT);
  presentation.SetTextForeground(colour);
  presentation.SetLogicalFunction(function);
  // A clipping region left by earlier drawing would cut the overlay off.
  presentation.DestroyClippingRegion();
  int32_t ox = 0, oy = 0;
  presentation.GetDeviceOrigin(ox, oy);
  presentation.SetDeviceOrigin(-sx, -sy);
  for (auto const& [entity, ink] : items) {
    if (entity == nullptr) continue;
    drawer.SetDrawerColour(ink);
    // Each entity applies its own pen and brush in its colour, as if it were drawn alone: the
    // drawer applies them again only for another layer, and markup shares one.
    drawer.lastLayer = CVORN2DDrawer::kNoLayer;
    presentation.SetPen({ink, 0, VORN_PEN_SOLID});
    presentation.SetTextForeground(ink);
    drawer.DrawEntity(presentation, entity, &fit, transformation);
  }
  // Only the origin is put back. Pen, brush and logical function stay as set here, so other
  // drawing on this surface has to set its own, as PrepareOutline does for the outline figures.
  presentation.SetDeviceOrigin(ox, oy);
  PresentOnlyRefresh();
}

// ---- grid

void CVORNChildCanvas::SetGridEntity(SVORN2DBaseGrid const* given) {
  std::unique_lock<std::recursive_mutex> lock(gridLock);
  // Given the view's own grid, the steps below would destroy it before copying it.
  if (given == grid.get()) return;
  if (grid != nullptr) {
    // The old grid is moved out and destroyed with the lock released, so its destructor never runs
    // under gridLock. Until the lock is taken again other threads find no grid.
    std::unique_ptr<SVORN2DBaseGrid> old = std::move(grid);
    lock.unlock();
    old.reset();
    lock.lock();
  }
  // A null argument leaves the view without a grid, and the next DrawGridOverlay with the grid
  // shown asks the program services to set one up.
  if (given != nullptr) grid = CopyGrid(*given);
}

// The caller owns the result, which is never null: without a grid it is a default one, and
// HasGridEntity tells the two cases apart.
std::unique_ptr<SVORN2DBaseGrid> CVORNChildCanvas::GetGridEntity() {
  std::lock_guard<std::recursive_mutex> lock(gridLock);
  return grid != nullptr ? CopyGrid(*grid) : std::make_unique<SVORN2DBaseGrid>();
}

bool CVORNChildCanvas::HasGridEntity() {
  std::lock_guard<std::recursive_mutex> lock(gridLock);
  return grid != nullptr;
}

void CVORNChildCanvas::DrawGridOverlay() {
  wxASSERT(wxIsMainThread());
  // Keeps the grid alive while it is drawn. The mutex must be recursive, because SetupCanvasGrid
  // receives this view and may call SetGridEntity on the same thread.
  std::lock_guard<std::recursive_mutex> lock(gridLock);
  CVORNDrawingHost* host = GetDrawingHost();
  if (host == nullptr || !host->GetDrawingSettings().gridShown) return;
  if (grid == nullptr) {
    if (CVORNProgramServices* services = GetProgramServices()) services->SetupCanvasGrid(this);
  }
  // Checked again, since the services may be absent or may have set no grid.
  if (grid == nullptr) return;
  DrawWorldEntity(grid.get(), nullptr, GridColourOver(GetBackgroundColour()), VORN_COPY);
}

// ---- layer colours and fills

SVORNColour CVORNChildCanvas::GetLayerColour(int32_t layer) {
  return drawingEngine.GetLayerColour(layer);
}

SVORNBrush CVORNChildCanvas::GetLayerBrush(int32_t layer) {
  return drawingEngine.GetLayerBrush(layer);
}

void CVORNChildCanvas::SetLayerColour(int32_t layer, SVORNColour const& colour) {
  drawingEngine.SetLayerColour(layer, colour);
}

void CVORNChildCanvas::SetLayerBrush(int32_t layer, SVORNBrush const& brush) {
  drawingEngine.SetLayerBrush(layer, brush);
}

std::map<int32_t, SVORNColour> CVORNChildCanvas::GetLayerColours() {
  std::map<int32_t, SVORNColour> out;
  // Entries whose ok flag is false are left out, so a layer missing from the result has no valid
  // colour in the engine's map.
  for (auto const& [layer, colour] : drawingEngine.GetLayerColours())
    if (colour.ok) out[layer] = colour;
  return out;
}

std::map<int32_t, SVORNBrush> CVORNChildCanvas::GetLayerBrushes() {
  return drawingEngine.GetLayerBrushes();
}

bool CVORNChildCanvas::BuildLayerVisibility(std::map<int32_t, bool>& visibility,
                                            bool& anyHidden) {
  return drawingEngine.BuildLayerVisibility(visibility, anyHidden);
}
