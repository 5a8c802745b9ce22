// The document view's mouse modes: the dispatch with the pointer position in the status bar,
// the six mode handlers, the rubber band and the pan guide, the right-button menu and the
// applying of a mode with its cursor.

#include "base_tool.h"
#include "child_canvas.h"
#include "device_value.h"
#include "markup_controller.h"
#include "program_services.h"
#include "prompter.h"

namespace {

// Mode numbers as GetMouseMode returns them. Other values, and the 0 used when there are no
// services, lead to the zoom handler and the arrow cursor.
constexpr int kPanMode = 2;
constexpr int kToolMode = 3;
constexpr int kGlassMode = 4;
constexpr int kWindowMode = 5;
constexpr int kMarkupMode = 6;

// Dragging is true for motion with any button down, so the left button is tested as well; a drag
// with the right button alone does not count.
bool IsLeftDrag(wxMouseEvent const& event) { return event.Dragging() && event.LeftIsDown(); }

}  // namespace

// ---- dispatch

void CVORNChildCanvas::OnMouseEvent(wxMouseEvent& event) {
  wxASSERT(wxIsMainThread());
  CVORNProgramServices* services = GetProgramServices();
  // Moving is true only while no button is pressed, so the status bar position stands still during
  // a drag.
  if (services != nullptr && event.Moving()) {
    int32_t ux = 0, uy = 0;
    CalcUnscrolledPosition(event.GetX(), event.GetY(), ux, uy);
    double wx = 0, wy = 0;
    WorldPoint(ux, uy, wx, wy);
    services->ShowCursorPosition(wx, wy, GetApplicationInterface());
  }
  // A mode changed in mid-gesture hands the release to a handler that does not release: the
  // view would keep every click of the program.
  if (event.LeftUp()) ReleaseCaptureIfHeld();
  // The mode is read afresh for each event, so one gesture can begin in one handler and end in
  // another.
  switch (services != nullptr ? services->GetMouseMode() : 0) {
    case kPanMode: OnMousePan(event); break;
    case kToolMode: OnMouseTool(event); break;
    case kGlassMode: OnMouseMagnifyGlass(event); break;
    case kWindowMode: OnMouseMagnifyWindow(event); break;
    case kMarkupMode: OnMouseMarkup(event); break;
    default: OnMouseZoom(event); break;
  }
}

void CVORNChildCanvas::OnMouseCaptureLost(wxMouseCaptureLostEvent&) {
  // The toolkit took the capture away: the gesture ends without a zoom or a pan.
  anchorX = -1;
  anchorY = -1;
}

// Can be called repeatedly, as happens when both the dispatch and a handler see the same release.
// wxWidgets does not allow ReleaseMouse without the capture, hence the test.
void CVORNChildCanvas::ReleaseCaptureIfHeld() {
  if (HasCapture()) ReleaseMouse();
}

// The value -1 in either coordinate means that no gesture is under way; DragStep and the release
// in OnMouseZoom then do nothing further.
void CVORNChildCanvas::EndGesture() {
  ReleaseCaptureIfHeld();
  anchorX = -1;
  anchorY = -1;
}

// Takes canvas pixels with the scrolling already undone, not client pixels. With scaleX 0.5 and
// offsetX 20, a ux of 300 gives 0.5 * 300 + 20 = 170.
void CVORNChildCanvas::WorldPoint(int32_t ux, int32_t uy, double& wx, double& wy) {
  int32_t w = 0, h = 0;
  drawingEngine.GetCanvasSize(w, h);
  const SVORNFitTransform t = GetDeviceToWorld(w, h, true);
  wx = t.scaleX * ux + t.offsetX;
  wy = t.scaleY * uy + t.offsetY;
}

// Sorts the event into 'd' for press, 'u' for release and 'm' for a left drag, and calls hand once
// with the world point. It returns 0 for other events without calling hand, which lets the callers
// go on to test for the right button.
char CVORNChildCanvas::FollowPointer(
    wxMouseEvent& event, std::function<void(char step, double wx, double wy)> const& hand) {
  const char step = event.LeftDown() ? 'd' : event.LeftUp() ? 'u' : IsLeftDrag(event) ? 'm' : 0;
  if (step == 0) return 0;
  int32_t ux = 0, uy = 0;
  CalcUnscrolledPosition(event.GetX(), event.GetY(), ux, uy);
  double wx = 0, wy = 0;
  WorldPoint(ux, uy, wx, wy);
  // Set before hand runs, so code it calls sees the current point. On a release the anchor is
  // cleared only after hand has returned.
  anchorX = ux;
  anchorY = uy;
  hand(step, wx, wy);
  if (step == 'u') {
    anchorX = -1;
    anchorY = -1;
  }
  return step;
}

// ---- the band and the guide

void CVORNChildCanvas::RepaintForBand() {
  // The picture is painted afresh first, which wipes out the previous band or guide, so nothing
  // has to be drawn twice to erase it. The caller must set the logical function back to VORN_COPY
  // after its own drawing, or later output would be inverted too.
  RunPaintPath();
  presentation.SetPen({SVORNColour{0, 0, 0, true}, 1, VORN_PEN_SOLID});
  presentation.SetBrush(SVORNBrush::Solid(SVORNColour{255, 255, 255, true}));
  presentation.SetLogicalFunction(VORN_INVERT);
}

// Takes x and y in client pixels. The anchor is stored in canvas pixels, so it is converted with
// the present scroll position and the band stays fixed to the drawing if the view scrolls.
void CVORNChildCanvas::DrawRubberBand(int32_t x, int32_t y) {
  int32_t ax = 0, ay = 0;
  wxScrolledWindow::CalcScrolledPosition(anchorX, anchorY, &ax, &ay);
  RepaintForBand();
  // The smaller coordinate is the corner, so dragging in any direction works. With ax 50 and x 20
  // the left edge is 20 and the width passed on is |50 - 20| + 1 = 31, counting both end pixels.
  // Subtracting as double avoids integer overflow.
  presentation.DrawRectangle(std::min(x, ax), std::min(y, ay),
                             VORNDeviceValue(std::abs(double(ax) - x) + 1),
                             VORNDeviceValue(std::abs(double(ay) - y) + 1));
  presentation.SetLogicalFunction(VORN_COPY);
  bandShown = true;
  PresentOnlyRefresh();
}

// Repaints only when a band or guide is on the window, so a plain click costs no repaint.
void CVORNChildCanvas::RemoveBand() {
  if (!bandShown) return;
  bandShown = false;
  RunPaintPath();
  PresentOnlyRefresh();
}

// Works like DrawRubberBand, with a line from the press point to the pointer. It shares bandShown,
// so RemoveBand clears either.
void CVORNChildCanvas::DrawPanGuide(int32_t x, int32_t y) {
  int32_t ax = 0, ay = 0;
  wxScrolledWindow::CalcScrolledPosition(anchorX, anchorY, &ax, &ay);
  RepaintForBand();
  presentation.DrawLine(ax, ay, x, y);
  presentation.SetLogicalFunction(VORN_COPY);
  bandShown = true;
  PresentOnlyRefresh();
}

// ---- the modes

void CVORNChildCanvas::OnMouseZoom(wxMouseEvent& event) {
  const int32_t x = event.GetX(), y = event.GetY();
  int32_t ux = 0, uy = 0;
  CalcUnscrolledPosition(x, y, ux, uy);
  if (event.LeftDown()) {
    // With the capture, drag and release events still arrive when the pointer leaves the window.
    if (!HasCapture()) CaptureMouse();
    anchorX = ux;
    anchorY = uy;
  } else if (event.LeftUp()) {
    ReleaseCaptureIfHeld();
    // The anchor is missing if the capture was lost or the press went elsewhere; such a release
    // must not zoom.
    if (anchorX == -1 || anchorY == -1) return;
    // A click does not zoom.
    bool zoomed = false;
    if (ux != anchorX || uy != anchorY) {
      const SVORNPixelBox box = VORNDragBox(anchorX, anchorY, ux, uy);
      zoomed = ApplyZoom(box.x0, box.y0, box.x1, box.y1, true, true);
    }
    // A band left on the window by a gesture that zoomed nothing goes.
    if (!zoomed) RemoveBand();
    ForgetBandAndAnchor();
  } else if (IsLeftDrag(event)) {
    DragStep(x, y, &CVORNChildCanvas::DrawRubberBand);
  } else if (event.RightDown()) {
    ShowPopupMenu(x, y);
  }
}

// Shared by the zoom band and the pan guide, which differ only in the draw method passed in. A
// repeated position is skipped, because each step repaints the picture.
void CVORNChildCanvas::DragStep(int32_t x, int32_t y,
                                void (CVORNChildCanvas::*draw)(int32_t, int32_t)) {
  if (anchorX == -1 || anchorY == -1) return;
  if (x == lastDragX && y == lastDragY) return;
  (this->*draw)(x, y);
  lastDragX = x;
  lastDragY = y;
}

// Only resets the state and repaints nothing, so a band still on the window must be dealt with
// before this call.
void CVORNChildCanvas::ForgetBandAndAnchor() {
  bandShown = false;
  anchorX = -1;
  anchorY = -1;
}

void CVORNChildCanvas::OnMousePan(wxMouseEvent& event) {
  const int32_t x = event.GetX(), y = event.GetY();
  int32_t ux = 0, uy = 0, cw = 0, ch = 0, w = 0, h = 0;
  CalcUnscrolledPosition(x, y, ux, uy);
  GetClientSize(cw, ch);
  drawingEngine.GetCanvasSize(w, h);
  // One larger dimension is enough: a canvas of 800 by 600 in a client area of 800 by 500 can be
  // panned, while one of equal size cannot.
  const bool scrollable = w > cw || h > ch;
  if (event.LeftDown()) {
    if (!HasCapture()) CaptureMouse();
    // A stale anchor from an earlier gesture moves the view by the distance from it.
    if (ux != anchorX || uy != anchorY) PanByDrag(event);
    anchorX = ux;
    anchorY = uy;
  } else if (event.LeftUp()) {
    ReleaseCaptureIfHeld();
    if (scrollable) {
      // A guide left on the window by a release at the press point goes.
      if (!PanByDrag(event)) RemoveBand();
      ForgetBandAndAnchor();
    } else {
      // Brings back the hand cursor, which a drag replaced by the no-entry sign because there was
      // nothing to pan.
      ApplyMouseMode();
    }
  } else if (IsLeftDrag(event)) {
    CVORNProgramServices* services = GetProgramServices();
    if (!scrollable) {
      SetStockCursor(wxCURSOR_NO_ENTRY);
    } else if (services != nullptr && services->IsPanModeDynamic()) {
      // In dynamic mode the view follows the pointer during the drag. Otherwise only the guide is
      // drawn, and the view moves on release.
      PanByDrag(event);
    } else {
      DragStep(x, y, &CVORNChildCanvas::DrawPanGuide);
    }
  } else if (event.RightDown()) {
    ShowPopupMenu(x, y);
  }
}

void CVORNChildCanvas::OnMouseTool(wxMouseEvent& event) {
  const int32_t x = event.GetX(), y = event.GetY();
  bool popup = false;
  {
    // Held while the tool's methods run, so no other thread can take toolLock in the middle of a
    // step.
    std::lock_guard<std::recursive_mutex> lock(toolLock);
    CVORNBaseTool* attached = tool;
    // Without a tool the event ends here, so the right button shows no menu either.
    if (attached == nullptr) return;
    const char kind = FollowPointer(event, [&](char step, double wx, double wy) {
      if (step == 'd') attached->OnPointDown(wx, wy, 0.0);
      if (step == 'u') attached->OnPointUp(wx, wy, 0.0);
      if (step == 'm') attached->OnPointDrag(wx, wy, 0.0);
    });
    if (kind == 0 && event.RightDown()) {
      popup = true;
    }
  }
  // Shown with toolLock released: the toolkit runs the chosen command inside the menu, and
  // Zoom Fit joins a drawer thread that may be waiting for toolLock to tell the tool.
  if (popup) ShowPopupMenu(x, y);
}

void CVORNChildCanvas::OnMouseMagnifyGlass(wxMouseEvent& event) {
  const int32_t x = event.GetX(), y = event.GetY();
  int32_t ux = 0, uy = 0;
  CalcUnscrolledPosition(x, y, ux, uy);
  if (event.LeftDown()) {
    if (!HasCapture()) CaptureMouse();
    SetStockCursor(wxCURSOR_BLANK);
    anchorX = ux;
    anchorY = uy;
    ShowMagnifyGlass();
  } else if (event.LeftUp()) {
    ReleaseCaptureIfHeld();
    // The magnifier cursor is restored in place of the blank one before the glass is taken away.
    ApplyMouseMode();
    RemoveMagnifyGlass();
    anchorX = -1;
    anchorY = -1;
  } else if (IsLeftDrag(event)) {
    // An unmoved pointer is ignored, since ShowMagnifyGlass would tear down the glass and build
    // and draw another for the same place.
    if (ux == anchorX && uy == anchorY) return;
    anchorX = ux;
    anchorY = uy;
    ShowMagnifyGlass();
  } else if (event.RightDown()) {
    ShowPopupMenu(x, y);
  }
}

void CVORNChildCanvas::OnMouseMagnifyWindow(wxMouseEvent& event) {
  // Refreshed on each event, before the window is moved, so a changed setting takes effect with
  // the next mouse event. Without services the previous factor stays.
  if (CVORNProgramServices* services = GetProgramServices())
    magnifyWindowZoom = services->GetMagnifyWindowZoomFactor();
  const int32_t x = event.GetX(), y = event.GetY();
  int32_t ux = 0, uy = 0;
  CalcUnscrolledPosition(x, y, ux, uy);
  if (event.LeftDown()) {
    if (!HasCapture()) CaptureMouse();
    anchorX = ux;
    anchorY = uy;
    MoveMagnifyWindow(event);
  } else if (event.LeftUp()) {
    EndGesture();
  } else if (IsLeftDrag(event)) {
    if (ux == anchorX && uy == anchorY) return;
    MoveMagnifyWindow(event);
    anchorX = ux;
    anchorY = uy;
  } else if (event.RightDown()) {
    ShowPopupMenu(x, y);
  }
}

void CVORNChildCanvas::OnMouseMarkup(wxMouseEvent& event) {
  // Without a controller the event is dropped, the right-button menu included.
  if (!markup) return;
  const int32_t x = event.GetX(), y = event.GetY();
  const char kind = FollowPointer(event, [&](char step, double wx, double wy) {
    if (step == 'd') markup->OnLeftDown(wx, wy, 0.0);
    if (step == 'u') markup->OnLeftUp(wx, wy, 0.0);
    if (step == 'm') markup->OnMotion(wx, wy, 0.0);
  });
  if (kind == 0 && event.RightDown()) {
    // Client pixels, not world coordinates.
    if (!markup->OnRightDown(double(x), double(y), 0.0)) ShowPopupMenu(x, y);
  }
}

// ---- the right-button menu

void CVORNChildCanvas::ShowPopupMenu(int x, int y) {
  ShowPopupMenu(VORNViewPopupEntries(CanZoomPrevious(), CanZoomNext()), x, y);
}

// An entry with id 0 becomes a separator, and its label and enabled state are ignored. Labels are
// read as UTF-8.
void CVORNChildCanvas::ShowPopupMenu(std::vector<SVORNMenuEntry> const& entries, int x, int y) {
  wxMenu menu;
  for (SVORNMenuEntry const& entry : entries) {
    if (entry.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    menu.Append(entry.id, wxString::FromUTF8(entry.label), wxString());
    menu.Enable(entry.id, entry.enabled);
  }
  // A registered shower takes the place of the toolkit's own call. The menu is a local object, so
  // the shower must be done with it when it returns.
  if (FVORNPopupShower const& popupShower = VORNServiceRegistry().GetPopupShower()) {
    popupShower(*this, menu, x, y);
  } else {
    PopupMenu(&menu, x, y);
  }
}

// ---- applying a mode

void CVORNChildCanvas::SetStockCursor(wxStockCursor id) {
  // Records the id along with the cursor, so cursor changes should go through here to keep
  // appliedCursorId in step.
  SetCursor(id == wxCURSOR_ARROW ? *wxSTANDARD_CURSOR : wxCursor(id));
  appliedCursorId = id;
}

void CVORNChildCanvas::ApplyMouseMode() {
  wxASSERT(wxIsMainThread());
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return;
  const int mode = services->GetMouseMode();
  switch (mode) {
    case kPanMode: SetStockCursor(wxCURSOR_HAND); break;
    case kToolMode: {
      // The lock covers the test of the tool and is released before the message box, which runs
      // its own event loop; other threads would otherwise wait for toolLock until the user
      // answers.
      std::unique_lock<std::recursive_mutex> lock(toolLock);
      if (tool == nullptr && !toolBoxShown) {
        lock.unlock();
        // With a window manager, closing the box may activate the window again, which applies
        // the mode again: one box at a time.
        toolBoxShown = true;
        VORNMessageBox(
            "Please choose a measurement tool:\n(i) select a tool from the combo box on the "
            "toolbar,\nor (ii) go to the menu \"Tools\\Measure\\Distance...\").",
            "No measurement tool", wxOK | wxICON_EXCLAMATION, nullptr);
        toolBoxShown = false;
      }
      // Set with or without a tool, so the mode stays applied after the message.
      SetStockCursor(wxCURSOR_CROSS);
      break;
    }
    case kGlassMode: SetStockCursor(wxCURSOR_MAGNIFIER); break;
    case kWindowMode:
      SetStockCursor(wxCURSOR_MAGNIFIER);
      ShowMagnifyWindow();
      break;
    case kMarkupMode: SetStockCursor(wxCURSOR_PENCIL); break;
    default: SetStockCursor(wxCURSOR_ARROW); break;
  }
  // Recorded after the cursor and window are in place. The command states and the bird's eye
  // cursor are brought up to date last.
  appliedMouseMode = mode;
  services->UpdateCommandStates();
  UpdateBirdsEyeCursor();
}
