/*
 * Shows pictures that a drawer thread renders and hands over to the GUI thread. OnImageReady
 * copies the picture of the registered thread into image and marks it as new; the next timer tick
 * shows it, and the timer stops once no thread is registered. OnDraw puts the presentation surface
 * on the screen, composing it anew unless only a repaint was asked for. Where both locks are held,
 * imageLock is taken before threadLock; the opposite order could deadlock. A thread leaves through
 * StopDrawing or ReleaseDrawerThread, and one that is not joined at once goes to the reaper.
 */
#include "attached_canvas.h"

#include <wx/graphics.h>

#include <cairo.h>

#include <utility>

#include "drawer_thread.h"
#include "program_services.h"
#include "thread_reaper.h"

namespace {

std::function<void()>& AfterDrawIntoHook() {
  // One hook shared by all canvases, created on first use.
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void VORNPaintSurface(wxDC& dc, CVORNRasterSurface const& image) {
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return;
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  if (gc == nullptr) return;
  auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
  if (cr == nullptr) return;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
  // The surface stores its rows as 32-bit words without padding, so a width of 100 must give a
  // stride of 400 bytes. With any other stride cairo would read the rows shifted.
  if (stride != w * 4) return;
  // The pixels are 0x00RRGGBB words, cairo's RGB24 layout; cairo only reads them here.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels())), CAIRO_FORMAT_RGB24,
      w, h, stride);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    // Finds the logical point of the window's top left corner, which cancels scrolling: scrolled
    // right by 30 pixels at scale 1, x is 30 and the picture still starts at the left edge.
    const double x = dc.DeviceToLogicalX(0), y = dc.DeviceToLogicalY(0);
    cairo_save(cr);
    // Replaces the pixels instead of blending with what is there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Also needed after an error, since cairo returns an object in either case. It frees the
  // surface, not the pixels, which belong to image.
  cairo_surface_destroy(surface);
}

wxWindow* VORNAttachedFrameParent() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetWindow() : nullptr;
}

SVORNColour VORNMainFrameBackground() {
  if (CVORNProgramServices* services = GetProgramServices()) {
    const SVORNColorRGB c = services->GetBackgroundColor();
    return {uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), true};
  }
  return {255, 255, 255, true};
}

// A reaper passed in must outlive the canvas, because the destructor may still hand it a thread;
// without one the canvas makes its own.
CVORNAttachedCanvas::CVORNAttachedCanvas(wxWindow* parent, wxPoint const& pos, wxSize const& size,
                                         int timerId, CVORNThreadReaper* reaper, bool joinOnStop)
    : wxScrolledWindow(parent, wxID_ANY, pos, size, wxSUNKEN_BORDER | wxCLIP_CHILDREN, "panel"),
      ownReaper(reaper == nullptr ? std::make_unique<CVORNThreadReaper>() : nullptr),
      reaper(reaper != nullptr ? reaper : ownReaper.get()),
      joinOnStop(joinOnStop),
      refreshTimer(this, timerId) {
  background = VORNMainFrameBackground();
  SetBackgroundColour(wxColour(background.r, background.g, background.b));
  // Keeps the system from erasing the background before each paint, which would flicker; OnDraw
  // covers the client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_TIMER, &CVORNAttachedCanvas::OnTimer, this, timerId);
}

CVORNAttachedCanvas::~CVORNAttachedCanvas() {
  StopDrawing();
  refreshTimer.Stop();
}

// ---- the drawer thread

CVORN2DDrawerThread* CVORNAttachedCanvas::StartDrawerThread() {
  wxASSERT(wxIsMainThread());
  reaper->ReapFinished();
  // Retires the previous thread before another is made, so at most one is registered. If memory
  // then runs out, none is.
  StopDrawing();
  std::unique_ptr<CVORN2DDrawerThread> made;
  try {
    made = std::make_unique<CVORN2DDrawerThread>();
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(threadLock);
  drawerThread = std::move(made);
  return drawerThread.get();
}

void CVORNAttachedCanvas::StopDrawing() {
  wxASSERT(wxIsMainThread());
  std::unique_ptr<CVORN2DDrawerThread> stopping;
  {
    std::lock_guard<std::recursive_mutex> guard(threadLock);
    if (!drawerThread) return;
    drawerThread->Cancel();
    // From here on the thread is no longer registered: IsDrawing answers false, and OnImageReady
    // turns its late pictures away.
    stopping = std::move(drawerThread);
  }
  if (joinOnStop) {
    // The ending thread takes the view's lock and this thread lock in its hooks: wait for it
    // with no lock held.
    stopping->Join();
    stopping.reset();
  } else {
    // A magnifier's opener holds the view's lock of its kind around the whole drawing request:
    // waiting here could deadlock, so the reaper joins the thread once it has finished.
    reaper->Add(std::move(stopping));
    reaper->RequestReapLater();
  }
}

void CVORNAttachedCanvas::ReleaseDrawerThread(CVORN2DDrawerThread* thread) {
  std::lock_guard<std::recursive_mutex> guard(threadLock);
  // Only the registered thread may be released. A late call from one that StopDrawing has already
  // taken out must not retire its successor.
  if (thread == nullptr || drawerThread.get() != thread) return;
  // Still running its exit: the reaper joins it later, on the GUI thread.
  reaper->Add(std::move(drawerThread));
}

bool CVORNAttachedCanvas::IsDrawing() {
  std::lock_guard<std::recursive_mutex> guard(threadLock);
  // Tells whether a thread is registered, not whether one runs: a stopped thread may still be
  // finishing in the reaper.
  return drawerThread != nullptr;
}

// ---- the hand-over

void CVORNAttachedCanvas::OnImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                       SVORNColour const& bg, int32_t function, int32_t w,
                                       int32_t h, int32_t sx, int32_t sy) {
  // Held to the end, so that the GUI thread sees either the old picture or the complete new one.
  std::lock_guard<std::recursive_mutex> imageGuard(imageLock);
  {
    // Inside the image lock, as the timer takes them.
    std::lock_guard<std::recursive_mutex> threadGuard(threadLock);
    if (caller == nullptr || drawerThread.get() != caller) return;
  }
  if (source == nullptr) return;
  if (!image) image = std::make_unique<CVORNRasterSurface>();
  // The surface is reused while the size stays the same. If it cannot be created, state and count
  // are left alone and no new picture is announced.
  if ((image->Width() != w || image->Height() != h) && !image->Create(w, h)) return;
  image->SetDeviceOrigin(0, 0);
  image->DestroyClippingRegion();
  // The background goes in before the blit, whose function may combine the source with the pixels
  // below it.
  image->Fill(bg.Pixel());
  image->Blit(0, 0, w, h, source, sx, sy, function);
  // 1 means waiting to be shown; OnTimer sets it back to 0. Two pictures between two ticks raise
  // the count by 2, but only the later one is shown.
  imageState = 1;
  ++handOverCount;
}

int CVORNAttachedCanvas::GetImageState() {
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  return imageState;
}

int CVORNAttachedCanvas::GetHandOverCount() {
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  return handOverCount;
}

void CVORNAttachedCanvas::CopyImage(CVORNRasterSurface& out) {
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  // Without a picture, or when the copy cannot be created, the caller gets an empty surface of 0
  // by 0.
  if (!image || image->Width() <= 0 || !out.Create(image->Width(), image->Height())) {
    out.Create(0, 0);
    return;
  }
  out.Blit(0, 0, image->Width(), image->Height(), image.get(), 0, 0, VORN_COPY);
}

void CVORNAttachedCanvas::InstallUnlessHandedOver(std::unique_ptr<CVORNRasterSurface> surface,
                                                  int countBefore) {
  // countBefore has to be read before the thread starts. If it was 4 and the count is now 5, the
  // thread was faster and surface is dropped. The state is untouched, so the timer does not treat
  // surface as new.
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  // A quick thread may already have handed its final image over: keep it.
  if (handOverCount == countBefore) image = std::move(surface);
}

// ---- the refresh timer

void CVORNAttachedCanvas::StartTimer() {
  std::lock_guard<std::recursive_mutex> guard(timerLock);
  refreshTimer.Start(refreshInterval, wxTIMER_CONTINUOUS);
}

void CVORNAttachedCanvas::StopTimer() {
  std::lock_guard<std::recursive_mutex> guard(timerLock);
  refreshTimer.Stop();
}

void CVORNAttachedCanvas::OnTimer(wxTimerEvent&) {
  wxASSERT(wxIsMainThread());
  reaper->ReapFinished();
  bool stop = false;
  {
    std::lock_guard<std::recursive_mutex> imageGuard(imageLock);
    if (imageState == 1) {
      // Runs with imageLock held; the mutex is recursive, so PresentImageLocked can take it again
      // on this thread.
      ShowHandedOver();
      imageState = 0;
    }
    // Also a tick without a new image stops the timer once no thread draws: a final image
    // shown while its thread was still registered would otherwise leave it ticking for ever.
    std::lock_guard<std::recursive_mutex> threadGuard(threadLock);
    // No picture can be missed here: OnImageReady needs imageLock, which is held, and refuses a
    // caller that is no longer registered.
    stop = drawerThread == nullptr;
  }
  if (stop) {
    // Called after the block so that timerLock is not taken while the image and thread locks are
    // held.
    StopTimer();
    // The thread that ended may still be finishing in the reaper.
    if (reaper->GetCount() > 0) reaper->RequestReapLater();
  }
}

// ---- painting

void CVORNAttachedCanvas::SetAfterDrawIntoHook(std::function<void()> hook) {
  AfterDrawIntoHook() = std::move(hook);
}

void CVORNAttachedCanvas::RunAfterDrawIntoHook() {
  if (AfterDrawIntoHook()) AfterDrawIntoHook()();
}

void CVORNAttachedCanvas::FitPresentationToClient() {
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  if (cw == presentation.Width() && ch == presentation.Height()) return;
  if (!presentation.Create(cw, ch)) return;
  // A newly sized surface shows plain background until a picture is drawn into it.
  presentation.Fill(background.Pixel());
  // Fitted outside a paint's composition (a timer's picture after a resize): the picture at
  // the new size is still to be composed.
  if (!painting) resizedSinceComposed = true;
}

void CVORNAttachedCanvas::PresentImageLocked() {
  std::lock_guard<std::recursive_mutex> guard(imageLock);
  if (image && image->Width() > 0 && image->Height() > 0)
    presentation.Blit(0, 0, image->Width(), image->Height(), image.get(), 0, 0, VORN_COPY);
}

void CVORNAttachedCanvas::PresentOnly() {
  // A refresh requested while OnDraw composes would cause one paint after another, so it is
  // ignored.
  if (painting) return;
  // After a resize the old composition no longer fits, so the next paint has to compose in full.
  presentOnly = !resizedSinceComposed;
  Refresh(false);
}

void CVORNAttachedCanvas::InvalidateAll() {
  if (painting) return;
  presentOnly = false;
  Refresh(false);
}

void CVORNAttachedCanvas::OnDraw(wxDC& dc) {
  wxASSERT(wxIsMainThread());
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  // The stored picture is reused only at the exact client size: one of 400 by 300 in a client area
  // of 500 by 300 is composed again.
  const bool onlyPresent =
      presentOnly && presentation.Width() == cw && presentation.Height() == ch;
  // Cleared at once, so the request covers this paint only and a later one from the system
  // composes again.
  presentOnly = false;
  if (!onlyPresent) {
    FitPresentationToClient();
    // While this is set, PresentOnly and InvalidateAll do nothing, and a fit made by Compose does
    // not count as a resize still to be composed.
    painting = true;
    Compose();
    painting = false;
    resizedSinceComposed = false;
  }
  VORNPaintSurface(dc, presentation);
}

// ---- the frame

CVORN2DDrawerThread* CVORNAttachedFrame::StartDrawerThread() {
  // The frame only forwards to its canvas. Without one there is no thread to give, so callers must
  // expect null; the other forwarding calls then do nothing.
  return attachedCanvas != nullptr ? attachedCanvas->StartDrawerThread() : nullptr;
}

void CVORNAttachedFrame::StartRefreshTimer() {
  if (attachedCanvas != nullptr) attachedCanvas->StartTimer();
}

void CVORNAttachedFrame::StopRefreshTimer() {
  if (attachedCanvas != nullptr) attachedCanvas->StopTimer();
}

void CVORNAttachedFrame::ReleaseDrawerThread(CVORN2DDrawerThread* thread) {
  if (attachedCanvas != nullptr) attachedCanvas->ReleaseDrawerThread(thread);
}

void CVORNAttachedFrame::StopDrawing() {
  if (attachedCanvas != nullptr) attachedCanvas->StopDrawing();
}

void CVORNAttachedFrame::OnImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                      SVORNColour const& background, int32_t function, int32_t w,
                                      int32_t h, int32_t sx, int32_t sy) {
  if (attachedCanvas != nullptr)
    attachedCanvas->OnImageReady(caller, source, background, function, w, h, sx, sy);
}
