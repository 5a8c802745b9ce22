// The document view's drawer threads: the registry of its own thread (pause, resume, stop,
// the queries, the exit hook and the joining of ended threads). The attached windows' hooks
// are in child_canvas_attached.cpp.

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
