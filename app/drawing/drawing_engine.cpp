/*
 * Draws the document's top entities onto a surface for one target at a time: the view, an attached
 * window, a print band, a picture or a polar view. Redraw is the spine: it finds the visible
 * rectangle, turns it with the fit transform, colours and settings into one parameter block, draws
 * in a thread or in place, and finishes in AfterDraw. The current target and view geometry are
 * members read all along that path, so the wrappers set them before Redraw and put them back
 * afterwards. The layer maps are shared state, used under their own lock.
 */
#include "drawing_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "application_interface.h"
#include "base_drawing_view.h"
#include "device_value.h"
#include "drawer.h"
#include "drawer_thread.h"
#include "drawing_host.h"
#include "drawing_range.h"
#include "printout_link.h"
#include "raster_surface.h"

namespace {

constexpr SVORNColour kBlack{0, 0, 0, true};
constexpr SVORNColour kWhite{255, 255, 255, true};

bool IsOr(int32_t rasterOperation) { return rasterOperation == VORN_OR; }

// The colour every image of a drawing is cleared to: black under OR, white under AND.
SVORNColour NeutralOf(int32_t rasterOperation) {
  return IsOr(rasterOperation) ? kBlack : kWhite;
}

// A view's background decides: black OR, white AND, otherwise the integer mean of the three
// channels above 127 AND, else OR.
int32_t RasterOperationOver(SVORNColour const& bg) {
  // For example (200, 100, 90) gives 390 / 3 = 130 and so AND, while (128, 128, 127) gives 383 / 3
  // = 127 after integer division and so OR.
  if (bg == kBlack) return VORN_OR;
  if (bg == kWhite) return VORN_AND;
  return (int(bg.r) + int(bg.g) + int(bg.b)) / 3 > 127 ? VORN_AND : VORN_OR;
}

// Model value of a device value on one axis; a zero scale maps to 0.
double Inverse(double device, double scale, double offset) {
  return scale == 0 ? 0.0 : (device - offset) / scale;
}

// Takes 64 bits because callers negate 32-bit origins first, and the negation of -2147483648 does
// not fit in 32 bits.
int32_t ClampToInt(int64_t v) { return VORNDeviceValue(double(v)); }

}  // namespace

CVORNDrawingEngine::CVORNDrawingEngine(CVORNBaseApplicationInterface* doc,
                                       CVORNBaseDrawingView* view)
    : document(doc), canvas(view) {}

CVORNDrawingEngine::~CVORNDrawingEngine() {
  // The list holds plain pointers, so clearing it deletes no entity.
  topEntities.clear();
  {
    std::lock_guard<std::recursive_mutex> lock(layerMapLock);
    layerColours.clear();
    layerBrushes.clear();
  }
  if (CVORNDrawingHost* host = GetDrawingHost(); host && document)
    host->DeleteApplicationInterface(document);
}

// ---- top-level list

bool CVORNDrawingEngine::SetTopStructures(bool replace, int count, SVORNBaseEntity** entities) {
  const bool given = count > 0 && entities != nullptr;
  try {
    // With replace the old list goes first, and an empty request then falls through to loading the
    // document's main entities. Without replace a list already present is kept, which lets Draw
    // call this every time and load only once.
    if (replace) {
      topEntities.clear();
      if (given) {
        topEntities.assign(entities, entities + count);
        return true;
      }
    } else if (!topEntities.empty() || given) {
      return true;
    }
    if (document == nullptr) return false;
    const int n = document->GetNumEntities(VORNEntityCategoryMain);
    if (n <= 0) return false;
    // The list is sized before the call so that the document has n slots to write into.
    topEntities.assign(size_t(n), nullptr);
  } catch (std::bad_alloc const&) {
    // Running out of memory leaves an empty list, which the next Draw tries to load again.
    topEntities.clear();
    return false;
  }
  return document->GetEntities(int(topEntities.size()), topEntities.data(),
                               VORNEntityCategoryMain);
}

bool CVORNDrawingEngine::GetTopStructures(int count, SVORNBaseEntity** out) const {
  // The count must match exactly, neither less nor more, so a caller asks for the current count
  // first.
  if (count != int(topEntities.size()) || out == nullptr) return false;
  std::copy(topEntities.begin(), topEntities.end(), out);
  return true;
}

void CVORNDrawingEngine::SetCanvasSize(int32_t w, int32_t h) {
  fullWidth = w;
  fullHeight = h;
}

void CVORNDrawingEngine::GetCanvasSize(int32_t& w, int32_t& h) const {
  w = fullWidth;
  h = fullHeight;
}

// ---- view transform

SVORNFitTransform CVORNDrawingEngine::ComputeViewTransform(int32_t w, int32_t h, bool margin) {
  const SVORNFitTransform unit;
  // A canvas without pixels has no scale to fit into.
  if (w <= 0 || h <= 0 || document == nullptr) return unit;
  double box[4] = {0, 0, 0, 0};
  if (!document->Get2DBoundingBox(4, box, 0.0, GetTopStructureCount(),
                                  topEntities.empty() ? nullptr : topEntities.data(), margin))
    return unit;
  // The axis that needs more model units per pixel decides, so the whole box fits. For a box
  // 0..200 by 0..100 on 400 x 400 pixels, f = max(0.5, 0.25) = 0.5 and t = 2.
  const double f = std::max((box[2] - box[0]) / w, (box[3] - box[1]) / h);
  // A box without extent, such as a single point, gives f = 0; scale 1 avoids the division and the
  // point is still centred.
  const double t = f == 0 ? 1.0 : 1.0 / f;
  // The offsets centre the box, and the y scale is negative because device y grows downwards. In
  // the example above offsetX = 0 and offsetY = (400 + 2 * 100) / 2 = 300, so model y 100 lands on
  // pixel 100 and model y 0 on pixel 300.
  SVORNFitTransform fit{t, (w - t * (box[0] + box[2])) * 0.5, -t, (h + t * (box[1] + box[3])) * 0.5};
  // A box that is not finite fits nowhere.
  if (!std::isfinite(fit.scaleX) || !std::isfinite(fit.offsetX) || !std::isfinite(fit.offsetY))
    return unit;
  return fit;
}

SVORNFitTransform CVORNDrawingEngine::ComputeInverseViewTransform(int32_t w, int32_t h,
                                                                  bool margin) {
  const SVORNFitTransform f = ComputeViewTransform(w, h, margin);
  // An axis whose scale is zero has no inverse and keeps scale 0 and offset 0. With scale -2 and
  // offset 300 the inverse is -0.5 and 150, so pixel 100 gives back model 100.
  SVORNFitTransform inv{0, 0, 0, 0};
  if (f.scaleX != 0) inv = {1 / f.scaleX, -f.offsetX / f.scaleX, 0, 0};
  if (f.scaleY != 0) {
    inv.scaleY = 1 / f.scaleY;
    inv.offsetY = -f.offsetY / f.scaleY;
  }
  return inv;
}

double CVORNDrawingEngine::GetWorldPerPixel(int32_t w, int32_t h, bool margin) {
  // A fit uses the same magnitude on both axes, so the x scale alone answers.
  return ComputeInverseViewTransform(w, h, margin).scaleX;
}

// ---- the pipeline

bool CVORNDrawingEngine::Redraw(CVORNDrawSurface& dc, CVORNPrintoutLink* printout, int band) {
  if (document == nullptr || GetDrawingHost() == nullptr || fullWidth == 0 || fullHeight == 0)
    return false;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The full size members go in by reference: for targets other than the view the range replaces
  // them for this drawing, and AfterDraw restores them. A false return comes before that
  // replacement, so there is nothing to restore.
  if (!ComputeVisibleRects(dc, fullWidth, fullHeight, x0, y0, x1, y1, printout, band))
    return false;
  Draw(dc, x0, y0, x1, y1, printout, band);
  return AfterDraw(dc);
}

bool CVORNDrawingEngine::ComputeVisibleRects(CVORNDrawSurface& dc, int32_t& fw, int32_t& fh,
                                             int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1,
                                             CVORNPrintoutLink*, int) {
  PrepareRangeSurface(dc);
  CVORNDrawingHost* host = GetDrawingHost();
  const SVORNDrawingSettings settings = host ? host->GetDrawingSettings() : SVORNDrawingSettings{};
  // The view takes its rectangle from the scrolled window and skips the clearing and the range
  // computation that the other targets go through.
  if (target == VORN_TARGET_VIEW) return ViewVisibleRect(settings, host != nullptr, x0, y0, x1, y1);
  if (!ClearForTarget(dc, host ? settings.backgroundColor : kWhite)) return false;
  const SVORNRangeResult r = VORNComputeDrawingRange(RangeInputOf(dc, settings, host != nullptr));
  // A placement beyond the device range would be drawn wrongly: nothing is drawn.
  if (!r.draw || !r.fits) return false;
  AdoptRange(dc, r, fw, fh, x0, y0, x1, y1);
  return true;
}

void CVORNDrawingEngine::PrepareRangeSurface(CVORNDrawSurface& dc) {
  dc.SetPen({kBlack, 0, VORN_PEN_SOLID});
  dc.SetBrush(SVORNBrush::Transparent());
  dc.SetBackground(SVORNBrush::Transparent());
  dc.SetBackgroundMode(VORN_BG_TRANSPARENT);
  // Only a starting state: DrawDirect, DrawComposited and DrawPolar set their own logical function
  // before they write to this surface.
  dc.SetLogicalFunction(VORN_AND);
}

bool CVORNDrawingEngine::ViewVisibleRect(SVORNDrawingSettings const& settings, bool hasHost,
                                         int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  if (canvas == nullptr) return false;
  // Without a pending redraw the window is repainted from its buffer. The false result then makes
  // Redraw skip both Draw and AfterDraw, so false here does not mean failure.
  if (!canvas->IsRedrawNeeded()) {
    canvas->RepaintBuffer();
    canvas->UpdateToolOverlay(false);
    canvas->DrawMarkup(false);
    return false;
  }
  canvas->SetBackgroundColour(hasHost ? settings.backgroundColor : kWhite);
  // Stored in the member rather than returned, because FillFromSettings reads both modes from
  // there later; colour mode 2 becomes forceDrawerColour.
  viewGeometry.colourMode = hasHost && settings.displayForceToBlack ? 2 : 1;
  viewGeometry.displayMode = hasHost ? settings.displayMode : 2;
  int32_t cw = 0, ch = 0;
  canvas->GetClientSize(cw, ch);
  // The client corners become canvas coordinates: scrolled by (300, 200) with a client area of 800
  // x 600, the rectangle is 300, 200 to 1100, 800.
  canvas->CalcUnscrolledPosition(0, 0, x0, y0);
  canvas->CalcUnscrolledPosition(cw, ch, x1, y1);
  return true;
}

bool CVORNDrawingEngine::ClearForTarget(CVORNDrawSurface& dc, SVORNColour const& hostBackground) {
  // The magnifiers are handled before the range test and clear to the canvas's own background, so
  // they need a canvas.
  if (IsMagnifierTarget()) {
    if (canvas == nullptr) return false;
    dc.SetBackground(SVORNBrush::Solid(canvas->GetBackgroundColour()));
    dc.Clear();
    return true;
  }
  if (target < VORN_TARGET_DEVICE_CONTEXT || target > 7) return false;
  // Paper is white whatever the view shows.
  const bool paper = target == VORN_TARGET_DEVICE_CONTEXT || target == VORN_TARGET_PRINT_BAND;
  dc.SetBackground(SVORNBrush::Solid(paper ? kWhite : hostBackground));
  dc.Clear();
  return true;
}

bool CVORNDrawingEngine::IsMagnifierTarget() const {
  return target == VORN_TARGET_MAGNIFY_GLASS || target == VORN_TARGET_MAGNIFY_WINDOW;
}

SVORNRangeInput CVORNDrawingEngine::RangeInputOf(CVORNDrawSurface& dc,
                                                 SVORNDrawingSettings const& settings,
                                                 bool hasHost) {
  SVORNRangeInput in;
  in.target = target;
  in.geometry = viewGeometry;
  dc.GetSize(in.width, in.height);
  // The document box is asked for in this mode only, and not for the magnifiers. hasDocumentBox
  // stays false without a document or when the request fails.
  if (viewGeometry.rangeMode == 3 && !IsMagnifierTarget()) {
    in.hasDocumentBox =
        document != nullptr &&
        document->Get2DBoundingBox(4, in.documentBox, 0.0, GetTopStructureCount(),
                                   topEntities.empty() ? nullptr : topEntities.data(), true);
  }
  if (canvas != nullptr) {
    in.hasView = true;
    // The client end below is computed from this saved size, not from the window's present one,
    // while the scroll position is the present one.
    canvas->GetSavedClientSize(in.savedClientWidth, in.savedClientHeight);
    canvas->GetSavedCanvasSize(in.savedCanvasWidth, in.savedCanvasHeight);
    canvas->CalcUnscrolledPosition(0, 0, in.clientStartX, in.clientStartY);
    canvas->CalcUnscrolledPosition(in.savedClientWidth, in.savedClientHeight, in.clientEndX,
                                   in.clientEndY);
    canvas->GetAnchor(in.anchorX, in.anchorY);
    in.zoom = canvas->GetMagnifyWindowZoom();
    // Overrides the window zoom read just before; without a host the glass keeps that value.
    if (target == VORN_TARGET_MAGNIFY_GLASS && hasHost) in.zoom = settings.magnifyGlassZoomFactor;
  }
  return in;
}

void CVORNDrawingEngine::AdoptRange(CVORNDrawSurface& dc, SVORNRangeResult const& r, int32_t& fw,
                                    int32_t& fh, int32_t& x0, int32_t& y0, int32_t& x1,
                                    int32_t& y1) {
  // The engine is the only keeper of the view's full canvas size: AfterDraw puts it back.
  if (!fullSizeSaved) {
    // The flag keeps the first saved size if a range is adopted again before AfterDraw has
    // restored it.
    fullSizeSaved = true;
    savedFullWidth = fullWidth;
    savedFullHeight = fullHeight;
  }
  // Called through Redraw, fw and fh are the engine's own fullWidth and fullHeight, so these
  // writes must come after the save above.
  fw = r.fullWidth;
  fh = r.fullHeight;
  x0 = r.x0;
  y0 = r.y0;
  x1 = r.x1;
  y1 = r.y1;
  // The origin travels on in the surface itself: DrawingAreaOf and DrawComposited read it back
  // from there.
  if (r.setsOrigin) dc.SetDeviceOrigin(r.originX, r.originY);
}

void CVORNDrawingEngine::FillFromSettings(CVORN2DDrawerParams& p, CVORNDrawingHost* host) {
  p.forceDrawerColour = viewGeometry.colourMode == 2;
  p.tinyEntitiesAsDots = true;
  if (document != nullptr) {
    p.unitStep = document->GetUnit(VORNUnitUser);
    p.unitStepMeters = document->GetUnit(VORNUnitMetersPerUnit);
    const double scale = document->GetDrawScale();
    // Zero, negative and NaN scales all fail the comparison and become 1.
    p.drawScale = scale > 0 ? scale : 1.0;
  }
  p.displayMode = viewGeometry.displayMode;
  // Without a host these fields keep the defaults of the parameter block.
  if (host != nullptr) {
    const SVORNDrawingSettings s = host->GetDrawingSettings();
    p.pixelThreshold = s.entityPixelThreshold;
    p.maxStructureDepth = s.maxStructureDepth;
    // Display mode 1 turns filling off whatever the settings say.
    p.closedPolylinesFilled = p.displayMode == 1 ? false : s.closedPolylinesFilled;
    p.useTransparency = s.displayUseTransparency;
    p.transparencyValue = s.displayTransparencyValue;
    p.hideText = s.hideText;
    p.ignoreTextTransformations = s.displayIgnoreTextTransformations;
  }
  std::map<int32_t, bool> visibility;
  bool anyHidden = false;
  if (BuildLayerVisibility(visibility, anyHidden)) {
    // The filter is switched on only when some layer is hidden, but the map is handed over either
    // way, since the layer-by-layer transparency passes look layers up in it.
    p.layerFilterEnabled = anyHidden;
    p.layerVisibility = std::move(visibility);
  }
}

bool CVORNDrawingEngine::Draw(CVORNDrawSurface& dc, int32_t x0, int32_t y0, int32_t x1,
                              int32_t y1, CVORNPrintoutLink* printout, int band) {
  // Loads the list on first use and leaves an existing one alone. It comes before the fit, which
  // is computed from the box of these entities.
  SetTopStructures(false, 0, nullptr);
  const SVORNFitTransform fit = ComputeViewTransform(fullWidth, fullHeight, true);
  CVORN2DDrawerParams p;
  p.target = target;
  PlaceFitAndWorldRect(p, fit, x0, y0, x1, y1);
  CVORNDrawingHost* host = GetDrawingHost();
  const SVORNColour bg = BackgroundColourOfDrawing(host);
  // Must follow PlaceFitAndWorldRect, since it overwrites the fit and the world rectangle set
  // there with those of the request.
  if (target == VORN_TARGET_POLAR) PlacePolarRequest(p);
  ChooseColours(p, bg);
  FillFromSettings(p, host);
  lastParams = p;
  if (canvas != nullptr) canvas->BeginBusy();
  ExecuteByTarget(dc, p, bg, DrawingAreaOf(dc, x0, y0, x1, y1), printout, band);
  // After a thread start the drawing may still be running at this point, so the end of the busy
  // state does not mark the end of the drawing.
  if (canvas != nullptr) {
    FillDefaultsOfEveryLayer();
    canvas->EndBusy();
  }
  return true;
}

void CVORNDrawingEngine::PlaceFitAndWorldRect(CVORN2DDrawerParams& p, SVORNFitTransform const& fit,
                                              int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  p.fitScaleX = fit.scaleX;
  p.fitOffsetX = fit.offsetX;
  p.fitScaleY = fit.scaleY;
  p.fitOffsetY = fit.offsetY;
  const double ax = Inverse(x0, fit.scaleX, fit.offsetX), bx = Inverse(x1, fit.scaleX, fit.offsetX);
  const double ay = Inverse(y0, fit.scaleY, fit.offsetY), by = Inverse(y1, fit.scaleY, fit.offsetY);
  // Sorting is needed because the y scale of a fit is negative: with scale -2 and offset 300,
  // pixels 0 and 400 map to 150 and -50, so the top edge has the larger model value.
  p.worldRect[0] = std::min(ax, bx);
  p.worldRect[1] = std::min(ay, by);
  p.worldRect[2] = std::max(ax, bx);
  p.worldRect[3] = std::max(ay, by);
  // Clipping is left off only when the rectangle is exactly the whole canvas.
  p.clipToWorldRect = !(x0 == 0 && y0 == 0 && x1 == fullWidth && y1 == fullHeight);
}

SVORNColour CVORNDrawingEngine::BackgroundColourOfDrawing(CVORNDrawingHost* host) const {
  // The canvas goes first; for the view target ViewVisibleRect has already given it the host's
  // background.
  if (canvas != nullptr) return canvas->GetBackgroundColour();
  if (host != nullptr) return host->GetDrawingSettings().backgroundColor;
  return kWhite;
}

void CVORNDrawingEngine::PlacePolarRequest(CVORN2DDrawerParams& p) const {
  SVORNViewGeometry const& g = polarRequest.view;
  p.fitScaleX = polarRequest.polarFitScaleX;
  p.fitOffsetX = polarRequest.polarFitOffsetX;
  p.fitScaleY = polarRequest.polarFitScaleY;
  p.fitOffsetY = polarRequest.polarFitOffsetY;
  // The corners of the request may come in either order. Clipping is always on here, because the
  // polar drawing sets no clipping region on its surface.
  p.worldRect[0] = std::min(g.boxMinX, g.boxMaxX);
  p.worldRect[1] = std::min(g.boxMinY, g.boxMaxY);
  p.worldRect[2] = std::max(g.boxMinX, g.boxMaxX);
  p.worldRect[3] = std::max(g.boxMinY, g.boxMaxY);
  p.clipToWorldRect = true;
  p.polarView = true;
  p.polarTransformation = polarRequest.transformation;
  p.polarTolerance = polarRequest.polarTolerance;
}

void CVORNDrawingEngine::ChooseColours(CVORN2DDrawerParams& p, SVORNColour const& bg) const {
  switch (target) {
    case VORN_TARGET_VIEW:
    case VORN_TARGET_PICTURE:
    case VORN_TARGET_BIRDS_EYE:
    case VORN_TARGET_MAGNIFY_GLASS:
    case VORN_TARGET_MAGNIFY_WINDOW:
      p.rasterOperation = RasterOperationOver(bg);
      p.backgroundColour = bg;
      break;
    case VORN_TARGET_POLAR:
      // The request chooses the operation here, not the brightness of the background.
      p.rasterOperation = polarRequest.rasterChoice == 1 ? VORN_OR : VORN_AND;
      p.backgroundColour = bg;
      break;
    default:
      // Paper: printing and PostScript draw AND on white over any view.
      p.rasterOperation = VORN_AND;
      p.backgroundColour = kWhite;
      break;
  }
  // The neutral colour changes nothing under its operation: x OR black is x, and x AND white is x.
  // Entities therefore combine with each other but not with the cleared image.
  p.neutralColour = NeutralOf(p.rasterOperation);
  p.neutralBrush = SVORNBrush::Solid(p.neutralColour);
  p.backgroundBrush = SVORNBrush::Solid(p.backgroundColour);
  // The opposite of the neutral colour, so that what is drawn in it is not taken for empty when
  // DrawComposited skips neutral pixels.
  p.drawerColour = IsOr(p.rasterOperation) ? kWhite : kBlack;
  p.drawerBrush = SVORNBrush::Solid(p.drawerColour);
}

SVORNDrawingArea CVORNDrawingEngine::DrawingAreaOf(CVORNDrawSurface& dc, int32_t x0, int32_t y0,
                                                  int32_t x1, int32_t y1) const {
  SVORNDrawingArea area;
  dc.GetSize(area.width, area.height);
  // The view's origin is the negated scroll position: scrolled to (300, 200) it is (-300, -200),
  // which brings canvas point 300, 200 to the window's corner. Other targets use the origin
  // already on the surface.
  if (target == VORN_TARGET_VIEW && canvas != nullptr) {
    int32_t sx = 0, sy = 0;
    canvas->CalcUnscrolledPosition(0, 0, sx, sy);
    area.originX = -sx;
    area.originY = -sy;
  } else {
    dc.GetDeviceOrigin(area.originX, area.originY);
  }
  area.x0 = x0;
  area.y0 = y0;
  area.x1 = x1;
  area.y1 = y1;
  return area;
}

void CVORNDrawingEngine::ExecuteByTarget(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p,
                                         SVORNColour const& bg, SVORNDrawingArea const& area,
                                         CVORNPrintoutLink* printout, int band) {
  const int32_t x0 = area.x0, y0 = area.y0, x1 = area.x1, y1 = area.y1;
  // Stays false when no thread is allowed or none could be started; the cases that try a thread
  // then draw in place, so the caller still gets a picture.
  bool started = false;
  switch (target) {
    case VORN_TARGET_VIEW:
      if (canvas != nullptr && canvas->IsThreadedDrawing()) started = StartViewThread(p, area);
      if (!started) DrawComposited(dc, p, bg, x0, y0, x1, y1);
      break;
    case VORN_TARGET_BIRDS_EYE:
    case VORN_TARGET_MAGNIFY_GLASS:
    case VORN_TARGET_MAGNIFY_WINDOW:
      if (canvas != nullptr) started = StartAttachedWindowThread(p, area);
      if (!started) DrawComposited(dc, p, bg, x0, y0, x1, y1);
      break;
    case VORN_TARGET_PRINT_BAND:
      if (canvas != nullptr && printout != nullptr)
        started = StartPrintoutThread(p, area, printout, band);
      if (!started) DrawComposited(dc, p, bg, x0, y0, x1, y1);
      break;
    case VORN_TARGET_DEVICE_CONTEXT:
    case VORN_TARGET_PICTURE:
      // No intermediate image is used: entities combine by the raster operation directly with the
      // colour that ClearForTarget left on the surface.
      DrawDirect(dc, p, x0, y0, x1, y1);
      break;
    case VORN_TARGET_POLAR:
      DrawPolar(dc, p);
      break;
    default:
      break;
  }
}

// Needs a canvas, which Draw checks before calling. Hidden layers are asked for too, because the
// visibility value of an entry is not looked at.
void CVORNDrawingEngine::FillDefaultsOfEveryLayer() {
  std::map<int32_t, bool> visibility;
  bool anyHidden = false;
  if (!BuildLayerVisibility(visibility, anyHidden)) return;
  for (auto const& entry : visibility) {
    canvas->GetLayerColour(entry.first);
    canvas->GetLayerBrush(entry.first);
  }
}

bool CVORNDrawingEngine::StartViewThread(CVORN2DDrawerParams const& p,
                                         SVORNDrawingArea const& area) {
  // The view's running drawer thread is asked to stop, whatever follows; the window does not
  // wait for it.
  canvas->LeaveDrawing();
  std::unique_ptr<CVORN2DDrawerThread> made;
  try {
    made = std::make_unique<CVORN2DDrawerThread>();
  } catch (std::bad_alloc const&) {
    return false;
  }
  // The plain pointer is taken now because handing the thread over empties made, while Run is
  // still to be called.
  CVORN2DDrawerThread* thread = made.get();
  thread->Setup(canvas, p, area);
  // Registered before it runs: a quick thread's exit hook must find itself registered.
  canvas->SetViewThread(std::move(made));
  if (!thread->Run()) {
    // No thread could be made: the view forgets it, and the drawing is made here instead.
    canvas->StopDrawing();
    return false;
  }
  // Reached only after a successful start, so a drawing made in place starts no timer.
  canvas->StartRefreshTimer();
  return true;
}

bool CVORNDrawingEngine::StartAttachedWindowThread(CVORN2DDrawerParams const& p,
                                                   SVORNDrawingArea const& area) {
  // The window kind's lock is held around the question and around the set-up and the start,
  // but not around StartDrawerThread: making a new thread may wait for the window's previous
  // one, whose hooks take this lock.
  canvas->LockAttachedWindow(target);
  bool started = false;
  if (canvas->CanDraw(target)) {
    canvas->UnlockAttachedWindow(target);
    CVORN2DDrawerThread* thread = canvas->StartDrawerThread(target);
    // Taken again before the null test, so that the single unlock at the end has a matching lock
    // on every path.
    canvas->LockAttachedWindow(target);
    if (thread != nullptr) {
      thread->Setup(canvas, p, area);
      // A thread that cannot run stays with its window, which deletes it with its next one;
      // the drawing is then made here.
      started = thread->Run();
      if (started) canvas->StartRefreshTimer(target);
    }
  }
  canvas->UnlockAttachedWindow(target);
  return started;
}

bool CVORNDrawingEngine::StartPrintoutThread(CVORN2DDrawerParams const& p,
                                             SVORNDrawingArea const& area,
                                             CVORNPrintoutLink* printout, int band) {
  // The printout owns the thread; it stopped and joined the one before.
  CVORN2DDrawerThreadPrintout* thread = printout->StartDrawerThread();
  if (thread == nullptr) return false;
  thread->Setup(canvas, p, area);
  // The printout and the band are set before Run, since the thread may need them as soon as it
  // starts.
  thread->SetPrintout(printout);
  thread->SetBand(band);
  if (!thread->Run()) return false;
  printout->ShowProgress();
  return true;
}

void CVORNDrawingEngine::LoadLayerMaps(CVORN2DDrawer& drawer) {
  // The caller must hold layerMapLock. The three in-place drawing routines take it first and keep
  // it until their drawing is done.
  drawer.SetLayerColoursAndBrushes(layerColours, layerBrushes);
}

bool CVORNDrawingEngine::DrawTopList(CVORN2DDrawer& drawer, CVORNDrawSurface& dc,
                                     CVORN2DDrawerParams const& p) {
  if (topEntities.empty()) return false;
  // The fit is taken from the parameters, not computed again, so a polar drawing uses the one from
  // its request.
  const SVORNFitTransform fit{p.fitScaleX, p.fitOffsetX, p.fitScaleY, p.fitOffsetY};
  return drawer.Draw(dc, int(topEntities.size()), topEntities.data(), &fit);
}

void CVORNDrawingEngine::DrawDirect(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p,
                                    int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Held for the whole drawing, so that the layer maps are not changed by another holder of the
  // lock while the drawer works.
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  CVORN2DDrawer drawer(p);
  LoadLayerMaps(drawer);
  dc.SetLogicalFunction(p.rasterOperation);
  VORNClipToArea(dc, x0, y0, x1, y1);
  DrawTopList(drawer, dc, p);
  dc.DestroyClippingRegion();
}

void CVORNDrawingEngine::DrawComposited(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p,
                                        SVORNColour const& bg, int32_t x0, int32_t y0,
                                        int32_t x1, int32_t y1) {
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  CVORN2DDrawer drawer(p);
  LoadLayerMaps(drawer);
  int32_t w = 0, h = 0;
  dc.GetSize(w, h);
  // Image A: the drawing on the neutral colour.
  CVORNRasterSurface a;
  if (!a.Create(w, h)) return;
  a.SetBrush(SVORNBrush::Transparent());
  a.SetBackground(SVORNBrush::Solid(p.neutralColour));
  a.Clear();
  // The solid background served only for Clear; it is made transparent again so that later drawing
  // does not paint with it.
  a.SetBackground(SVORNBrush::Transparent());
  a.SetBackgroundMode(VORN_BG_TRANSPARENT);
  a.SetLogicalFunction(p.rasterOperation);
  // Only the view scrolls, so it takes its origin from the scroll position, and only the view
  // keeps the finished image.
  const bool forView = target == VORN_TARGET_VIEW && canvas != nullptr;
  int32_t sx = 0, sy = 0;
  if (forView) canvas->CalcUnscrolledPosition(0, 0, sx, sy);
  int32_t dcOriginX = 0, dcOriginY = 0;
  dc.GetDeviceOrigin(dcOriginX, dcOriginY);
  if (forView)
    a.SetDeviceOrigin(ClampToInt(-int64_t(sx)), ClampToInt(-int64_t(sy)));
  else
    a.SetDeviceOrigin(dcOriginX, dcOriginY);
  // The rectangle is in the same coordinates as the drawing, so the origin has to be in place
  // before the clip is set.
  VORNClipToArea(a, x0, y0, x1, y1);
  DrawTopList(drawer, a, p);
  a.DestroyClippingRegion();
  // Back to zero so that source position 0, 0 in the Blit below means the image's first pixel.
  a.SetDeviceOrigin(0, 0);
  // Image B: the background, with A over it where A is not neutral.
  auto b = std::make_unique<CVORNRasterSurface>();
  if (!b->Create(w, h)) return;
  b->Fill(bg.Pixel());
  // On a pale background such as (255, 255, 200) the operation is AND and the neutral colour
  // white: white pixels of A are skipped and leave the background, the rest are copied as they
  // are.
  b->Blit(0, 0, w, h, &a, 0, 0, VORN_COPY, true, p.neutralColour);
  dc.SetLogicalFunction(VORN_COPY);
  if (forView) {
    // The destination is in canvas coordinates, so the scroll position puts the image at the
    // window's top-left corner.
    dc.Blit(sx, sy, w, h, b.get(), 0, 0, VORN_COPY);
    // Comes after the Blit, because the move leaves b empty.
    canvas->ReplaceBuffer(std::move(b));
  } else {
    // Negating the origin cancels it: with an origin of -40 the image goes to 40, which is device
    // pixel 0.
    dc.Blit(ClampToInt(-int64_t(dcOriginX)), ClampToInt(-int64_t(dcOriginY)), w, h, b.get(), 0, 0,
            VORN_COPY);
  }
}

void CVORNDrawingEngine::DrawPolar(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p) {
  std::lock_guard<std::recursive_mutex> lock(layerMapLock);
  // Drops any origin the range has set, since the fit of the request already gives the final
  // positions.
  dc.SetDeviceOrigin(0, 0);
  CVORN2DDrawer drawer(p);
  LoadLayerMaps(drawer);
  dc.SetLogicalFunction(p.rasterOperation);
  DrawTopList(drawer, dc, p);
}

bool CVORNDrawingEngine::AfterDraw(CVORNDrawSurface&) {
  if (target == VORN_TARGET_VIEW) {
    if (canvas == nullptr) return false;
    canvas->UpdateToolOverlay(true);
    canvas->DrawMarkup(true);
    // If the view state could not be saved the request stays raised, so the next Redraw draws
    // again instead of repainting the buffer.
    canvas->SetRedrawRequest(!canvas->SaveViewState());
    // Seeds once, from this first drawing. The view target adopts no range, so fullWidth and
    // fullHeight are the real canvas size here.
    if (!canvas->HasSavedViews()) {
      SVORNSavedViewSeed seed;
      seed.canvasWidth = fullWidth;
      seed.canvasHeight = fullHeight;
      canvas->CalcUnscrolledPosition(0, 0, seed.scrollX, seed.scrollY);
      // Null entries are left out; the list is filled with nulls before the document writes into
      // it.
      for (SVORNBaseEntity* e : topEntities)
        if (e != nullptr) seed.topStructures.push_back(e);
      canvas->SeedSavedViews(seed);
    }
    canvas->NotifyBirdsEyeMoved();
    return true;
  }
  if (target >= VORN_TARGET_DEVICE_CONTEXT && target <= VORN_TARGET_MAGNIFY_WINDOW) {
    // Puts back the size that AdoptRange replaced, and lowers the flag so that the next drawing
    // saves afresh.
    if (fullSizeSaved) {
      fullWidth = savedFullWidth;
      fullHeight = savedFullHeight;
      fullSizeSaved = false;
    }
    return true;
  }
  return false;
}

// ---- target wrappers

bool CVORNDrawingEngine::RunWrapper(CVORNDrawSurface& dc, int32_t wrapperTarget,
                                    SVORNViewGeometry const& geometry, CVORNPrintoutLink* printout,
                                    int band) {
  // Both values are restored after Redraw whether it drew or not, so a print or picture made in
  // between leaves the view's own settings as they were.
  const int32_t savedTarget = target;
  const SVORNViewGeometry savedGeometry = viewGeometry;
  target = wrapperTarget;
  viewGeometry = geometry;
  const bool result = Redraw(dc, printout, band);
  viewGeometry = savedGeometry;
  target = savedTarget;
  return result;
}

bool CVORNDrawingEngine::DrawToDeviceContext(CVORNDrawSurface& dc, SVORNViewGeometry geometry) {
  return RunWrapper(dc, VORN_TARGET_DEVICE_CONTEXT, geometry, nullptr, 1);
}

bool CVORNDrawingEngine::DrawToPicture(CVORNDrawSurface& dc, SVORNViewGeometry geometry) {
  return RunWrapper(dc, VORN_TARGET_PICTURE, geometry, nullptr, 1);
}

bool CVORNDrawingEngine::DrawPrintBand(CVORNDrawSurface& dc, SVORNViewGeometry geometry,
                                       CVORNPrintoutLink* printout, int band) {
  return RunWrapper(dc, VORN_TARGET_PRINT_BAND, geometry, printout, band);
}

bool CVORNDrawingEngine::DrawWithPolarTransformation(CVORNDrawSurface& dc,
                                                     SVORNPolarViewGeometry const& request) {
  // Stored before the run because PlacePolarRequest and ChooseColours read it from the member, and
  // reset afterwards so that no later drawing sees this request.
  polarRequest = request;
  const bool result = RunWrapper(dc, VORN_TARGET_POLAR, request.view, nullptr, 1);
  polarRequest = SVORNPolarViewGeometry{};
  return result;
}
