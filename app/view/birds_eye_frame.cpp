/*
 * Links the overview canvas to its document view: zoom choices, pans and refreshes made here are
 * passed to the view, and requests to redraw the overview are passed to the canvas. The
 * constructor registers the window with the view, and the destructor withdraws it under the
 * bird's-eye lock, because the drawer thread's hooks reach the window through that registration.
 * The refresh, zoom and mode commands activate the document window before they act.
 */
#include "birds_eye_frame.h"

#include "birds_eye_canvas.h"
#include "child_canvas.h"
#include "program_services.h"

namespace {

constexpr long kStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxTINY_CAPTION |
                        wxRESIZE_BORDER | wxFRAME_NO_TASKBAR | wxCLIP_CHILDREN;

}  // namespace

CVORNBirdsEyeFrame::CVORNBirdsEyeFrame(CVORNChildCanvas* view, wxString const& title,
                                       wxPoint const& pos, wxSize const& size)
    : CVORNAttachedFrame(VORNAttachedFrameParent(), wxID_ANY, title, pos, size, kStyle, "frame"),
      view(view) {
  // The canvas's constructor calls back into this frame, so whatever it uses, such as view, must
  // be set in the initializer list. The thread reaper belongs to the view and not to this window.
  attachedCanvas =
      new CVORNBirdsEyeCanvas(this, view != nullptr ? &view->GetAttachedReaper() : nullptr);
  // Registered only once the canvas exists, so a hook that finds this window also finds its
  // canvas.
  if (view != nullptr) view->SetBirdsEyeFrame(this);
  Bind(wxEVT_MENU, &CVORNBirdsEyeFrame::OnRefresh, this, 1100);
  // Serves both the toolbar and the canvas's popup menu, which use the same ids.
  Bind(wxEVT_MENU, &CVORNBirdsEyeFrame::OnZoomCommand, this, 1110, 1117);
  Bind(wxEVT_MENU, &CVORNBirdsEyeFrame::OnModeCommand, this, 1120, 1121);
  Bind(wxEVT_MENU, &CVORNBirdsEyeFrame::OnRenderAgain, this, 1820);
  Bind(wxEVT_MENU, &CVORNBirdsEyeFrame::OnMoveRectangle, this, 1821);
}

CVORNBirdsEyeFrame::~CVORNBirdsEyeFrame() {
  // From now on no drawer-thread hook reaches this window; the canvas joins its thread as it
  // goes with the frame's children.
  if (view != nullptr) {
    // Taking the lock waits for a hook that is already running to leave this window.
    std::lock_guard<std::recursive_mutex> lock(view->GetBirdsEyeLock());
    view->SetBirdsEyeFrame(nullptr);
  }
}

// ---- engine and hooks

CVORNBirdsEyeCanvas* CVORNBirdsEyeFrame::GetCanvas() const {
  // The cast holds because the constructor stores a CVORNBirdsEyeCanvas in attachedCanvas.
  return static_cast<CVORNBirdsEyeCanvas*>(attachedCanvas);
}

void CVORNBirdsEyeFrame::UpdateCursor() {
  if (CVORNBirdsEyeCanvas* canvas = GetCanvas()) canvas->UpdateCursor();
}

void CVORNBirdsEyeFrame::RedrawNow(bool rerender) {
  if (CVORNBirdsEyeCanvas* canvas = GetCanvas()) canvas->RedrawNow(rerender);
}

void CVORNBirdsEyeFrame::UpdateModeTools() {
  wxToolBar* toolbar = GetToolBar();
  if (toolbar == nullptr) return;
  if (CVORNProgramServices* services = GetProgramServices()) {
    const int mode = services->GetMouseMode();
    const bool pan = mode == 2;
    const bool other = mode >= 3 && mode <= 6;
    // Mode 1 presses 1120, mode 2 presses 1121, and modes 3 to 6 leave both up. Without program
    // services the toggles stay as they are, but the history tools below are still updated.
    toolbar->ToggleTool(1120, !pan && !other);
    toolbar->ToggleTool(1121, pan);
  }
  const bool previous = CanZoomPrevious(), next = CanZoomNext();
  toolbar->EnableTool(1114, previous);
  toolbar->EnableTool(1115, previous);
  toolbar->EnableTool(1116, next);
  toolbar->EnableTool(1117, next);
}

// ---- the view

void CVORNBirdsEyeFrame::DrawInto(CVORNRasterSurface& surface) {
  if (view != nullptr) view->DrawBirdsEyeView(surface);
}

void CVORNBirdsEyeFrame::GetViewCanvasSize(int32_t& w, int32_t& h) {
  if (view != nullptr) view->GetCanvasSize(w, h);
}

void CVORNBirdsEyeFrame::GetViewClientSize(int32_t& w, int32_t& h) {
  // The qualified name is needed because the view declares its own GetClientSize with reference
  // parameters, which hides the toolkit's version taking pointers.
  if (view != nullptr) view->wxScrolledWindow::GetClientSize(&w, &h);
}

void CVORNBirdsEyeFrame::GetViewWorldRect(double& x0, double& y0, double& x1, double& y1) {
  if (view != nullptr) view->GetVisibleWorldRect(x0, y0, x1, y1);
}

SVORNFitTransform CVORNBirdsEyeFrame::GetWorldToDevice(int32_t w, int32_t h) {
  return view != nullptr ? view->GetWorldToDevice(w, h, true) : SVORNFitTransform{};
}

SVORNFitTransform CVORNBirdsEyeFrame::GetDeviceToWorld(int32_t w, int32_t h) {
  return view != nullptr ? view->GetDeviceToWorld(w, h, true) : SVORNFitTransform{};
}

bool CVORNBirdsEyeFrame::ZoomViewTo(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return view != nullptr && view->ApplyZoom(x0, y0, x1, y1, true, true);
}

bool CVORNBirdsEyeFrame::PanViewBy(int32_t dx, int32_t dy) {
  return view != nullptr && view->PanBy(dx, dy);
}

bool CVORNBirdsEyeFrame::CanZoomPrevious() { return view != nullptr && view->CanZoomPrevious(); }
bool CVORNBirdsEyeFrame::CanZoomNext() { return view != nullptr && view->CanZoomNext(); }

void CVORNBirdsEyeFrame::ActivateDocumentWindow() {
  if (view == nullptr) return;
  if (CVORNDocumentWindowCalls* window = VORNDocumentWindowOf(view->GetParent()))
    window->ActivateAndApplyMouseMode();
}

// ---- commands

void CVORNBirdsEyeFrame::OnRefresh(wxCommandEvent&) {
  ActivateDocumentWindow();
  if (view != nullptr) view->Redraw(true);
}

void CVORNBirdsEyeFrame::OnZoomCommand(wxCommandEvent& event) {
  ActivateDocumentWindow();
  if (view == nullptr) return;
  switch (event.GetId()) {
    case 1110:
      view->ZoomFit(true);
      break;
    case 1111:
      view->ZoomX2();
      break;
    case 1112:
      view->ZoomHalf();
      break;
    default:
      // The zoom history is recorded but never stepped through: 1114 to 1117 only activate.
      break;
  }
}

void CVORNBirdsEyeFrame::OnModeCommand(wxCommandEvent& event) {
  ActivateDocumentWindow();
  CVORNProgramServices* services = GetProgramServices();
  // The command is only queued, so the mode changes after this handler has returned. Nothing is
  // posted once the program is closing.
  if (services != nullptr && !services->IsClosing()) services->PostCommand(event.GetId());
  // The toolkit flipped the pressed toggle; the mode has not changed yet.
  UpdateModeTools();
}

// True makes Compose discard the kept image and start a rendering. False, used when only the
// rectangle has moved, reuses the image as long as its size still matches the client area.
void CVORNBirdsEyeFrame::OnRenderAgain(wxCommandEvent&) { RedrawNow(true); }
void CVORNBirdsEyeFrame::OnMoveRectangle(wxCommandEvent&) { RedrawNow(false); }
