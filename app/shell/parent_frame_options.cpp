// The main frame's Options command and its grid options command.

#include "parent_frame.h"

#include <memory>

#include "child_canvas.h"
#include "child_frame.h"
#include "grid.h"
#include "grid_options_dialog.h"
#include "options_dialog.h"

void CVORNParentFrame::OnOptions(wxCommandEvent&) {
  CVORNOptionsDialog dialog(this);
  dialog.Run();
  UpdateFilterStatus();
}

// gridLock is held only around the copy and around the replacement, not while the dialog is
// open: every view reads gridShown under it when it paints, and a view waiting for the lock
// during the modal loop would never get it.
void CVORNParentFrame::OnGridOptions(wxCommandEvent&) {
  CVORNChildFrame* active = GetActiveDocumentWindow();
  CVORNChildCanvas* canvas = active != nullptr ? active->GetCanvas() : nullptr;
  if (canvas == nullptr) return;
  std::unique_ptr<SVORN2DBaseGrid> copy;
  {
    wxCriticalSectionLocker lock(gridLock);
    copy = canvas->GetGridEntity();
  }
  wxWeakRef<CVORNChildFrame> window(active);
  {
    CVORNGridOptionsDialog dialog(copy.get(), canvas, canvas->GetApplicationInterface());
    copy.reset();
    if (dialog.ShowModal() != wxID_OK) return;
    // The window may have gone while the dialog was open.
    canvas = window ? window->GetCanvas() : nullptr;
    if (canvas == nullptr) return;
    wxCriticalSectionLocker lock(gridLock);
    canvas->SetGridEntity(&dialog.grid);
    gridShown = false;
  }
  // Grid on: the handler of 1136 switches it on, checks its items and repaints the view.
  wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, 1136));
}
