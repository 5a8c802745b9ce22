// The canvas's services to the document window, the opener and the dialogs: adding a file,
// the engine's forwards, the openers with their titles, and the markup forwards.

#include "application_interface.h"
#include "child_canvas.h"
#include "export_entries.h"
#include "print_view.h"
#include "layers_dialog.h"
#include "markup_controller.h"
#include "program_services.h"

// Loads files into the document and carries requests from the surrounding windows to the drawing
// engine, the print functions and the markup controller. Adding a file stops the drawings, loads,
// then resets the top structures and redraws. The markup controller is owned by the view and
// exists only between CreateMarkup and CloseMarkup; outside that span the markup commands do
// nothing and the queries return false or 0.
bool CVORNChildCanvas::AddFile(wxString const& fileName) {
  CVORNProgramServices* services = GetProgramServices();
  if (fileName.empty() || services == nullptr) return false;
  // The load grows the document's lists, which the view's drawing walks: it stops first,
  // and so do the attached windows.
  StopDrawing();
  StopAttachedDrawings();
  CVORNBaseApplicationInterface* document = GetApplicationInterface();
  int type = 0;
  const bool loaded = services->LoadFileInto(&type, fileName.fn_str(), &document);
  // An empty list drops the earlier choice of top structures, so the view's fit comes from the
  // document's own box. This and the redraw follow a failed load too, because the drawings were
  // stopped in either case.
  SetTopStructures(true, 0, nullptr);
  Redraw(true);
  return loaded;
}

// ---- the engine's forwards

bool CVORNChildCanvas::GetDrawingBoundingBox(int dimension, double* box, bool withMargin) {
  CVORNBaseApplicationInterface* document = GetApplicationInterface();
  // Only the box of four values is supported; a refused call leaves the caller's box untouched.
  if (dimension != 4 || box == nullptr || document == nullptr) return false;
  // The local list must outlive the call below, which receives a pointer to its elements, or null
  // when it is empty.
  std::vector<SVORNBaseEntity*> top = TopStructureList();
  return document->Get2DBoundingBox(4, box, 0.0, int(top.size()),
                                    top.empty() ? nullptr : top.data(), withMargin);
}

bool CVORNChildCanvas::DrawToDeviceContext(CVORNDrawSurface& dc, SVORNViewGeometry geometry) {
  return drawingEngine.DrawToDeviceContext(dc, geometry);
}

bool CVORNChildCanvas::DrawToPicture(CVORNDrawSurface& dc, SVORNViewGeometry geometry) {
  return drawingEngine.DrawToPicture(dc, geometry);
}

bool CVORNChildCanvas::DrawPrintBand(CVORNDrawSurface& dc, SVORNViewGeometry geometry,
                                     CVORNPrintoutLink* printout, int band) {
  return drawingEngine.DrawPrintBand(dc, geometry, printout, band);
}

bool CVORNChildCanvas::DrawWithPolarTransformation(CVORNDrawSurface& dc,
                                                   SVORNPolarViewGeometry const& request) {
  // The engine works from this copy, so a change to the caller's request during the drawing has no
  // effect on it.
  const SVORNPolarViewGeometry copy = request;
  return drawingEngine.DrawWithPolarTransformation(dc, copy);
}

bool CVORNChildCanvas::GetLayerSettings(std::vector<CVORNLayerDisplaySettings>& out) {
  return drawingEngine.GetLayerSettings(out);
}

bool CVORNChildCanvas::ApplyLayerSettings(std::vector<CVORNLayerDisplaySettings> const& records,
                                          bool clearMapsFirst, bool applyFlag) {
  return drawingEngine.ApplyLayerSettings(records, clearMapsFirst, applyFlag);
}

// ---- the openers

wxString CVORNChildCanvas::GetOpenedWindowTitle(wxString const& prefix,
                                                wxString const& plain) const {
  // The closing bracket is added here, so the prefix must bring the opening one: "Layers [" with
  // the title "plan" gives "Layers [plan]". Without a document window as parent the plain title is
  // used.
  if (CVORNDocumentWindowCalls* window = VORNDocumentWindowOf(GetParent()))
    return prefix + window->GetDocumentTitle() + "]";
  return plain;
}

void CVORNChildCanvas::ShowLayersDialog() {
  CVORNLayersDialog dialog(this, "Choose the layers to display", GetApplicationInterface());
  // A dialog that returns false leaves both the view and the bird's eye as they were.
  if (dialog.Run()) {
    Redraw(true);
    NotifyBirdsEye(true);
  }
}

bool CVORNChildCanvas::CreateMarkup() {
  // A second call keeps the existing controller, and with it any markup work in progress.
  if (!markup) markup.reset(CreateMarkupController(this, GetApplicationInterface()));
  return true;
}

bool CVORNChildCanvas::CloseMarkup(bool saveFirst) {
  if (markup) {
    // Saving has to come before the reset, which destroys the controller; without saveFirst,
    // changes not yet saved go with it.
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

// The options are taken by value, so changes made to them while printing stay out of the caller's
// object.
bool CVORNChildCanvas::Print(bool askOptions, SVORNPrintOptions options) {
  return VORNPrintView(*this, askOptions, options);
}

bool CVORNChildCanvas::PrintPreview() { return VORNPreviewView(*this); }

// Here the options are passed by reference, so what the user chooses can reach the caller.
bool CVORNChildCanvas::AskPrintOptions(SVORNPrintOptions& options, wxString const& title,
                                       wxString const& rangeLabel) {
  return VORNAskPrintOptions(*this, options, title, rangeLabel);
}

bool CVORNChildCanvas::SavePicture() {
  VORNSaveViewPicture(*this);
  return true;
}
