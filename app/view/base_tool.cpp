// The tool-window base: registration with the view, the closing protocol, the overlay kept in
// step with the view's drawings and repaints, and the snap queries.

#include "base_tool.h"

#include "application_interface.h"
#include "child_canvas.h"
#include "parent_frame.h"
#include "quillon_app.h"
#include "transformation.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVORNBaseTool, wxDialog);

// Each row calls the virtual slot, so a derived override runs.
wxBEGIN_EVENT_TABLE(CVORNBaseTool, wxDialog)
  EVT_CLOSE(CVORNBaseTool::OnCloseWindow)
  EVT_BUTTON(1201, CVORNBaseTool::OnCloseButton)
  EVT_BUTTON(1202, CVORNBaseTool::OnClearButton)
  EVT_MENU(1990, CVORNBaseTool::OnViewDrawn)
  EVT_MENU(1991, CVORNBaseTool::OnViewRepainted)
wxEND_EVENT_TABLE()

CVORNBaseTool::CVORNBaseTool()
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  InitOverlay();
}

CVORNBaseTool::CVORNBaseTool(CVORNChildCanvas* canvas_, CVORNBaseApplicationInterface* document_,
                             int dimension_, wxWindowID id, wxString const& title,
                             wxPoint const& pos, wxSize const& size, long style,
                             wxString const& name)
    : wxDialog(GetMainFrame(), id, title, pos, size, style, name),
      canvas(canvas_),
      document(document_),
      dimension(dimension_) {
  InitOverlay();
}

CVORNBaseTool::~CVORNBaseTool() {}

void CVORNBaseTool::DetachCanvas() { canvas = nullptr; }

bool CVORNBaseTool::RequestClose() {
  Close();
  return true;
}

void CVORNBaseTool::RaiseTool() { Raise(); }

bool CVORNBaseTool::ShowTool() { return Show(true); }

void CVORNBaseTool::OnCloseWindow(wxCloseEvent&) { Close(); }

void CVORNBaseTool::OnCloseButton(wxCommandEvent&) { Close(); }

void CVORNBaseTool::OnClearButton(wxCommandEvent&) { Clear(); }

void CVORNBaseTool::Clear() {}

void CVORNBaseTool::OnViewDrawn(wxCommandEvent&) { UpdateOverlay(true); }

void CVORNBaseTool::OnViewRepainted(wxCommandEvent&) { UpdateOverlay(false); }

bool CVORNBaseTool::OnPointDown(double, double, double) { return false; }
bool CVORNBaseTool::OnPointUp(double, double, double) { return false; }
bool CVORNBaseTool::OnPointDrag(double, double, double) { return false; }

bool CVORNBaseTool::UpdateOverlay(bool) { return canvas != nullptr; }

bool CVORNBaseTool::SnapToVertex(double&, double&, double, double) { return false; }

bool CVORNBaseTool::SnapToEntity(SVORN2DBaseEntity*&, SVORN2DBaseTransformation&, double, double,
                                 unsigned long) {
  return false;
}

bool CVORNBaseTool::IsSnapToVertex() { return false; }
void CVORNBaseTool::SetInputMode(int, bool) {}
int CVORNBaseTool::GetInputMode() { return 0; }

void CVORNBaseTool::Close() {
  closing = true;
  StoreSettings();
  Destroy();
}

void CVORNBaseTool::DrawVertexMarkers() {}

bool CVORNBaseTool::StoreSettings() { return true; }

void CVORNBaseTool::CaptureView() {}
void CVORNBaseTool::RestoreOverlay() {}
void CVORNBaseTool::RememberMarkerState() { markersShown = markersWanted; }

void CVORNBaseTool::InitOverlay() {
  closing = false;
  CaptureView();
  markersWanted = false;
  RememberMarkerState();
}

double CVORNBaseTool::SnapSizeWorld() { return 0.0; }

bool CVORNBaseTool::GatherSearchSet(double&, double*, std::vector<SVORN2DBaseEntity*>&) {
  return false;
}
