// The distance tool's window over the headless picking of distance_pick.h.

#include "measure_distance_dialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "child_canvas.h"
#include "coordinate_system_dialog.h"
#include "dialog_buttons.h"
#include "field_size.h"
#include "program_services.h"

namespace {

// These ids tie the controls made in BuildWindow to the event table below. The Clear and Close
// buttons carry the bare numbers 1202 and 1201 and have no entry in this class's table.
enum {
  kSnapChoiceId = 1211,
  kDefineId = 1212,
  kDisableId = 1213,
};

}  // namespace

// The class information made here is what wxCLASSINFO hands to the tool factory at the end of the
// file. Creation by name needs the constructor without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(CVORNMeasureDistanceDialogBas, CVORNBaseTool);

wxBEGIN_EVENT_TABLE(CVORNMeasureDistanceDialogBas, CVORNBaseTool)
  EVT_RADIOBOX(kSnapChoiceId, CVORNMeasureDistanceDialogBas::OnSnapChoice)
  EVT_BUTTON(kDefineId, CVORNMeasureDistanceDialogBas::OnDefineCoordinateSystem)
  EVT_BUTTON(kDisableId, CVORNMeasureDistanceDialogBas::OnDisableCoordinateSystem)
wxEND_EVENT_TABLE()

CVORNMeasureDistanceDialogBas::CVORNMeasureDistanceDialogBas() { Connect(); }

CVORNMeasureDistanceDialogBas::CVORNMeasureDistanceDialogBas(
    CVORNChildCanvas* canvas_, CVORNBaseApplicationInterface* document_, int dimension_)
    : CVORNBaseTool(canvas_, document_, dimension_, wxID_ANY, "Distance (basic)", wxPoint(0, 0),
                    wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialogBox") {
  // Connect copies dimension and document, so it must come after the base constructor has set
  // them.
  Connect();
  BuildWindow();
  if (CVORNProgramServices* services = GetProgramServices()) {
    // The stored value serves directly as the index of the radio box, 0 for any point and 1 for
    // vertices. Another value leaves the box's initial selection alone.
    const int snap = services->GetLiveSettings().measureToolSnapToVertex;
    if (snap == 0 || snap == 1) snapChoice->SetSelection(snap);
  }
  definition = new CVORNCoordinateSystemDefinitionDialog(this, canvas, document);
  // pick keeps a bare pointer into the definition dialog, which is why the destructor clears it
  // before it destroys that dialog.
  pick.system = &definition->GetSystem();
  // The dialog must exist by now: with a null definition this call answers true and loads nothing.
  // The test for a defined system below relies on what was loaded.
  LoadUserCoordinateSystem();
  if (definition->IsDefined()) disableButton->Enable();
  if (canvas != nullptr) canvas->Redraw(false);
}

CVORNMeasureDistanceDialogBas::~CVORNMeasureDistanceDialogBas() {
  // The dialog is a child of this window: destroyed with it at the latest, and dropped from
  // the toolkit's pending list then.
  pick.system = nullptr;
  if (definition != nullptr) definition->Destroy();
}

void CVORNMeasureDistanceDialogBas::Connect() {
  pick.dimension = dimension;
  pick.document = document;
  pick.texts = this;
  // The function reads the radio box at each call, so a changed choice applies to the next point
  // without connecting again. With "Any point" it returns false before x and y are touched.
  pick.snap = [this](double& x, double& y, double px, double py) {
    return IsSnapToVertex() && SnapToVertex(x, y, px, py);
  };
}

void CVORNMeasureDistanceDialogBas::BuildWindow() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // Room for two or three coordinates of ten digits with three decimals.
  const wxString sample = dimension == 2 ? "(-0000000.000, -0000000.000)"
                                         : "(-0000000.000, -0000000.000, -0000000.000)";
  // Makes one read-only, centred field and returns it, so that the caller can keep the pointer for
  // later text changes. The parent is passed separately because the fields belong to the static
  // box, not to the dialog.
  auto addText = [&](wxSizer* sizer, wxWindow* parent) {
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_READONLY);
    VORNSizeMeasureField(field, 200, sample);
    sizer->Add(field, 0, wxALIGN_CENTER | wxALL, 5);
    return field;
  };

  const wxString snapChoices[] = {"Any point", "Vertex only"};
  // The 2 is the number of choices and the 1 the number of rows, so both stand side by side. Their
  // order matters: IsSnapToVertex and the stored setting take index 1 as "Vertex only".
  snapChoice = new wxRadioBox(this, kSnapChoiceId, "Snapping", wxDefaultPosition, wxDefaultSize, 2,
                              snapChoices, 1, wxRA_SPECIFY_ROWS);
  top->Add(snapChoice, 0, wxALIGN_CENTER | wxALL, 5);

  auto* systemBox = new wxStaticBoxSizer(wxVERTICAL, this, "User coordinate system");
  systemBox->Add(new wxButton(systemBox->GetStaticBox(), kDefineId,
                              "Define the user coorinate system"),
                 0, wxALIGN_CENTER | wxALL, 5);
  disableButton = new wxButton(systemBox->GetStaticBox(), kDisableId,
                               "Disable the user coorinate system");
  disableButton->Disable();
  systemBox->Add(disableButton, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(systemBox, 0, wxALIGN_CENTER | wxALL, 5);

  auto* pointsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Points");
  // The loop variable is a reference to the pointer, so the assignment fills pointTexts itself.
  // With a plain copy the members would stay null and the points would never be shown.
  for (wxTextCtrl*& field : pointTexts) field = addText(pointsBox, pointsBox->GetStaticBox());
  top->Add(pointsBox, 0, wxALIGN_CENTER | wxALL, 5);

  auto* resultsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Results");
  wxWindow* resultsParent = resultsBox->GetStaticBox();
  const char* labels[4] = {"dX", "dY", "dZ", "Distance"};
  for (int i = 0; i < 4; ++i) {
    // In two dimensions slot 2 stays null instead of the later slot moving up, so Distance is at
    // index 3 in both layouts. Code that uses resultTexts must therefore test for null.
    if (i == 2 && dimension == 2) continue;
    resultsBox->Add(new wxStaticText(resultsParent, wxID_ANY, labels[i]), 0, wxALL, 5);
    resultTexts[i] = addText(resultsBox, resultsParent);
  }
  top->Add(resultsBox, 0, wxALIGN_CENTER | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, 1202, "Clear"), 0, wxALIGN_CENTER | wxALL, 5);
  auto* close = new wxButton(this, 1201, "Close");
  buttons->Add(close, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  // Enter and Escape close the tool; the view takes the focus when the tool opens.
  VORNMakeDefaultButton(close, false);
  // Escape looks for wxID_CANCEL by default. The Close button has another id, so it has to be
  // named.
  SetEscapeId(1201);

  SetSizer(top);
  top->Fit(this);
  // Makes the fitted size the window's minimum too, so this has to follow the adding of the last
  // control.
  top->SetSizeHints(this);
}

// ---- the texts

void CVORNMeasureDistanceDialogBas::SetPointText(bool first, wxString const& text) {
  // ChangeValue sends no text event, which SetValue would. The field is null in an object made by
  // the constructor without arguments.
  if (wxTextCtrl* field = pointTexts[first ? 0 : 1]) field->ChangeValue(text);
}

// The enumerator is used as the array index, so its values must keep the order dX, dY, dZ,
// Distance. A text for a field that was not created is dropped.
void CVORNMeasureDistanceDialogBas::SetResultText(eResult which, wxString const& text) {
  if (wxTextCtrl* field = resultTexts[which]) field->ChangeValue(text);
}

void CVORNMeasureDistanceDialogBas::EmptyTexts() {
  for (wxTextCtrl* field : pointTexts)
    if (field != nullptr) field->ChangeValue(wxString());
  for (wxTextCtrl* field : resultTexts)
    if (field != nullptr) field->ChangeValue(wxString());
}

void CVORNMeasureDistanceDialogBas::RepaintView() {
  if (canvas != nullptr) canvas->Redraw(false);
}

// Results follow the two points, hence the shift by 2: index 5 reads resultTexts[3], the distance.
// An index outside 0..5 gives an empty text, as a field that was not created does.
wxString CVORNMeasureDistanceDialogBas::GetFieldText(int index) const {
  wxTextCtrl* field = nullptr;
  if (index == 0 || index == 1) field = pointTexts[index];
  if (index >= 2 && index < 6) field = resultTexts[index - 2];
  return field != nullptr ? field->GetValue() : wxString();
}

// ---- the base's operations

void CVORNMeasureDistanceDialogBas::Clear() {
  // Without a main frame the texts are "%f"; asked at every pick, as the frame may go.
  pick.withMainFrame = GetProgramServices() != nullptr;
  pick.Clear();
}

bool CVORNMeasureDistanceDialogBas::OnPointDown(double x, double y, double z) {
  pick.withMainFrame = GetProgramServices() != nullptr;
  return pick.OnPointDown(x, y, z);
}

bool CVORNMeasureDistanceDialogBas::OnPointUp(double x, double y, double z) {
  pick.withMainFrame = GetProgramServices() != nullptr;
  return pick.OnPointUp(x, y, z);
}

bool CVORNMeasureDistanceDialogBas::OnPointDrag(double x, double y, double z) {
  pick.withMainFrame = GetProgramServices() != nullptr;
  return pick.OnPointDrag(x, y, z);
}

bool CVORNMeasureDistanceDialogBas::UpdateOverlay(bool viewDrawn) {
  if (closing || canvas == nullptr) return false;
  // Taken from the radio box at each update, ahead of the base's part of the overlay, so the flag
  // follows the current choice.
  markersWanted = IsSnapToVertex();
  CVORNBaseTool::UpdateOverlay(viewDrawn);
  DrawFigure();
  // The axes are also drawn while a definition is still running, before the system counts as
  // defined, so the user sees them turn with the pointer.
  if (definition != nullptr && (pick.defining || definition->IsDefined())) definition->DrawAxes();
  return true;
}

void CVORNMeasureDistanceDialogBas::DrawFigure() {
  if (canvas == nullptr) return;
  if (pick.DrawsFirstPoint()) {
    const wxColour black(0, 0, 0);
    canvas->DrawWorldText(pick.first[0], pick.first[1], "Pt1", black, wxINVERT);
    canvas->DrawWorldMarker(pick.first[0], pick.first[1], 5, black, wxINVERT);
    // The second point is nested in the first one's branch because the line needs both ends. Only
    // x and y are used, so z has no effect on the figure.
    if (pick.DrawsSecondPoint()) {
      canvas->DrawWorldLine(pick.first[0], pick.first[1], pick.second[0], pick.second[1],
                            wxPen(black, 0, wxPENSTYLE_SOLID), wxINVERT);
      canvas->DrawWorldText(pick.second[0], pick.second[1], "Pt2", black, wxINVERT);
      canvas->DrawWorldMarker(pick.second[0], pick.second[1], 5, black, wxINVERT);
    }
  }
}

// Without controls the answer is false, which means any point.
bool CVORNMeasureDistanceDialogBas::IsSnapToVertex() {
  return snapChoice != nullptr && snapChoice->GetSelection() == 1;
}

void CVORNMeasureDistanceDialogBas::SetInputMode(int mode, bool apply) {
  // The mode is taken over even when apply is false. The button, the texts and the view then stay
  // as they are until a later call.
  pick.defining = mode == 1;
  if (!apply) return;
  if (definition != nullptr && definition->IsDefined()) {
    // Counterpart of OnDisableCoordinateSystem, which greys the button: once a system is defined
    // it can be switched off again.
    if (disableButton != nullptr) disableButton->Enable();
    pick.withMainFrame = GetProgramServices() != nullptr;
    pick.RefreshTexts();
  }
  RepaintView();
}

// Just one flag is kept, so a mode other than 1 comes back as 0.
int CVORNMeasureDistanceDialogBas::GetInputMode() { return pick.defining ? 1 : 0; }

bool CVORNMeasureDistanceDialogBas::StoreSettings() {
  if (CVORNProgramServices* services = GetProgramServices())
    services->SetMeasureToolSnapToVertex(IsSnapToVertex() ? 1 : 0);
  // The answer covers the coordinate system alone. The snap choice has been handed over by then,
  // even if this part fails.
  return definition != nullptr ? definition->StoreToSettings() : true;
}

bool CVORNMeasureDistanceDialogBas::LoadUserCoordinateSystem() {
  return definition != nullptr ? definition->LoadFromSettings() : true;
}

// ---- events

void CVORNMeasureDistanceDialogBas::OnSnapChoice(wxCommandEvent&) { RepaintView(); }

void CVORNMeasureDistanceDialogBas::OnDefineCoordinateSystem(wxCommandEvent&) {
  if (definition == nullptr) return;
  definition->StartDefinition();
  // The click left the focus on the button, while the points of the definition are picked on the
  // view.
  if (canvas != nullptr) canvas->SetFocus();
}

void CVORNMeasureDistanceDialogBas::OnDisableCoordinateSystem(wxCommandEvent&) {
  if (disableButton == nullptr || definition == nullptr) return;
  disableButton->Disable();
  // Cleared before the texts are refreshed, since they are given in the user system as long as one
  // is defined. In the other order the old coordinates would stay on show.
  definition->SetDefined(false);
  pick.withMainFrame = GetProgramServices() != nullptr;
  pick.RefreshTexts();
  RepaintView();
}

void VORNInstallDistanceToolFactory() {
  // A factory installed before (a test's) stays.
  if (VORNServiceRegistry().GetToolFactory(VORN_TOOL_DISTANCE).make) return;
  SVORNToolFactory factory;
  factory.classInfo = wxCLASSINFO(CVORNMeasureDistanceDialogBas);
  // The lambda captures nothing, so the registry can keep it after this function has returned.
  // Each call makes a new tool for the canvas and document it is given.
  factory.make = [](CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                    int dimension) -> CVORNBaseTool* {
    return new CVORNMeasureDistanceDialogBas(canvas, document, dimension);
  };
  VORNServiceRegistry().SetToolFactory(VORN_TOOL_DISTANCE, std::move(factory));
}
