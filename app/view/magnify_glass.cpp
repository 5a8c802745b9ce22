/*
 * Puts a magnified picture in a floating frame whose single canvas shows it. Frame calls such as
 * SetImage and CanDraw go through GetCanvas and do nothing, or answer false, when there is no
 * canvas. A new image is stored under the image lock and invalidates the canvas, so it reaches the
 * screen with a later paint, through Compose. Closing depends on one flag that CloseByView sets
 * before it sends the close event.
 */
#include "magnify_glass.h"

#include <atomic>

#include "attached_rules.h"
#include "child_canvas.h"

namespace {

constexpr int kRefreshTimerId = 1983;
constexpr long kStyle = wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR |
                        wxCLIP_CHILDREN;

// One switch shared by all glass canvases, so a value set before a glass exists also holds for it.
std::atomic<bool> glassCanDraw{true};

}  // namespace

// ---- the canvas

CVORNMagnifyGlassCanvas::CVORNMagnifyGlassCanvas(wxWindow* owner, wxPoint const& pos,
                                                 wxSize const& size, CVORNThreadReaper* reaper)
    : CVORNAttachedCanvas(owner, pos, size, kRefreshTimerId, reaper, false) {}

bool CVORNMagnifyGlassCanvas::GetDrawState() {
  std::lock_guard<std::recursive_mutex> guard(threadLock);
  return glassCanDraw.load();
}

void CVORNMagnifyGlassCanvas::SetDrawStateForTest(bool value) { glassCanDraw.store(value); }

void CVORNMagnifyGlassCanvas::SetImage(std::unique_ptr<CVORNRasterSurface> surface) {
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  image = std::move(surface);
  InvalidateAll();
}

void CVORNMagnifyGlassCanvas::Compose() { PresentImageLocked(); }

void CVORNMagnifyGlassCanvas::ShowHandedOver() { InvalidateAll(); }

// ---- the frame

CVORNMagnifyGlassFrame::CVORNMagnifyGlassFrame(CVORNChildCanvas* view, wxPoint const& pos,
                                               wxSize const& size)
    : CVORNAttachedFrame(view, wxID_ANY, "Magnifying Glass", pos, size, kStyle, "frame") {
  // The client size can be asked for only once the base constructor has made the frame, so the
  // canvas is measured and created here.
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  const wxSize outer = GetSize();
  const SVORNCanvasPoint at = VORNGlassCanvasOffset(outer.x, outer.y, cw, ch);
  attachedCanvas = new CVORNMagnifyGlassCanvas(
      this, wxPoint(at.x, at.y), wxSize(cw, ch),
      view != nullptr ? &view->GetAttachedReaper() : nullptr);
  Bind(wxEVT_CLOSE_WINDOW, &CVORNMagnifyGlassFrame::OnClose, this);
}

bool CVORNMagnifyGlassFrame::CanDraw() {
  CVORNMagnifyGlassCanvas* canvas = GetCanvas();
  return canvas != nullptr && canvas->GetDrawState();
}

void CVORNMagnifyGlassFrame::SetImage(std::unique_ptr<CVORNRasterSurface> surface) {
  if (CVORNMagnifyGlassCanvas* canvas = GetCanvas()) canvas->SetImage(std::move(surface));
}

void CVORNMagnifyGlassFrame::Repaint() {
  if (attachedCanvas == nullptr) return;
  attachedCanvas->Update();
  attachedCanvas->Refresh(true);
}

bool CVORNMagnifyGlassFrame::CloseByView() {
  // Set before Close, because OnClose runs inside that call and reads the flag. OnClose then
  // neither vetoes nor destroys, so Close returns true and the frame still exists for the view to
  // delete.
  closedByView = true;
  return Close(false);
}

void CVORNMagnifyGlassFrame::OnClose(wxCloseEvent& event) {
  if (closedByView) {
    // The view deletes the glass itself, at once.
    return;
  }
  if (event.CanVeto()) {
    // Only the view closes its glass: it still holds a pointer to it.
    event.Veto();
    return;
  }
  // The view must drop its pointer before Destroy, or it would keep one to a window about to go.
  if (auto* view = dynamic_cast<CVORNChildCanvas*>(GetParent())) view->ForgetMagnifyGlass(this);
  Destroy();
}
