#include "magnify_glass.h"

#include <atomic>

#include "attached_rules.h"
#include "child_canvas.h"

namespace {

constexpr int kRefreshTimerId = 1983;
constexpr long kStyle = wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR |
                        wxCLIP_CHILDREN;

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
    : wxFrame(view, wxID_ANY, "Magnifying Glass", pos, size, kStyle, "frame") {
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  const wxSize outer = GetSize();
  const SVORNCanvasPoint at = VORNGlassCanvasOffset(outer.x, outer.y, cw, ch);
  magnifierCanvas = new CVORNMagnifyGlassCanvas(
      this, wxPoint(at.x, at.y), wxSize(cw, ch),
      view != nullptr ? &view->GetAttachedReaper() : nullptr);
  Bind(wxEVT_CLOSE_WINDOW, &CVORNMagnifyGlassFrame::OnClose, this);
}

bool CVORNMagnifyGlassFrame::CanDraw() {
  return magnifierCanvas != nullptr && magnifierCanvas->GetDrawState();
}

CVORN2DDrawerThread* CVORNMagnifyGlassFrame::StartDrawerThread() {
  return magnifierCanvas != nullptr ? magnifierCanvas->StartDrawerThread() : nullptr;
}

void CVORNMagnifyGlassFrame::StartRefreshTimer() {
  if (magnifierCanvas != nullptr) magnifierCanvas->StartTimer();
}

void CVORNMagnifyGlassFrame::StopRefreshTimer() {
  if (magnifierCanvas != nullptr) magnifierCanvas->StopTimer();
}

void CVORNMagnifyGlassFrame::ReleaseDrawerThread(CVORN2DDrawerThread* thread) {
  if (magnifierCanvas != nullptr) magnifierCanvas->ReleaseDrawerThread(thread);
}

void CVORNMagnifyGlassFrame::StopDrawing() {
  if (magnifierCanvas != nullptr) magnifierCanvas->StopDrawing();
}

void CVORNMagnifyGlassFrame::SetImage(std::unique_ptr<CVORNRasterSurface> surface) {
  if (magnifierCanvas != nullptr) magnifierCanvas->SetImage(std::move(surface));
}

void CVORNMagnifyGlassFrame::Repaint() {
  if (magnifierCanvas == nullptr) return;
  magnifierCanvas->Update();
  magnifierCanvas->Refresh(true);
}

void CVORNMagnifyGlassFrame::OnImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                          SVORNColour const& background, int32_t function,
                                          int32_t w, int32_t h, int32_t sx, int32_t sy) {
  if (magnifierCanvas != nullptr)
    magnifierCanvas->OnImageReady(caller, source, background, function, w, h, sx, sy);
}

bool CVORNMagnifyGlassFrame::CloseByView() {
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
  if (auto* view = dynamic_cast<CVORNChildCanvas*>(GetParent())) view->ForgetMagnifyGlass(this);
  Destroy();
}
