/*
 * Shows an enlarged part of a view around a chosen centre and renders it only when the centre or
 * the client size has changed. MoveTo stores the centre in the canvas, which queues a command to
 * itself; the handler then runs Compose, and Compose asks the frame, and through it the view, to
 * draw. The centre is used on the GUI thread alone, while the image and its changed flag are
 * shared under imageLock. The frame's tie to its view is cut under the view's own lock.
 */
#include "magnify_window.h"

#include "child_canvas.h"
#include "program_services.h"

namespace {

constexpr int kRefreshTimerId = 1982;
constexpr int kRedrawCommand = 1830;
constexpr long kStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxTINY_CAPTION |
                        wxRESIZE_BORDER | wxFRAME_NO_TASKBAR | wxCLIP_CHILDREN;

}  // namespace

// ---- the canvas

CVORNMagnifyWindowCanvas::CVORNMagnifyWindowCanvas(CVORNMagnifyWindowFrame* owner,
                                                   CVORNThreadReaper* reaper)
    : CVORNAttachedCanvas(owner, wxDefaultPosition, wxDefaultSize, kRefreshTimerId, reaper, false),
      ownerFrame(owner) {
  Bind(wxEVT_MENU, &CVORNMagnifyWindowCanvas::OnRedraw, this, kRedrawCommand);
}

bool CVORNMagnifyWindowCanvas::GetDrawState() {
  std::lock_guard<std::recursive_mutex> guard(threadLock);
  return canDraw;
}

void CVORNMagnifyWindowCanvas::SetDrawStateForTest(bool value) {
  std::lock_guard<std::recursive_mutex> guard(threadLock);
  canDraw = value;
}

void CVORNMagnifyWindowCanvas::SetCenter(double x, double y) {
  wxASSERT(wxIsMainThread());
  centerX = x;
  centerY = y;
  {
    // Only the flag needs the lock. It is set after both coordinates, so whoever sees it set also
    // finds the new centre.
    std::lock_guard<std::recursive_mutex> guard(imageLock);
    centerChanged = true;
  }
  // Queued rather than composed here, so the caller does not wait for a rendering. If two centres
  // arrive before the event loop runs, the first command renders the later one, and the second
  // finds the flag cleared and reuses the image if its size still fits.
  wxCommandEvent event(wxEVT_MENU, kRedrawCommand);
  GetEventHandler()->AddPendingEvent(event);
}

void CVORNMagnifyWindowCanvas::OnRedraw(wxCommandEvent&) {
  // The presentation is fitted before Compose, which presents at the current client size.
  FitPresentationToClient();
  Compose();
  PresentOnly();
}

void CVORNMagnifyWindowCanvas::Compose() {
  if (ownerFrame == nullptr) return;
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  if (!HasCenter()) {
    // No centre, also one set as (-999, -999): the background at the client size and no
    // rendering; a rendering for an earlier centre is given up.
    StopDrawing();
    std::lock_guard<std::recursive_mutex> guard(imageLock);
    const bool sized = image && image->Width() == w && image->Height() == h;
    // A blank is made only when needed: after a resize, say from 300 x 200 to 280 x 200, or when
    // the centre was just taken away and the image still shows the old place. Other paints reuse
    // the one at hand.
    if (!sized || centerChanged) {
      auto blank = std::make_unique<CVORNRasterSurface>();
      if (blank->Create(w, h)) blank->Fill(background.Pixel());
      image = std::move(blank);
    }
    centerChanged = false;
    PresentImageLocked();
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> guard(imageLock);
    // The kept image serves only if it matches the client size exactly. The tests for a side above
    // 0 send an empty image on to a new rendering.
    if (!centerChanged && image && image->Width() > 0 && image->Height() > 0 &&
        image->Width() == w && image->Height() == h) {
      PresentImageLocked();
      return;
    }
  }
  // Holding no lock: the engine takes the view's magnifyWindowLock on this path.
  auto surface = std::make_unique<CVORNRasterSurface>();
  if (surface->Create(w, h)) surface->Fill(background.Pixel());
  // Read before the engine starts. Read after DrawInto, the count would already include an image
  // handed over meanwhile, and the comparison in InstallUnlessHandedOver could not notice it.
  const int before = GetHandOverCount();
  ownerFrame->DrawInto(*surface, centerX, centerY);
  RunAfterDrawIntoHook();
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  InstallUnlessHandedOver(std::move(surface), before);
  PresentImageLocked();
  // Cleared under the same lock that installs the image, so the flag and the picture change
  // together.
  centerChanged = false;
}

void CVORNMagnifyWindowCanvas::ShowHandedOver() { InvalidateAll(); }

// ---- the frame

CVORNMagnifyWindowFrame::CVORNMagnifyWindowFrame(CVORNChildCanvas* view, wxString const& title,
                                                 wxPoint const& pos, wxSize const& size)
    : CVORNAttachedFrame(VORNAttachedFrameParent(), wxID_ANY, title, pos, size, kStyle, "frame"),
      viewCanvas(view) {
  attachedCanvas =
      new CVORNMagnifyWindowCanvas(this, view != nullptr ? &view->GetAttachedReaper() : nullptr);
  if (view != nullptr) view->SetMagnifyWindowFrame(this);
}

CVORNMagnifyWindowFrame::~CVORNMagnifyWindowFrame() {
  // From now on no drawer-thread hook reaches this window.
  if (viewCanvas != nullptr) {
    // The lock covers only the detaching and is released before the command below is posted. After
    // DetachView the pointer is null and the view is not touched.
    std::lock_guard<std::recursive_mutex> lock(viewCanvas->GetMagnifyWindowLock());
    viewCanvas->SetMagnifyWindowFrame(nullptr);
  }
  CVORNProgramServices* services = GetProgramServices();
  // Nothing is posted while the program closes, and in another mouse mode the mode stays as it is.
  if (services != nullptr && !services->IsClosing() && services->GetMouseMode() == 5)
    services->PostCommand(1120);
}

bool CVORNMagnifyWindowFrame::CanDraw() {
  CVORNMagnifyWindowCanvas* canvas = GetCanvas();
  return canvas != nullptr && canvas->GetDrawState();
}

void CVORNMagnifyWindowFrame::DrawInto(CVORNRasterSurface& surface, double x, double y) {
  if (viewCanvas != nullptr) viewCanvas->DrawMagnifyWindowView(surface, x, y);
}

void CVORNMagnifyWindowFrame::MoveTo(double x, double y) {
  CVORNMagnifyWindowCanvas* canvas = GetCanvas();
  if (canvas == nullptr) return;
  canvas->SetCenter(x, y);
  Raise();
}
