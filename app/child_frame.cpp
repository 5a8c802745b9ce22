/*
 * Ties the lifetime of a document window to its main frame: the constructor enters the window in
 * the frame's list, and the destructor takes it out and queues a command to the frame. In between,
 * activation refreshes the frame's status and filters panel, and questions about drawing go to the
 * canvas. The main frame is looked up again at each use, and each use copes with null.
 */
#include "child_frame.h"

#include "child_canvas.h"
#include "parent_frame.h"
#include "quillon_app.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVORNChildFrame, wxMDIChildFrame);

wxBEGIN_EVENT_TABLE(CVORNChildFrame, wxMDIChildFrame)
  EVT_ACTIVATE(CVORNChildFrame::OnActivate)
  EVT_CLOSE(CVORNChildFrame::OnCloseWindow)
wxEND_EVENT_TABLE()

namespace {
constexpr long kNoWindowMenu = wxFRAME_NO_WINDOW_MENU;
}

CVORNChildFrame::CVORNChildFrame() = default;

CVORNChildFrame::CVORNChildFrame(wxMDIParentFrame* parent, wxString const& title,
                                 wxPoint const& pos, wxSize const& size, long style)
    : wxMDIChildFrame(parent, wxID_ANY, title, pos, size,
                      style | wxMAXIMIZE | wxCLIP_CHILDREN | kNoWindowMenu, "frame") {
  if (CVORNParentFrame* frame = GetMainFrame()) {
    frame->RegisterDocumentWindow(this);
    registered = true;
  }
}

CVORNChildFrame::~CVORNChildFrame() {
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return;
  // A window made by the default constructor, or while there was no main frame, was never listed
  // and has nothing to take out.
  if (registered) frame->UnregisterDocumentWindow(this);
  if (!frame->closing) {
    wxCommandEvent* update = new wxCommandEvent(wxEVT_MENU, 1650);
    // Queued, so the frame handles it after this destructor has returned; the queue owns the event
    // from here on.
    wxQueueEvent(frame, update);
  }
}

void CVORNChildFrame::SetFileType(int type) {
  fileType = type;
  // The canvas takes the type too once it exists (it tells the drawing engine).
}

bool CVORNChildFrame::IsDrawing() const { return canvas != nullptr && canvas->IsDrawing(); }
bool CVORNChildFrame::IsDrawingPaused() const {
  return canvas != nullptr && canvas->IsDrawingPaused();
}
bool CVORNChildFrame::CanZoomPrevious() const { return false; }
bool CVORNChildFrame::CanZoomNext() const { return false; }

void CVORNChildFrame::OnActivate(wxActivateEvent&) {
  // Both activation and deactivation look at the window that is active at this moment.
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return;
  frame->UpdateFileTypeStatus();
  frame->UpdateFiltersPanel(false);
}

void CVORNChildFrame::OnCloseWindow(wxCloseEvent&) {
  if (CVORNParentFrame* frame = GetMainFrame()) frame->UpdateFiltersPanel(true);
  Destroy();
}
