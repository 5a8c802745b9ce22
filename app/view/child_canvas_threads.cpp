// The document view's drawer threads: the registry of its own thread (pause, resume, stop,
// the queries, the exit hook and the joining of ended threads) and the hooks of the attached
// windows' threads.

#include "child_canvas.h"

#include "drawer_thread.h"

void CVORNChildCanvas::PauseDrawing() { viewThreads.Pause(); }
void CVORNChildCanvas::ResumeDrawing() { viewThreads.Resume(); }
bool CVORNChildCanvas::IsDrawing() { return viewThreads.IsDrawing(); }
bool CVORNChildCanvas::IsDrawingPaused() { return viewThreads.IsPaused(); }
CVORN2DDrawerThread* CVORNChildCanvas::GetViewThread() { return viewThreads.Get(); }

void CVORNChildCanvas::StopDrawing() {
  wxASSERT(wxIsMainThread());
  // Cancels under the lock, then joins and deletes with it released, the reaped threads too.
  viewThreads.Stop();
}

void CVORNChildCanvas::SetViewThread(std::unique_ptr<CVORN2DDrawerThread> thread) {
  wxASSERT(wxIsMainThread());
  JoinEndedThreads();
  viewThreads.Register(std::move(thread));
}

void CVORNChildCanvas::StartRefreshTimer() {
  wxASSERT(wxIsMainThread());
  refreshTimer.Start(refreshInterval, wxTIMER_CONTINUOUS);
}

void CVORNChildCanvas::OnViewThreadExit(CVORN2DDrawerThread* thread) {
  viewThreads.OnThreadExit(thread);
}

int CVORNChildCanvas::JoinEndedThreads() {
  wxASSERT(wxIsMainThread());
  return viewThreads.JoinReaped();
}

// The attached windows' classes forward these under their locks once they exist; until then
// no window can be attached, and a late thread finds none.
void CVORNChildCanvas::OnBirdsEyeImageReady(CVORN2DDrawerThread*, CVORNRasterSurface*,
                                            SVORNColour const&, int32_t, int32_t, int32_t,
                                            int32_t, int32_t) {
  std::lock_guard<std::recursive_mutex> lock(birdsEyeLock);
}

void CVORNChildCanvas::OnMagnifyGlassImageReady(CVORN2DDrawerThread*, CVORNRasterSurface*,
                                                SVORNColour const&, int32_t, int32_t, int32_t,
                                                int32_t, int32_t) {
  std::lock_guard<std::recursive_mutex> lock(glassLock);
}

void CVORNChildCanvas::OnMagnifyWindowImageReady(CVORN2DDrawerThread*, CVORNRasterSurface*,
                                                 SVORNColour const&, int32_t, int32_t, int32_t,
                                                 int32_t, int32_t) {
  std::lock_guard<std::recursive_mutex> lock(magnifyWindowLock);
}

void CVORNChildCanvas::OnBirdsEyeThreadExit(CVORN2DDrawerThread*) {
  std::lock_guard<std::recursive_mutex> lock(birdsEyeLock);
}

void CVORNChildCanvas::OnMagnifyGlassThreadExit(CVORN2DDrawerThread*) {
  std::lock_guard<std::recursive_mutex> lock(glassLock);
}

void CVORNChildCanvas::OnMagnifyWindowThreadExit(CVORN2DDrawerThread*) {
  std::lock_guard<std::recursive_mutex> lock(magnifyWindowLock);
}
