#pragma once

#include <functional>
#include <memory>

#include "attached_canvas.h"
#include "attached_rules.h"
#include "service_registry.h"

class CVORNBirdsEyeFrame;

// The bird's-eye window's surface: the whole document, fitted into the client area and drawn
// outlined in its layer colours, with a red rectangle around the part the document view shows.
// In pan mode a drag of the rectangle pans the view; in zoom mode a box drawn here zooms it; a
// right click opens the zoom menu. Coordinates are overview pixels unless said otherwise.
//
// The overview is rendered by the view's engine on a drawer thread that this canvas owns
// (target 6); the thread's images arrive through the view's hook and the frame, and the refresh
// timer (1981, 20 ms) shows them. StopDrawing joins the thread (with no lock held).
class CVORNBirdsEyeCanvas : public CVORNAttachedCanvas {
 public:
  CVORNBirdsEyeCanvas(CVORNBirdsEyeFrame* frame, CVORNThreadReaper* reaper);
  ~CVORNBirdsEyeCanvas() override;

  // Sets the render-again flag, composes the picture at once and shows it.
  void RedrawNow(bool rerender);
  // The cursor of the main frame's mouse mode; then the frame's mode tools.
  void UpdateCursor();

  // --- the steps of the mouse handling
  // The view's visible world rectangle in overview pixels.
  SVORNPixelRect GetViewRectangle();
  // Overview pixels to the view's full-canvas pixels.
  SVORNFitTransform GetOverviewToView();
  // The red rectangle (dot, line or rectangle by its corners) into the surface.
  static void DrawViewRectangle(CVORNRasterSurface& surface, SVORNPixelRect const& r);
  // Pans the view by an offset of overview pixels; false without a frame.
  bool PanViewBy(int32_t dx, int32_t dy);
  // One drag step to the pointer position: applied (the view pans, the drag start follows the
  // rectangle as far as the view moved) or previewed (only the rectangle moves). False without a
  // drag or without a move.
  bool DragViewRectangle(wxPoint const& position, bool apply);
  // Zooms the view to a box of overview pixels; false without a frame.
  bool ZoomViewToBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void OnMousePanMode(wxMouseEvent& event);
  void OnMouseZoomMode(wxMouseEvent& event);
  void OnMouseEvent(wxMouseEvent& event);

  SVORNCanvasPoint GetDragStart() const { return {dragStartX, dragStartY}; }
  bool GetRenderAgain() const { return renderAgain; }
  // The stock cursor the canvas last set (wxCURSOR_ARROW for the standard arrow; wxCURSOR_NONE
  // before the first).
  wxStockCursor GetAppliedCursorId() const { return appliedCursorId; }

  // How the zoom menu is shown: the registry's PopupShower, else a popup menu at the position.
  using MenuShower = FVORNPopupShower;

 protected:
  // Painting: the kept overview, or a new one rendered at the client size, and the rectangle.
  void Compose() override;
  // The timer: the handed-over overview and the rectangle, shown as they are.
  void ShowHandedOver() override;

 private:
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void ShowZoomMenu(wxPoint at);
  void ComposeNow();
  bool IsButtonEvent(wxMouseEvent const& event) const;
  void ReleaseCaptureIfHeld();
  void SetStockCursor(wxStockCursor id);

  CVORNBirdsEyeFrame* frame;
  bool renderAgain = true;
  int32_t dragStartX = -1;
  int32_t dragStartY = -1;
  int32_t lastBoxX = -1;
  int32_t lastBoxY = -1;
  wxStockCursor appliedCursorId = wxCURSOR_NONE;
};

// The zoom menu of the bird's eye: Zoom Fit, X2, 1/2, then the four history steps, enabled by
// the two tests.
std::unique_ptr<wxMenu> VORNCreateBirdsEyeZoomMenu(bool canZoomPrevious, bool canZoomNext);
