// The document view's attached windows: the bird's-eye window, the magnifying window and the
// magnifying glass. Their openers, the engine's questions and hooks for targets 6, 8 and 9,
// their pictures, the reaping of the threads they give up, and their teardown.

#include "attached_rules.h"
#include "birds_eye_canvas.h"
#include "birds_eye_frame.h"
#include "child_canvas.h"
#include "drawer_thread.h"
#include "magnify_glass.h"
#include "magnify_window.h"
#include "program_services.h"

namespace {

// In milliseconds, the unit wxTimer takes. The timer is started as a one-shot, so this is the
// pause before the next attempt to collect finished threads, not a fixed period.
constexpr int kReapInterval = 20;

// The title of an attached window: its own, and the document window's in brackets when the
// view sits in one. (wxDynamicCast casts statically before it checks, which is undefined for
// a parent of another class.)
wxString AttachedTitle(wxWindow* viewParent, wxString const& own) {
  // With a document titled Plan this gives "Bird's Eye - [Plan]". Without a document window the
  // window's own name stands alone.
  if (CVORNDocumentWindowCalls* window = VORNDocumentWindowOf(viewParent))
    return own + " - [" + window->GetDocumentTitle() + "]";
  return own;
}

}  // namespace

// ---- the engine's side

std::recursive_mutex* CVORNChildCanvas::AttachedLockOf(int32_t target) {
  // Null for other targets. LockAttachedWindow, UnlockAttachedWindow and CanDraw check for that,
  // while the two forwarding methods dereference the result and so must be given one of these
  // three.
  switch (target) {
    case VORN_TARGET_BIRDS_EYE:
      return &birdsEyeLock;
    case VORN_TARGET_MAGNIFY_GLASS:
      return &glassLock;
    case VORN_TARGET_MAGNIFY_WINDOW:
      return &magnifyWindowLock;
    default:
      return nullptr;
  }
}

// Takes no lock itself. A caller off the GUI thread must hold the matching lock for as long as it
// uses the result, since the GUI thread may clear the pointer and delete the window.
CVORNAttachedFrame* CVORNChildCanvas::AttachedFrameOf(int32_t target) {
  switch (target) {
    case VORN_TARGET_BIRDS_EYE:
      return birdsEye;
    case VORN_TARGET_MAGNIFY_GLASS:
      return magnifyGlass;
    case VORN_TARGET_MAGNIFY_WINDOW:
      return magnifyWindow;
    default:
      return nullptr;
  }
}

// Opens a section that UnlockAttachedWindow must close on the same thread with the same target.
// The mutexes are recursive, so this also works while a method here already holds the lock, as
// ShowMagnifyGlass does during its opening drawing.
void CVORNChildCanvas::LockAttachedWindow(int32_t target) {
  if (std::recursive_mutex* lock = AttachedLockOf(target)) lock->lock();
}

// Ignores the same targets as LockAttachedWindow, so a pair of calls for an unknown target does
// nothing at either end.
void CVORNChildCanvas::UnlockAttachedWindow(int32_t target) {
  if (std::recursive_mutex* lock = AttachedLockOf(target)) lock->unlock();
}

// False for an unknown target and for a window that is not open; otherwise the frame decides. The
// lock is released on return, so the answer can go stale unless the caller holds the lock around
// the call.
bool CVORNChildCanvas::CanDraw(int32_t target) {
  std::recursive_mutex* lock = AttachedLockOf(target);
  if (lock == nullptr) return false;
  std::lock_guard<std::recursive_mutex> guard(*lock);
  CVORNAttachedFrame* frame = AttachedFrameOf(target);
  return frame != nullptr && frame->CanDraw();
}

// For the GUI thread only. Returns null when the target has no open window.
CVORN2DDrawerThread* CVORNChildCanvas::StartDrawerThread(int32_t target) {
  wxASSERT(wxIsMainThread());
  // Only the GUI thread changes the window pointers: reading them here needs no lock, and the
  // bird's eye's start may wait for its previous thread, whose hooks take birdsEyeLock.
  CVORNAttachedFrame* frame = AttachedFrameOf(target);
  CVORN2DDrawerThread* thread = frame != nullptr ? frame->StartDrawerThread() : nullptr;
  // Runs whether or not a thread was started, so threads given up earlier are collected on this
  // occasion too.
  ReapAttachedThreadsLater();
  return thread;
}

void CVORNChildCanvas::StartRefreshTimer(int32_t target) {
  wxASSERT(wxIsMainThread());
  if (CVORNAttachedFrame* frame = AttachedFrameOf(target)) frame->StartRefreshTimer();
}

// ---- the hooks: each forwards under the lock of its kind, to an attached window only

void CVORNChildCanvas::ForwardAttachedImage(int32_t target, CVORN2DDrawerThread* caller,
                                            CVORNRasterSurface* source,
                                            SVORNColour const& background, int32_t function,
                                            int32_t w, int32_t h, int32_t sx, int32_t sy) {
  // The lock spans both the lookup and the call, so the GUI thread cannot clear the pointer and
  // delete the frame in the middle of a hand-over. If the window has already gone, the picture is
  // not passed on.
  std::lock_guard<std::recursive_mutex> lock(*AttachedLockOf(target));
  if (CVORNAttachedFrame* frame = AttachedFrameOf(target))
    frame->OnImageReady(caller, source, background, function, w, h, sx, sy);
}

// A thread may end after its window was forgotten; then there is no frame to tell and nothing
// happens. Code that waits for a drawer thread must not hold this lock, or the exiting thread
// would block here while the other side waits for it.
void CVORNChildCanvas::ReleaseAttachedThread(int32_t target, CVORN2DDrawerThread* thread) {
  std::lock_guard<std::recursive_mutex> lock(*AttachedLockOf(target));
  if (CVORNAttachedFrame* frame = AttachedFrameOf(target)) frame->ReleaseDrawerThread(thread);
}

void CVORNChildCanvas::OnBirdsEyeImageReady(CVORN2DDrawerThread* caller,
                                            CVORNRasterSurface* source,
                                            SVORNColour const& background, int32_t function,
                                            int32_t w, int32_t h, int32_t sx, int32_t sy) {
  ForwardAttachedImage(VORN_TARGET_BIRDS_EYE, caller, source, background, function, w, h, sx,
                       sy);
}

void CVORNChildCanvas::OnMagnifyGlassImageReady(CVORN2DDrawerThread* caller,
                                                CVORNRasterSurface* source,
                                                SVORNColour const& background, int32_t function,
                                                int32_t w, int32_t h, int32_t sx, int32_t sy) {
  ForwardAttachedImage(VORN_TARGET_MAGNIFY_GLASS, caller, source, background, function, w, h,
                       sx, sy);
}

void CVORNChildCanvas::OnMagnifyWindowImageReady(CVORN2DDrawerThread* caller,
                                                 CVORNRasterSurface* source,
                                                 SVORNColour const& background, int32_t function,
                                                 int32_t w, int32_t h, int32_t sx, int32_t sy) {
  ForwardAttachedImage(VORN_TARGET_MAGNIFY_WINDOW, caller, source, background, function, w, h,
                       sx, sy);
}

void CVORNChildCanvas::OnBirdsEyeThreadExit(CVORN2DDrawerThread* thread) {
  ReleaseAttachedThread(VORN_TARGET_BIRDS_EYE, thread);
}

void CVORNChildCanvas::OnMagnifyGlassThreadExit(CVORN2DDrawerThread* thread) {
  ReleaseAttachedThread(VORN_TARGET_MAGNIFY_GLASS, thread);
}

void CVORNChildCanvas::OnMagnifyWindowThreadExit(CVORN2DDrawerThread* thread) {
  ReleaseAttachedThread(VORN_TARGET_MAGNIFY_WINDOW, thread);
}

// Posts a command instead of calling the frame, so the GUI thread's event loop does the work later
// and a drawer thread may call this. wxQueueEvent takes ownership of the event. The id is 1820 to
// render again and 1821 otherwise.
void CVORNChildCanvas::NotifyBirdsEye(bool renderAgain) {
  std::lock_guard<std::recursive_mutex> lock(birdsEyeLock);
  if (birdsEye != nullptr)
    wxQueueEvent(birdsEye, new wxCommandEvent(wxEVT_MENU, renderAgain ? 1820 : 1821));
}

// NotifyBirdsEye takes birdsEyeLock a second time on the same thread, which works because the
// mutex is recursive. The tools are updated during this call, whereas the posted command is
// handled later.
void CVORNChildCanvas::NotifyBirdsEyeMoved() {
  std::lock_guard<std::recursive_mutex> lock(birdsEyeLock);
  if (birdsEye == nullptr) return;
  NotifyBirdsEye(false);
  birdsEye->UpdateModeTools();
}

// ---- reaping

void CVORNChildCanvas::ReapAttachedThreadsLater() {
  // Collects what has finished now and leaves the rest to the timer. A running timer is left
  // alone, since starting it again would push its expiry back, and frequent calls, such as those
  // from dragging the glass, could keep postponing it.
  wxASSERT(wxIsMainThread());
  attachedReaper.ReapFinished();
  if (attachedReaper.GetCount() > 0 && !reapTimer.IsRunning())
    reapTimer.StartOnce(kReapInterval);
}

// The one-shot timer has expired by now, so it is started again while threads remain. Once the
// reaper is empty it stays stopped.
void CVORNChildCanvas::OnReapTimer(wxTimerEvent&) {
  attachedReaper.ReapFinished();
  if (attachedReaper.GetCount() > 0) reapTimer.StartOnce(kReapInterval);
}

// ---- openers

void CVORNChildCanvas::ShowBirdsEye() {
  wxASSERT(wxIsMainThread());
  // The services fill the toolbar further down, so without them no window is made.
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(birdsEyeLock);
  // One bird's eye per view: a second request brings the open one to the front and makes no new
  // frame.
  if (birdsEye != nullptr) {
    birdsEye->Raise();
    return;
  }
  int cw = 0, ch = 0;
  wxScrolledWindow::GetClientSize(&cw, &ch);
  const SVORNCanvasPoint size = VORNBirdsEyeOpenerSize(cw, ch);
  SVORNCanvasPoint at;
  {
    // The other window's lock is held just long enough to read its rectangle. With no such window
    // the rectangle is empty, and the first argument tells the rule so.
    std::lock_guard<std::recursive_mutex> other(magnifyWindowLock);
    const wxRect r = magnifyWindow != nullptr ? magnifyWindow->GetRect() : wxRect();
    at = VORNOpenerPosition(magnifyWindow != nullptr, r.x, r.y, r.height);
  }
  // The frame attaches itself.
  auto* frame = new CVORNBirdsEyeFrame(this, "Bird's Eye", wxPoint(at.x, at.y),
                                       wxSize(size.x, size.y));
  frame->SetTitle(AttachedTitle(GetParent(), "Bird's Eye"));
  wxToolBar* toolbar = frame->CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxNO_BORDER, wxID_ANY,
                                            "toolbar");
  // The toolbar is filled before UpdateModeTools, which could not set the state of tools that are
  // not there yet, and the frame is shown when both are done.
  services->FillBirdsEyeToolBar(toolbar);
  frame->UpdateModeTools();
  frame->Show();
}

// ApplyMouseMode calls this whenever it applies the magnifying window mode, so finding the window
// already open is an ordinary case.
void CVORNChildCanvas::ShowMagnifyWindow() {
  wxASSERT(wxIsMainThread());
  if (GetProgramServices() == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(magnifyWindowLock);
  if (magnifyWindow != nullptr) {
    magnifyWindow->Raise();
    return;
  }
  int cw = 0, ch = 0;
  wxScrolledWindow::GetClientSize(&cw, &ch);
  const SVORNCanvasPoint size = VORNMagnifyWindowOpenerSize(cw, ch);
  SVORNCanvasPoint at;
  {
    // The mirror of ShowBirdsEye: here an open bird's eye guides the position.
    std::lock_guard<std::recursive_mutex> other(birdsEyeLock);
    const wxRect r = birdsEye != nullptr ? birdsEye->GetRect() : wxRect();
    at = VORNOpenerPosition(birdsEye != nullptr, r.x, r.y, r.height);
  }
  auto* frame = new CVORNMagnifyWindowFrame(this, "Magnifying Window", wxPoint(at.x, at.y),
                                            wxSize(size.x, size.y));
  frame->SetTitle(AttachedTitle(GetParent(), "Magnifying Window"));
  frame->Show();
}

// Closes and deletes the glass, or returns at once if there is none. Enter it without glassLock
// held: the mutex is recursive, so an outer hold would survive the unlock below and keep drawer
// threads out while the glass stops.
void CVORNChildCanvas::RemoveMagnifyGlass() {
  wxASSERT(wxIsMainThread());
  std::unique_lock<std::recursive_mutex> lock(glassLock);
  CVORNMagnifyGlassFrame* glass = magnifyGlass;
  if (glass == nullptr) return;
  // Its thread is given up first (not waited for): a hand-over in progress completes before
  // the glass is forgotten, and none reaches it afterwards.
  lock.unlock();
  glass->StopDrawing();
  lock.lock();
  glass->CloseByView();
  magnifyGlass = nullptr;
  lock.unlock();
  // Deleted after the pointer is cleared and the lock released, so a hook that arrives now finds
  // null and does nothing.
  delete glass;
  ReapAttachedThreadsLater();
}

// Lets go of the glass without deleting it. The comparison protects a newer glass: when the one
// passed is no longer the current one, nothing is stopped or cleared.
void CVORNChildCanvas::ForgetMagnifyGlass(CVORNMagnifyGlassFrame* glass) {
  std::lock_guard<std::recursive_mutex> lock(glassLock);
  if (magnifyGlass != glass || glass == nullptr) return;
  glass->StopDrawing();
  magnifyGlass = nullptr;
}

void CVORNChildCanvas::ShowMagnifyGlass() {
  wxASSERT(wxIsMainThread());
  CVORNProgramServices* services = GetProgramServices();
  // A new glass is built on each call, also for the steps of a drag, instead of moving the old
  // one. Without services its side is 200 pixels.
  const int32_t side = services != nullptr ? services->GetMagnifyGlassSize() : 200;
  const wxPoint pointer = wxGetMousePosition();
  const SVORNCanvasPoint corner = VORNGlassCorner(pointer.x, pointer.y, side);
  RemoveMagnifyGlass();
  // Held through the engine's drawing, which takes it again to start the glass's thread: a
  // hand-over for the new glass waits until it has its opening image.
  std::lock_guard<std::recursive_mutex> lock(glassLock);
  magnifyGlass = new CVORNMagnifyGlassFrame(this, wxPoint(corner.x, corner.y), wxSize(side, side));
  // Neither the focus nor the view's capture goes to the glass.
  magnifyGlass->ShowWithoutActivating();
  auto opening = std::make_unique<CVORNRasterSurface>();
  if (opening->Create(side, side)) {
    // The view draws with the same engine, so the target is switched for this one picture and then
    // put back.
    const int32_t savedTarget = drawingEngine.GetTarget();
    drawingEngine.SetTarget(VORN_TARGET_MAGNIFY_GLASS);
    drawingEngine.Redraw(*opening, nullptr, 1);
    drawingEngine.SetTarget(savedTarget);
    opening->SetDeviceOrigin(0, 0);
    opening->DestroyClippingRegion();
  }
  // Ownership of the picture passes to the glass, and opening is empty afterwards.
  magnifyGlass->SetImage(std::move(opening));
}

// Undoes the scrolling to get canvas pixels, then converts these to world coordinates. Only the
// last step needs the lock; with no window open nothing moves.
void CVORNChildCanvas::MoveMagnifyWindow(wxMouseEvent& event) {
  int32_t ux = 0, uy = 0;
  CalcUnscrolledPosition(event.GetX(), event.GetY(), ux, uy);
  int32_t w = 0, h = 0;
  GetCanvasSize(w, h);
  const SVORNFitTransform t = GetDeviceToWorld(w, h, true);
  const double wx = t.scaleX * ux + t.offsetX, wy = t.scaleY * uy + t.offsetY;
  std::lock_guard<std::recursive_mutex> lock(magnifyWindowLock);
  if (magnifyWindow != nullptr) magnifyWindow->MoveTo(wx, wy);
}

// ---- pictures

void CVORNChildCanvas::DrawBirdsEyeView(CVORNRasterSurface& surface) {
  wxASSERT(wxIsMainThread());
  int32_t fullWidth = 0, fullHeight = 0;
  // Saved with the target and geometry because mouse code such as WorldPoint reads this size from
  // the engine, and a size left over from another picture would give wrong coordinates. It is
  // restored last, after both setters.
  drawingEngine.GetCanvasSize(fullWidth, fullHeight);
  const int32_t savedTarget = drawingEngine.GetTarget();
  const SVORNViewGeometry savedGeometry = drawingEngine.GetViewGeometry();
  // The whole drawing, outlined, in the layers' colours, whatever the view shows.
  SVORNViewGeometry geometry = savedGeometry;
  geometry.rangeMode = 2;
  geometry.displayMode = 1;
  geometry.colourMode = 1;
  drawingEngine.SetTarget(VORN_TARGET_BIRDS_EYE);
  drawingEngine.SetViewGeometry(geometry);
  drawingEngine.Redraw(surface, nullptr, 1);
  drawingEngine.SetTarget(savedTarget);
  drawingEngine.SetViewGeometry(savedGeometry);
  drawingEngine.SetCanvasSize(fullWidth, fullHeight);
  surface.SetDeviceOrigin(0, 0);
  surface.DestroyClippingRegion();
}

void CVORNChildCanvas::DrawMagnifyWindowView(CVORNRasterSurface& surface, double wx, double wy) {
  wxASSERT(wxIsMainThread());
  const int32_t savedTarget = drawingEngine.GetTarget();
  // The anchor is borrowed to hold the centre of the magnified picture while the engine draws. A
  // drag in progress uses the same fields, so its values are kept here and put back afterwards.
  const int32_t savedX = anchorX, savedY = anchorY;
  drawingEngine.SetTarget(VORN_TARGET_MAGNIFY_WINDOW);
  int32_t w = 0, h = 0;
  GetCanvasSize(w, h);
  // The anchor is kept in canvas pixels, so the world point is converted back to a pixel before it
  // is stored there.
  const SVORNCanvasPoint centre = VORNWorldToCanvasPixel(GetWorldToDevice(w, h, true), wx, wy);
  anchorX = centre.x;
  anchorY = centre.y;
  drawingEngine.Redraw(surface, nullptr, 1);
  anchorX = savedX;
  anchorY = savedY;
  drawingEngine.SetTarget(savedTarget);
  surface.SetDeviceOrigin(0, 0);
  surface.DestroyClippingRegion();
}

// ---- stopping and teardown

void CVORNChildCanvas::StopAttachedDrawings() {
  // Ends the drawing but leaves the windows open and their pointers set, unlike
  // CloseAttachedWindows.
  wxASSERT(wxIsMainThread());
  // The bird's eye waits for its thread, whose hooks take birdsEyeLock: no lock held.
  if (birdsEye != nullptr) birdsEye->StopDrawing();
  {
    std::lock_guard<std::recursive_mutex> lock(magnifyWindowLock);
    if (magnifyWindow != nullptr) magnifyWindow->StopDrawing();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(glassLock);
    if (magnifyGlass != nullptr) magnifyGlass->StopDrawing();
  }
  // Comes after the three stops, so threads they gave up are collected now, or by the timer if
  // still running.
  ReapAttachedThreadsLater();
}

void CVORNChildCanvas::CloseAttachedWindows() {
  RemoveMagnifyGlass();
  {
    std::unique_lock<std::recursive_mutex> lock(birdsEyeLock);
    if (CVORNBirdsEyeFrame* frame = birdsEye) {
      // The view is detached under the lock, which is then released for the stop: the stop waits
      // for the thread, and the thread's exit hook needs birdsEyeLock to finish.
      frame->DetachView();
      lock.unlock();
      frame->StopDrawing();
      lock.lock();
      // An unforced Close can be refused. Then the pointer stays set, the frame is not deleted,
      // and the lock is released at the end of the block. If it is accepted, the pointer is
      // cleared under the lock before the delete, so hooks no longer find the frame.
      if (frame->Close(false)) {
        birdsEye = nullptr;
        lock.unlock();
        // The toolkit drops it from the windows it would delete later.
        delete frame;
      }
    }
  }
  {
    std::unique_lock<std::recursive_mutex> lock(magnifyWindowLock);
    if (CVORNMagnifyWindowFrame* frame = magnifyWindow) {
      // The same sequence as for the bird's eye, again with the lock released during the stop.
      frame->DetachView();
      lock.unlock();
      frame->StopDrawing();
      lock.lock();
      if (frame->Close(false)) {
        magnifyWindow = nullptr;
        lock.unlock();
        delete frame;
      }
    }
  }
}

// Called at the end of ApplyMouseMode, so the bird's eye gets the chance to follow a change of
// mode.
void CVORNChildCanvas::UpdateBirdsEyeCursor() {
  wxASSERT(wxIsMainThread());
  std::lock_guard<std::recursive_mutex> lock(birdsEyeLock);
  if (birdsEye != nullptr) birdsEye->UpdateCursor();
}
