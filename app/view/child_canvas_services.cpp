// The canvas's services to the document window and the opener: the fit stand-in, adding a
// file, and the markup forwards.

#include "child_canvas.h"
#include "markup_controller.h"
#include "parent_frame.h"
#include "quillon_app.h"

void CVORNChildCanvas::ZoomFit(bool drawNow) {
  int w = 0;
  int h = 0;
  wxScrolledWindow::GetClientSize(&w, &h);
  drawingEngine.SetCanvasSize(w, h);
  SetScrollbars(10, 10, w / 10, h / 10, 0, 0);
  if (!drawNow) return;
  StopDrawing();
  Redraw(true);
}

bool CVORNChildCanvas::AddFile(wxString const& fileName) {
  CVORNParentFrame* frame = GetMainFrame();
  if (fileName.empty() || frame == nullptr) return false;
  // The attached windows draw from the document that the load changes.
  StopAttachedDrawings();
  CVORNBaseApplicationInterface* document = GetApplicationInterface();
  int type = 0;
  const bool loaded = frame->LoadFileInto(&type, fileName.fn_str(), &document);
  SetTopStructures(true, 0, nullptr);
  Redraw(true);
  return loaded;
}

bool CVORNChildCanvas::CreateMarkup() {
  if (!markup) markup.reset(CreateMarkupController(this, GetApplicationInterface()));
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
