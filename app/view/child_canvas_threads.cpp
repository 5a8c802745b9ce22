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
  const bool drawing = viewThreads.IsDrawing();
  // Cancels under the lock, then joins and deletes with it released, the reaped and left
  // threads too.
  viewThreads.Stop();
  if (drawing) ClearDrawingTools();
}

void CVORNChildCanvas::LeaveDrawing() {
  wxASSERT(wxIsMainThread());
  const bool drawing = viewThreads.IsDrawing();
  viewThreads.Leave();
  // Queued before the next drawing starts and sets them again; the left drawing's own exit
  // clears nothing.
  if (drawing) ClearDrawingTools();
}

void CVORNChildCanvas::ClearDrawingTools() {
  PostPauseToolDisable();
  PostPauseToolUncheck();
  PostStopToolDisable();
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

bool CVORNChildCanvas::OnViewThreadExit(CVORN2DDrawerThread* thread) {
  return viewThreads.OnThreadExit(thread);
}

int CVORNChildCanvas::JoinEndedThreads() {
  wxASSERT(wxIsMainThread());
  // A reaped thread is past its exit hook; a left one still running is joined later.
  return viewThreads.JoinFinished();
}
