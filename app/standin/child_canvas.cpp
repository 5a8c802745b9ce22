/*
 * Ties a document window's view to its document and to an optional markup controller. CreateMarkup
 * makes the controller over the current document, the markup calls forward to it or do nothing
 * without one, and CloseMarkup ends it. Destruction closes the markup first and then gives the
 * document to the main frame for deletion.
 */
#include "child_canvas.h"

#include "markup_controller.h"
#include "parent_frame.h"
#include "quillon_app.h"

CVORNChildCanvas::CVORNChildCanvas(wxWindow* parent, wxPoint const& pos, wxSize const& size)
    : wxScrolledWindow(parent, wxID_ANY, pos, size,
                       wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER | wxCLIP_CHILDREN, "panel") {}

CVORNChildCanvas::~CVORNChildCanvas() {
  // The controller was made over the document, so it is saved and destroyed while the document
  // still exists.
  CloseMarkup(true);
  if (CVORNParentFrame* frame = GetMainFrame()) frame->DeleteApplicationInterface(&document);
}

void CVORNChildCanvas::Redraw(bool) { Refresh(true); }

void CVORNChildCanvas::ZoomFit(bool drawNow) {
  const wxSize client = GetClientSize();
  // Scroll units are 10 pixels and the division rounds down: a client width of 805 gives 80 units,
  // or 800 pixels, so the scrolled area never exceeds the window.
  SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  if (drawNow) {
    StopDrawing();
    Redraw(true);
  }
}

bool CVORNChildCanvas::CreateMarkup() {
  // A second call keeps the existing controller and its state.
  if (!markup) markup.reset(CreateMarkupController(this, document));
  return true;
}

bool CVORNChildCanvas::CloseMarkup(bool saveFirst) {
  if (markup) {
    if (saveFirst) markup->Save();
    markup.reset();
  }
  return true;
}

bool CVORNChildCanvas::OpenMarkup(bool add) { return markup && markup->Open(add); }
bool CVORNChildCanvas::SaveMarkup() { return markup && markup->Save(); }
void CVORNChildCanvas::DeleteLastMarkupEntity() {
  if (markup) markup->DeleteLastEntity();
}
void CVORNChildCanvas::MarkupApply() {
  if (markup) markup->Apply();
}
void CVORNChildCanvas::MarkupUndo() {
  if (markup) markup->Undo();
}
void CVORNChildCanvas::MarkupReset() {
  if (markup) markup->Reset();
}
void CVORNChildCanvas::MarkupFinalize() {
  if (markup) markup->Finalize();
}
void CVORNChildCanvas::MarkupMove() {
  if (markup) markup->Move();
}
void CVORNChildCanvas::MarkupEdit() {
  if (markup) markup->Edit();
}
void CVORNChildCanvas::MarkupDelete() {
  if (markup) markup->Delete();
}
void CVORNChildCanvas::SetMarkupTool(int type) {
  if (markup) markup->SetTool(type);
}
int CVORNChildCanvas::GetMarkupToolType() const { return markup ? markup->GetToolType() : 0; }
