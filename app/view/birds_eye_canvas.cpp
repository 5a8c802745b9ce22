/*
 * Draws a small picture of the whole document, outlines in red the part the document view shows,
 * and turns mouse drags on it into pans and zooms of that view. Compose keeps the last image or
 * has the frame start a new rendering, then copies the image to the presentation surface and draws
 * the rectangle over it. The mouse handlers share one drag start, where -1 means no drag, and
 * reach the view through the frame. The image is shared with the drawing thread, so its size is
 * read under imageLock.
 */
#include "birds_eye_canvas.h"

#include "birds_eye_frame.h"
#include "program_services.h"

namespace {

constexpr int kRefreshTimerId = 1981;
constexpr SVORNColour kRed{255, 0, 0, true};
constexpr SVORNColour kBlack{0, 0, 0, true};

// Without program services the answer is 1, which is neither the pan mode (2) nor one of the modes
// 3 to 6, so callers fall through to zooming and the arrow cursor.
int MouseMode() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetMouseMode() : 1;
}

}  // namespace

// The ids lie in the range 1110 to 1117 that the frame binds, and a choice travels from the canvas
// up to that handler. The caller owns the menu.
std::unique_ptr<wxMenu> VORNCreateBirdsEyeZoomMenu(bool canZoomPrevious, bool canZoomNext) {
  auto menu = std::make_unique<wxMenu>();
  menu->Append(1110, "&Zoom Fit", "");
  menu->Append(1111, "Zoom X2", "");
  menu->Append(1112, "Zoom 1/2", "");
  menu->AppendSeparator();
  menu->Append(1114, "Zoom Initial", "");
  menu->Append(1115, "Zoom Previous", "");
  menu->Append(1116, "Zoom Next", "");
  menu->Append(1117, "Zoom Last", "");
  menu->Enable(1114, canZoomPrevious);
  menu->Enable(1115, canZoomPrevious);
  menu->Enable(1116, canZoomNext);
  menu->Enable(1117, canZoomNext);
  return menu;
}


CVORNBirdsEyeCanvas::CVORNBirdsEyeCanvas(CVORNBirdsEyeFrame* frame, CVORNThreadReaper* reaper)
    : CVORNAttachedCanvas(frame, wxDefaultPosition, wxDefaultSize, kRefreshTimerId, reaper, true),
      frame(frame) {
  // One handler takes all of these because any button event must activate the document window,
  // even those the mode handlers ignore, such as middle clicks and double clicks.
  Bind(wxEVT_LEFT_DOWN, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_LEFT_UP, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_LEFT_DCLICK, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_MIDDLE_DOWN, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_MIDDLE_UP, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_MIDDLE_DCLICK, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_RIGHT_DOWN, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_RIGHT_UP, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_RIGHT_DCLICK, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_MOTION, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_ENTER_WINDOW, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_LEAVE_WINDOW, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_MOUSEWHEEL, &CVORNBirdsEyeCanvas::OnMouseEvent, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CVORNBirdsEyeCanvas::OnCaptureLost, this);
  // This runs while the frame's constructor is still creating the canvas: the frame's view is set
  // by then, but its attachedCanvas is not, so nothing reached from here may depend on GetCanvas.
  UpdateCursor();
}

CVORNBirdsEyeCanvas::~CVORNBirdsEyeCanvas() {
  // The toolkit asserts when a window goes with the capture.
  ReleaseCaptureIfHeld();
  StopDrawing();
}

void CVORNBirdsEyeCanvas::ReleaseCaptureIfHeld() {
  if (HasCapture()) ReleaseMouse();
}

// ---- painting

void CVORNBirdsEyeCanvas::Compose() {
  if (frame == nullptr) return;
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  bool keep = false;
  {
    std::lock_guard<std::recursive_mutex> guard(imageLock);
    // The image is kept only if it fits the client area exactly: a 200 by 150 image is reused at
    // 200 by 150, but widening the window to 220 renders again. An empty client area never counts
    // as a match.
    keep = !renderAgain && image && image->Width() == cw && image->Height() == ch && cw > 0 &&
           ch > 0;
  }
  if (!keep) {
    // A new overview: the view clears it to the background and starts the thread. No lock is
    // held meanwhile, since the engine takes the view's bird's-eye lock, which a handing-over
    // thread holds while it waits for the image lock.
    auto surface = std::make_unique<CVORNRasterSurface>();
    if (surface->Create(cw, ch)) surface->Fill(background.Pixel());
    // Read before DrawInto starts the thread, which may finish and hand over its image at once.
    // The count lets the install step notice that, so the blank surface does not replace a
    // finished picture.
    const int before = GetHandOverCount();
    frame->DrawInto(*surface);
    RunAfterDrawIntoHook();
    InstallUnlessHandedOver(std::move(surface), before);
  }
  PresentImageLocked();
  renderAgain = false;
  // The rectangle goes onto the presentation surface and not into the image, so moving it needs no
  // new rendering: copying the image again erases the old one.
  DrawViewRectangle(presentation, GetViewRectangle());
}

// Leaves the result undisplayed, so that a caller can draw more on top, such as the zoom box,
// before calling PresentOnly.
void CVORNBirdsEyeCanvas::ComposeNow() {
  FitPresentationToClient();
  Compose();
}

// Unlike Compose, this neither checks the image's size nor starts a rendering, so a timer tick
// cannot set off another drawing.
void CVORNBirdsEyeCanvas::ShowHandedOver() {
  FitPresentationToClient();
  PresentImageLocked();
  DrawViewRectangle(presentation, GetViewRectangle());
  PresentOnly();
}

void CVORNBirdsEyeCanvas::RedrawNow(bool rerender) {
  renderAgain = rerender;
  ComposeNow();
  PresentOnly();
}

void CVORNBirdsEyeCanvas::DrawViewRectangle(CVORNRasterSurface& surface, SVORNPixelRect const& r) {
  // Wide-pen paths: a rectangle's pen would stay inside its box, so a one-pixel box with a
  // 5-pixel pen would show as one pixel.
  surface.SetLogicalFunction(VORN_COPY);
  surface.SetBrush(SVORNBrush::Transparent());
  SVORNPen pen;
  pen.colour = kRed;
  pen.width = 3;
  switch (VORNViewRectangleCaseOf(r)) {
    case eVORNViewRectangleCase::Dot: {
      pen.width = 5;
      surface.SetPen(pen);
      // Both ends are the same point, so the mark gets its size from the pen alone.
      const SVORNPoint p[2] = {{r.x1, r.y1}, {r.x1, r.y1}};
      surface.DrawLines(2, p);
      break;
    }
    case eVORNViewRectangleCase::VerticalLine:
    case eVORNViewRectangleCase::HorizontalLine: {
      surface.SetPen(pen);
      const SVORNPoint p[2] = {{r.x1, r.y1}, {r.x2, r.y2}};
      surface.DrawLines(2, p);
      break;
    }
    case eVORNViewRectangleCase::Rectangle: {
      surface.SetPen(pen);
      // The fifth point repeats the first to close the outline. Corners (10,10) and (50,40) give
      // (10,10), (50,10), (50,40), (10,40), (10,10).
      const SVORNPoint p[5] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}, {r.x1, r.y1}};
      surface.DrawLines(5, p);
      break;
    }
  }
}

// ---- the mappings

SVORNPixelRect CVORNBirdsEyeCanvas::GetViewRectangle() {
  int32_t w = 0, h = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(imageLock);
    if (image) {
      w = image->Width();
      h = image->Height();
    }
  }
  if (frame == nullptr) return {};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  frame->GetViewWorldRect(x0, y0, x1, y1);
  return VORNViewRectangle(frame->GetWorldToDevice(w, h), x0, y0, x1, y1);
}

// Chains two mappings, overview pixels to world and world to the view's canvas. With a 200 by 100
// overview of a 2000 by 1000 canvas, one overview pixel stands for about ten canvas pixels.
SVORNFitTransform CVORNBirdsEyeCanvas::GetOverviewToView() {
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  if (frame == nullptr) return {};
  const int32_t w = image ? image->Width() : 0, h = image ? image->Height() : 0;
  int32_t fw = 0, fh = 0;
  frame->GetViewCanvasSize(fw, fh);
  return VORNOverviewToView(frame->GetDeviceToWorld(w, h), frame->GetWorldToDevice(fw, fh));
}

// True does not mean that the view moved, since the frame's answer is dropped. DragViewRectangle
// therefore compares the rectangle before and after.
bool CVORNBirdsEyeCanvas::PanViewBy(int32_t dx, int32_t dy) {
  if (frame == nullptr) return false;
  const SVORNCanvasPoint d = VORNPanDelta(GetOverviewToView(), dx, dy);
  frame->PanViewBy(d.x, d.y);
  return true;
}

bool CVORNBirdsEyeCanvas::ZoomViewToBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (frame == nullptr) return false;
  const SVORNPixelRect r = VORNZoomBoxToView(GetOverviewToView(), x1, y1, x2, y2);
  frame->ZoomViewTo(r.x1, r.y1, r.x2, r.y2);
  return true;
}

bool CVORNBirdsEyeCanvas::DragViewRectangle(wxPoint const& position, bool apply) {
  if (dragStartX == -1 || dragStartY == -1) return false;
  if (position.x == dragStartX && position.y == dragStartY) return false;
  const int32_t dx = position.x - dragStartX, dy = position.y - dragStartY;
  if (apply) {
    const SVORNPixelRect before = GetViewRectangle();
    PanViewBy(dx, dy);
    const SVORNPixelRect after = GetViewRectangle();
    // The start advances only by what the view really moved. If the pointer goes from 50 to 60 but
    // the view stops after 6 overview pixels, the start becomes 56 and still trails the pointer by
    // 4.
    const SVORNCanvasPoint start = VORNDragStartAfterPan({dragStartX, dragStartY}, before, after);
    dragStartX = start.x;
    dragStartY = start.y;
    return true;
  }
  // A preview leaves the drag start alone, so each step shifts a fresh copy by the whole offset
  // since the press, and the release can then pan by that offset in one go.
  SVORNPixelRect r = GetViewRectangle();
  r.x1 += dx;
  r.x2 += dx;
  r.y1 += dy;
  r.y2 += dy;
  FitPresentationToClient();
  PresentImageLocked();
  DrawViewRectangle(presentation, r);
  PresentOnly();
  return true;
}

// ---- the mouse

void CVORNBirdsEyeCanvas::UpdateCursor() {
  if (GetProgramServices() != nullptr) {
    const int mode = MouseMode();
    if (mode == 2)
      SetStockCursor(wxCURSOR_HAND);
    else if (mode >= 3 && mode <= 6)
      SetStockCursor(wxCURSOR_NO_ENTRY);
    else
      SetStockCursor(wxCURSOR_ARROW);
  }
  if (frame != nullptr) frame->UpdateModeTools();
}

void CVORNBirdsEyeCanvas::SetStockCursor(wxStockCursor id) {
  SetCursor(id == wxCURSOR_ARROW ? *wxSTANDARD_CURSOR : wxCursor(id));
  appliedCursorId = id;
}

bool CVORNBirdsEyeCanvas::IsButtonEvent(wxMouseEvent const& event) const {
  return event.ButtonDown() || event.ButtonUp() || event.ButtonDClick();
}

void CVORNBirdsEyeCanvas::OnMouseEvent(wxMouseEvent& event) {
  if (frame == nullptr) return;
  if (IsButtonEvent(event)) frame->ActivateDocumentWindow();
  if (GetProgramServices() == nullptr) {
    OnMouseZoomMode(event);
    return;
  }
  const int mode = MouseMode();
  if (mode == 2)
    OnMousePanMode(event);
  else if (mode < 3 || mode > 6)
    OnMouseZoomMode(event);
}

void CVORNBirdsEyeCanvas::OnMousePanMode(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  if (event.LeftDown()) {
    // The capture keeps moves and the release coming when the pointer leaves the window. The test
    // avoids capturing twice.
    if (!HasCapture()) CaptureMouse();
    dragStartX = at.x;
    dragStartY = at.y;
  } else if (event.LeftUp()) {
    ReleaseCaptureIfHeld();
    // This must come before the start is cleared. When drags are only previewed, it is the one
    // step that pans the view.
    DragViewRectangle(at, true);
    dragStartX = dragStartY = -1;
  } else if (event.Dragging() && event.LeftIsDown()) {
    int32_t fw = 0, fh = 0, cw = 0, ch = 0;
    frame->GetViewCanvasSize(fw, fh);
    frame->GetViewClientSize(cw, ch);
    // One direction is enough: an 800 by 600 client area on a 1600 by 600 canvas can still pan
    // sideways.
    if (cw < fw || ch < fh) {
      CVORNProgramServices* services = GetProgramServices();
      DragViewRectangle(at, services != nullptr && services->IsPanModeDynamic());
    } else {
      // The view shows its whole canvas: nothing to pan.
      SetStockCursor(wxCURSOR_NO_ENTRY);
    }
  } else if (event.RightDown()) {
    ShowZoomMenu(at);
  }
}

void CVORNBirdsEyeCanvas::OnMouseZoomMode(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  if (event.LeftDown()) {
    if (!HasCapture()) CaptureMouse();
    dragStartX = at.x;
    dragStartY = at.y;
  } else if (event.Dragging() && event.LeftIsDown() && dragStartX != -1 && dragStartY != -1) {
    if (at.x == lastBoxX && at.y == lastBoxY) return;
    // The overview and the rectangle again remove the earlier box.
    ComposeNow();
    SVORNPen pen;
    pen.colour = kBlack;
    pen.width = 1;
    presentation.SetPen(pen);
    presentation.SetBrush(SVORNBrush::Transparent());
    presentation.SetLogicalFunction(VORN_COPY);
    // Taking the smaller corner lets the drag run in any direction, and the added 1 includes both
    // end pixels: from x 30 back to 10 the box starts at 10 and is 21 wide.
    presentation.DrawRectangle(std::min(at.x, dragStartX), std::min(at.y, dragStartY),
                               std::abs(dragStartX - at.x) + 1, std::abs(dragStartY - at.y) + 1);
    PresentOnly();
    lastBoxX = at.x;
    lastBoxY = at.y;
  } else if (event.LeftUp()) {
    ReleaseCaptureIfHeld();
    // No start is left if the capture was lost during the drag, so this release does nothing.
    if (dragStartX == -1 || dragStartY == -1) return;
    if (at.x == dragStartX && at.y == dragStartY) {
      // A click does not zoom.
      dragStartX = dragStartY = -1;
      return;
    }
    const SVORNPixelRect box = VORNZoomBoxOfDrag({dragStartX, dragStartY}, {at.x, at.y});
    // Takes the drawn box off the overview before the view zooms.
    ComposeNow();
    PresentOnly();
    ZoomViewToBox(box.x1, box.y1, box.x2, box.y2);
    dragStartX = dragStartY = -1;
  } else if (event.RightDown()) {
    ShowZoomMenu(at);
  }
}

// The toolkit requires a capturing window to handle this event. The capture is already gone, so it
// must not be released here.
void CVORNBirdsEyeCanvas::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The drag ends without panning or zooming.
  dragStartX = dragStartY = -1;
}

void CVORNBirdsEyeCanvas::ShowZoomMenu(wxPoint at) {
  if (frame == nullptr) return;
  std::unique_ptr<wxMenu> menu =
      VORNCreateBirdsEyeZoomMenu(frame->CanZoomPrevious(), frame->CanZoomNext());
  // The menu is destroyed when this function returns, so a registered shower must be finished with
  // it by then.
  if (MenuShower const& shower = VORNServiceRegistry().GetPopupShower())
    shower(*this, *menu, at.x, at.y);
  else
    PopupMenu(menu.get(), at);
}
