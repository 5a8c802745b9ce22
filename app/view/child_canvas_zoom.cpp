// The document view's transform queries and zoom steps: the zoom to a rectangle with the zoom
// history it keeps, Zoom Fit, Zoom X2, Zoom 1/2, the wheel and the two pans.

#include "child_canvas.h"

#include <wx/settings.h>

#include "program_services.h"

// ---- transform queries

SVORNFitTransform CVORNChildCanvas::GetWorldToDevice(int32_t width, int32_t height,
                                                     bool withMargin) {
  return drawingEngine.ComputeViewTransform(width, height, withMargin);
}

SVORNFitTransform CVORNChildCanvas::GetDeviceToWorld(int32_t width, int32_t height,
                                                     bool withMargin) {
  return drawingEngine.ComputeInverseViewTransform(width, height, withMargin);
}

double CVORNChildCanvas::GetWorldPerPixel(int32_t width, int32_t height, bool withMargin) {
  if (!withMargin || !wxIsMainThread())
    return drawingEngine.GetWorldPerPixel(width, height, withMargin);
  // The markup asks it at every repaint: the kept fit's inverse scale, as the engine gives it.
  const SVORNFitTransform f = KeptViewFit(width, height);
  return f.scaleX != 0 ? 1 / f.scaleX : 0;
}

SVORNPixelBox CVORNChildCanvas::VisibleCorners() const {
  int32_t ax = 0, ay = 0, cw = 0, ch = 0;
  CalcUnscrolledPosition(0, 0, ax, ay);
  GetClientSize(cw, ch);
  return VORNVisibleCorners(ax, ay, cw, ch);
}

void CVORNChildCanvas::GetVisibleWorldRect(double& xmin, double& ymin, double& xmax,
                                           double& ymax) {
  int32_t w = 0, h = 0;
  drawingEngine.GetCanvasSize(w, h);
  VORNVisibleWorldRect(GetDeviceToWorld(w, h, true), VisibleCorners(), xmin, ymin, xmax, ymax);
}

// ---- the zoom to a rectangle

bool CVORNChildCanvas::ApplyZoom(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool saveView,
                                 bool redraw) {
  wxASSERT(wxIsMainThread());
  int32_t cw = 0, ch = 0, w = 0, h = 0;
  GetClientSize(cw, ch);
  drawingEngine.GetCanvasSize(w, h);
  SVORNZoomStep step;
  if (!VORNComputeZoom({x0, y0, x1, y1}, w, h, cw, ch, step)) return false;
  // Another zoom replaces a fit still waiting for the view's size.
  fitPending = false;
  refitPending = false;
  drawingEngine.SetCanvasSize(step.canvasWidth, step.canvasHeight);

  int ux = 0, uy = 0;
  GetScrollPixelsPerUnit(&ux, &uy);
  if (ux <= 0) ux = 1;
  if (uy <= 0) uy = 1;
  const int px = VORNScrollWithinRange(step.scrollX, step.canvasWidth, cw) / ux;
  const int py = VORNScrollWithinRange(step.scrollY, step.canvasHeight, ch) / uy;
  SetScrollbars(ux, uy, step.canvasWidth / ux, step.canvasHeight / uy, px, py, !redraw);
  // The toolkit's scroll bars keep their thumbs where they were when the range changes, and
  // would hold a position set before it to the old range: the thumbs go to the new position
  // once the new range is in force.
  SetScrollPos(wxHORIZONTAL, px, redraw);
  SetScrollPos(wxVERTICAL, py, redraw);

  if (saveView) {
    if (currentView != savedViews.end()) savedViews.erase(std::next(currentView), savedViews.end());
    SVORNSavedView view;
    view.canvasWidth = step.canvasWidth;
    view.canvasHeight = step.canvasHeight;
    // The position as computed, not rounded to the scroll unit.
    view.scrollX = step.scrollX;
    view.scrollY = step.scrollY;
    view.topStructures = TopStructureList();
    savedViews.push_back(std::move(view));
    currentView = std::prev(savedViews.end());
    if (CVORNProgramServices* services = GetProgramServices()) services->UpdateCommandStates();
  }
  if (redraw) {
    // The new drawing reads the same document: the running one is left to end on its own, so
    // that the zoom answers at once.
    LeaveDrawing();
    Redraw(true);
  }
  return true;
}

int CVORNChildCanvas::GetCurrentViewIndex() const {
  if (currentView == savedViews.end()) return -1;
  const std::list<SVORNSavedView>::const_iterator current = currentView;
  return int(std::distance(savedViews.cbegin(), current));
}

// ---- the zoom steps

bool CVORNChildCanvas::ZoomFit(bool redraw) {
  wxASSERT(wxIsMainThread());
  int32_t cw = 0, ch = 0, w = 0, h = 0;
  GetClientSize(cw, ch);
  drawingEngine.GetCanvasSize(w, h);
  const bool scrolled = w > cw || h > ch;
  drawingEngine.SetCanvasSize(cw, ch);
  const bool applied = ApplyZoom(0, 0, cw, ch, true, redraw);
  fitClientWidth = cw;
  fitClientHeight = ch;
  // A new window's view has its final size only once the event loop has run; until the view
  // first renders or zooms otherwise, each new client size fits it again (OnSize).
  if (renderCount == 0) {
    fitPending = true;
    fitPendingRedraw = redraw;
  } else if (applied && scrolled) {
    refitPending = true;
    refitRedraw = redraw;
  }
  return applied;
}

void CVORNChildCanvas::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (refitPending) {
    refitPending = false;
    int32_t cw = 0, ch = 0;
    GetClientSize(cw, ch);
    const int32_t gx = cw - fitClientWidth, gy = ch - fitClientHeight;
    const int32_t barX = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const int32_t barY = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    // Only the room of scroll bars that went away, not a window the user resized.
    if (gx >= 0 && gy >= 0 && (gx > 0 || gy > 0) && gx <= barX + 2 && gy <= barY + 2 &&
        !savedViews.empty() && currentView == std::prev(savedViews.end())) {
      // The fit for the smaller client gives way to the fit for the whole one.
      savedViews.pop_back();
      currentView = savedViews.empty() ? savedViews.end() : std::prev(savedViews.end());
      ZoomFit(refitRedraw);
      refitPending = false;
    }
    return;
  }
  if (!fitPending) return;
  if (renderCount > 0) {
    fitPending = false;
    return;
  }
  int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  if (cw <= 0 || ch <= 0 || (cw == fitClientWidth && ch == fitClientHeight)) return;
  // The earlier fit was made for a size that was never shown.
  ClearZoomHistory();
  ZoomFit(fitPendingRedraw);
}

bool CVORNChildCanvas::ZoomX2() {
  int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  const SVORNPixelBox box = VORNZoomInBox(VisibleCorners(), cw, ch);
  return ApplyZoom(box.x0, box.y0, box.x1, box.y1, true, true);
}

bool CVORNChildCanvas::ZoomHalf() {
  int32_t cw = 0, ch = 0, w = 0, h = 0;
  GetClientSize(cw, ch);
  drawingEngine.GetCanvasSize(w, h);
  const SVORNPixelBox box = VORNZoomOutBox(VisibleCorners(), cw, ch, w, h);
  return ApplyZoom(box.x0, box.y0, box.x1, box.y1, true, true);
}

bool CVORNChildCanvas::ZoomByWheel(wxMouseEvent& event) {
  CVORNProgramServices* services = GetProgramServices();
  const bool inverse = services != nullptr && services->IsMouseWheelZoomInverse();
  int32_t px = 0, py = 0, w = 0, h = 0;
  CalcUnscrolledPosition(event.GetX(), event.GetY(), px, py);
  drawingEngine.GetCanvasSize(w, h);
  SVORNPixelBox box;
  if (!VORNWheelBox(event.GetWheelRotation(), inverse, px, py, VisibleCorners(), w, h, box))
    return false;
  return ApplyZoom(box.x0, box.y0, box.x1, box.y1, true, true);
}

bool CVORNChildCanvas::PanBy(int32_t dx, int32_t dy) {
  const SVORNPixelBox box = VORNPanBox(VisibleCorners(), dx, dy);
  return ApplyZoom(box.x0, box.y0, box.x1, box.y1, false, true);
}

bool CVORNChildCanvas::PanByDrag(wxMouseEvent& event) {
  if (anchorX == -1 || anchorY == -1) return false;
  int32_t ux = 0, uy = 0;
  CalcUnscrolledPosition(event.GetX(), event.GetY(), ux, uy);
  if (ux == anchorX && uy == anchorY) return false;
  const SVORNPixelBox box =
      VORNPanBox(VisibleCorners(), -(int64_t(ux) - anchorX), -(int64_t(uy) - anchorY));
  ApplyZoom(box.x0, box.y0, box.x1, box.y1, false, true);
  return true;
}

void CVORNChildCanvas::RestoreCurrentView() {
  wxASSERT(wxIsMainThread());
  if (currentView == savedViews.end()) return;
  if (CVORNProgramServices* services = GetProgramServices()) services->UpdateCommandStates();
  SVORNSavedView const entry = *currentView;
  const bool changed = entry.topStructures != TopStructureList();
  if (changed) {
    std::vector<SVORNBaseEntity*> list = entry.topStructures;
    SetTopStructures(true, int(list.size()), list.data());
  }
  int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  drawingEngine.SetCanvasSize(entry.canvasWidth, entry.canvasHeight);
  const SVORNPixelBox box = VORNVisibleCorners(entry.scrollX, entry.scrollY, cw, ch);
  ApplyZoom(box.x0, box.y0, box.x1, box.y1, false, false);
  Redraw(true);
  NotifyBirdsEye(changed);
}
