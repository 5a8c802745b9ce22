// The user coordinate system's definition window over the headless system of
// user_coord_system.h.

#include "coordinate_system_dialog.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "application_interface.h"
#include "base_tool.h"
#include "child_canvas.h"
#include "dialog_buttons.h"
#include "enter_coords_dialog.h"
#include "field_size.h"
#include "format_text.h"
#include "number_entry.h"
#include "program_services.h"
#include "prompter.h"

namespace {

// These ids tie the controls made in BuildWindow to the event table, so each must stay distinct.
// OK and Cancel have ids of their own instead of wxID_OK and wxID_CANCEL, so the stock wxDialog
// handlers for those two do not run and OnOK and OnCancel alone decide what happens.
enum {
  kCentreChoiceId = 1281,
  kAxisChoiceId = 1282,
  kEnterCentreId = 1283,
  kAngleUnitId = 1285,
  kClearId = 1287,
  kOkId = 1288,
  kCancelId = 1289,
  kAngleTextId = 1290,
};

}  // namespace

// Creation by class name goes through the default constructor, which builds no controls and leaves
// tool, canvas and document null. That is why the methods below test these pointers before use.
wxIMPLEMENT_DYNAMIC_CLASS(CVORNCoordinateSystemDefinitionDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CVORNCoordinateSystemDefinitionDialog, wxDialog)
  EVT_CLOSE(CVORNCoordinateSystemDefinitionDialog::OnCloseWindow)
  EVT_RADIOBOX(kCentreChoiceId, CVORNCoordinateSystemDefinitionDialog::OnCentreChoice)
  EVT_BUTTON(kEnterCentreId, CVORNCoordinateSystemDefinitionDialog::OnEnterCentre)
  EVT_RADIOBOX(kAxisChoiceId, CVORNCoordinateSystemDefinitionDialog::OnAxisChoice)
  EVT_RADIOBOX(kAngleUnitId, CVORNCoordinateSystemDefinitionDialog::OnAngleUnit)
  EVT_TEXT(kAngleTextId, CVORNCoordinateSystemDefinitionDialog::OnAngleText)
  EVT_BUTTON(kClearId, CVORNCoordinateSystemDefinitionDialog::OnClearButton)
  EVT_BUTTON(kOkId, CVORNCoordinateSystemDefinitionDialog::OnOK)
  EVT_BUTTON(kCancelId, CVORNCoordinateSystemDefinitionDialog::OnCancel)
wxEND_EVENT_TABLE()

CVORNCoordinateSystemDefinitionDialog::CVORNCoordinateSystemDefinitionDialog()
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog") {
  // Without this link the system could not call back to show its centre and angle. Both
  // constructors set it.
  system.display = this;
}

CVORNCoordinateSystemDefinitionDialog::CVORNCoordinateSystemDefinitionDialog(
    CVORNBaseTool* tool_, CVORNChildCanvas* canvas_, CVORNBaseApplicationInterface* document_)
    : wxDialog(tool_, wxID_ANY, "Define the coordinate system", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      tool(tool_),
      canvas(canvas_),
      document(document_) {
  system.display = this;
  // The tool's snap setting is read on each call, so switching vertex snapping on or off takes
  // effect at the next pointer event. With no tool or with snapping off the result is false and
  // SnapToVertex is not called.
  system.snap = [this](double& x, double& y, double px, double py) {
    return tool != nullptr && tool->IsSnapToVertex() && tool->SnapToVertex(x, y, px, py);
  };
  // The order matters: before BuildWindow the radio boxes are null and both choices would read as
  // not snapped. Afterwards their first item, "Snap", is selected, and SyncChoices passes that
  // state to the system.
  BuildWindow();
  SyncChoices();
  ShowCentreText();
}

// The controls start in the state that fits "Snap" in both groups: the entry button is disabled
// and the angle field is read-only. OnCentreChoice and OnAxisChoice change this later, so a
// different initial selection would need matching changes here.
void CVORNCoordinateSystemDefinitionDialog::BuildWindow() {
  auto* top = new wxBoxSizer(wxVERTICAL);

  auto* centreBox = new wxStaticBoxSizer(wxVERTICAL, this, "Center");
  // IsCentreSnapped and OnCentreChoice go by position: item 0 is "Snap" and item 1 is manual
  // entry. The axis choices below follow the same order.
  const wxString centreChoices[] = {"Snap", "Enter manually"};
  centreChoice = new wxRadioBox(centreBox->GetStaticBox(), kCentreChoiceId, "Define the center",
                                wxDefaultPosition, wxDefaultSize, 2, centreChoices, 2,
                                wxRA_SPECIFY_ROWS);
  enterCentreButton =
      new wxButton(centreBox->GetStaticBox(), kEnterCentreId, "Enter Center Manually");
  enterCentreButton->Disable();
  // Read-only in both modes: the centre is typed in the separate entry dialog and only displayed
  // here.
  centreText = new wxTextCtrl(centreBox->GetStaticBox(), wxID_ANY, wxString(), wxDefaultPosition,
                              wxDefaultSize, wxTE_READONLY);
  VORNSizeMeasureField(centreText, 200);
  for (wxWindow* w : {static_cast<wxWindow*>(centreChoice), static_cast<wxWindow*>(enterCentreButton),
                      static_cast<wxWindow*>(centreText)})
    centreBox->Add(w, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(centreBox, 0, wxALIGN_CENTER | wxALL, 5);

  auto* axisBox = new wxStaticBoxSizer(wxVERTICAL, this, "X Axis");
  const wxString axisChoices[] = {"Snap", "Enter the rotation angle manually below"};
  axisChoice = new wxRadioBox(axisBox->GetStaticBox(), kAxisChoiceId, "Define the x axis",
                              wxDefaultPosition, wxDefaultSize, 2, axisChoices, 2,
                              wxRA_SPECIFY_ROWS);
  // The index of the selected item is passed straight to the angle factor functions, so the order
  // of these names must agree with the unit numbering used there.
  const wxString unitChoices[] = {"Degrees", "Radians", "Grads"};
  angleUnitChoice = new wxRadioBox(axisBox->GetStaticBox(), kAngleUnitId, "Angle unit",
                                   wxDefaultPosition, wxDefaultSize, 3, unitChoices, 1,
                                   wxRA_SPECIFY_ROWS);
  angleText = new wxTextCtrl(axisBox->GetStaticBox(), kAngleTextId, wxString(), wxDefaultPosition,
                             wxDefaultSize, wxTE_READONLY | wxTE_PROCESS_ENTER);
  VORNSizeMeasureField(angleText, 200);
  for (wxWindow* w : {static_cast<wxWindow*>(axisChoice), static_cast<wxWindow*>(angleUnitChoice),
                      static_cast<wxWindow*>(angleText)})
    axisBox->Add(w, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(axisBox, 0, wxALIGN_CENTER | wxALL, 5);

  top->Add(new wxButton(this, kClearId, "Clear"), 0, wxALIGN_CENTER | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, kOkId, "OK");
  buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, kCancelId, "Cancel"), 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  // Enter is OK, Escape is Cancel. The view keeps the focus while the user picks.
  VORNMakeDefaultButton(ok, false);
  // Needed because the Cancel button does not carry wxID_CANCEL, the id that wxDialog looks for by
  // default when Escape is pressed.
  SetEscapeId(kCancelId);

  SetSizer(top);
  top->Fit(this);
  top->SetSizeHints(this);
  CentreOnParent(wxBOTH);
}

// The system cannot see the radio boxes, it only reads these two flags. Every pointer event and
// clearing operation therefore refreshes them first, so that it acts on the choices as they are
// now.
void CVORNCoordinateSystemDefinitionDialog::SyncChoices() {
  system.centreSnapped = IsCentreSnapped();
  system.axisSnapped = IsAxisSnapped();
}

// A missing radio box counts as not snapped, which covers a dialog made by the default constructor
// and the time before BuildWindow has run.
bool CVORNCoordinateSystemDefinitionDialog::IsCentreSnapped() const {
  return centreChoice != nullptr && centreChoice->GetSelection() == 0;
}

bool CVORNCoordinateSystemDefinitionDialog::IsAxisSnapped() const {
  return axisChoice != nullptr && axisChoice->GetSelection() == 0;
}

// The document's format is used only while the program services exist; otherwise the null document
// selects the plain number format.
wxString CVORNCoordinateSystemDefinitionDialog::ValueText(double value) const {
  return FormatCoordinate(value, GetProgramServices() != nullptr ? document : nullptr);
}

// ---- the virtual operations

void CVORNCoordinateSystemDefinitionDialog::OnCloseWindow(wxCloseEvent&) { Finish(); }

void CVORNCoordinateSystemDefinitionDialog::Cancel() { Finish(); }

// Clearing defined first means the previous system stops applying while a new one is picked, and
// stays off unless OnOK sets the flag again. The old centre and angle are kept and shown as a
// starting point. Input mode 1 set here is ended by Finish with mode 0.
bool CVORNCoordinateSystemDefinitionDialog::StartDefinition() {
  system.defined = false;
  if (tool != nullptr) tool->SetInputMode(1, false);
  ShowCentreText();
  ShowAngle(true);
  Show(true);
  return true;
}

bool CVORNCoordinateSystemDefinitionDialog::OnPointDown(double x, double y, double z) {
  SyncChoices();
  return system.OnPointDown(x, y, z);
}

bool CVORNCoordinateSystemDefinitionDialog::OnPointUp(double x, double y, double z) {
  SyncChoices();
  return system.OnPointUp(x, y, z);
}

bool CVORNCoordinateSystemDefinitionDialog::OnPointDrag(double x, double y, double z) {
  SyncChoices();
  return system.OnPointDrag(x, y, z);
}

bool CVORNCoordinateSystemDefinitionDialog::DrawAxes() {
  if (canvas == nullptr) return false;
  // A centre that is not yet valid means there is nothing to draw, which is no failure. Only a
  // missing canvas gives false.
  if (!system.centreValid) return true;
  int32_t width = 0, height = 0;
  canvas->GetCanvasSize(width, height);
  // The world length of one pixel at the present canvas size. The figure is worked out from it
  // anew on each call, so nothing has to be updated when the zoom changes.
  const double w = canvas->GetWorldPerPixel(width, height, true);
  const SVORNUserAxesFigure figure = system.AxesFigure(w);
  const wxColour blue(0, 0, 255);
  const wxPen pen(blue, 0, wxPENSTYLE_SOLID);
  for (double const* line : figure.lines)
    canvas->DrawWorldLine(line[0], line[1], line[2], line[3], pen, wxCOPY);
  canvas->DrawWorldText(figure.xEnd[0], figure.xEnd[1], "x", blue, wxCOPY);
  canvas->DrawWorldText(figure.yEnd[0], figure.yEnd[1], "y", blue, wxCOPY);
  return true;
}

bool CVORNCoordinateSystemDefinitionDialog::LoadFromSettings() {
  CVORNProgramServices* services = GetProgramServices();
  // With no services there is nothing to load: the system keeps its values and the call still
  // counts as successful.
  if (services == nullptr) return true;
  return system.LoadFromSettings(&services->GetLiveSettings().measureToolUserCoordSystem,
                                 document);
}

bool CVORNCoordinateSystemDefinitionDialog::StoreToSettings() {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr || document == nullptr) return true;
  // The system writes into a copy, so a failed store leaves the live settings as they were.
  // Starting from the live record also keeps the value of any field that the system does not
  // write.
  SVORNUserCoordSystem record = services->GetLiveSettings().measureToolUserCoordSystem;
  if (!system.StoreToSettings(&record, document)) return false;
  services->SetMeasureToolUserCoordSystem(record);
  return true;
}

void CVORNCoordinateSystemDefinitionDialog::ClearAll() {
  SyncChoices();
  system.ClearAll();
}

void CVORNCoordinateSystemDefinitionDialog::ClearCentre() {
  SyncChoices();
  system.ClearCentre();
}

void CVORNCoordinateSystemDefinitionDialog::ClearAxis() {
  SyncChoices();
  system.ClearAxis();
}

// The common end of OK, Cancel and the close box. The window is hidden and not destroyed, so the
// system and its texts survive for the next StartDefinition. This does not touch the defined flag,
// so OnOK has to set it before coming here.
void CVORNCoordinateSystemDefinitionDialog::Finish() {
  Show(false);
  if (tool != nullptr) tool->SetInputMode(0, true);
}

// ---- texts

bool CVORNCoordinateSystemDefinitionDialog::ShowCentreText() {
  // An invalid centre leaves the field's present text alone; emptying it is the job of
  // EmptyCentre.
  if (system.centreValid && centreText != nullptr)
    centreText->ChangeValue("(" + ValueText(system.centreX) + ", " + ValueText(system.centreY) +
                            ")");
  return true;
}

bool CVORNCoordinateSystemDefinitionDialog::ShowAngle(bool setText) {
  if (angleText == nullptr || angleUnitChoice == nullptr) return false;
  // The system keeps its angle in radians and only the text depends on the unit: a quarter turn,
  // about 1.5708, is shown as 90 in degrees and as 100 in grads.
  const double shown =
      system.angle * VORNRadiansToAngleUnitFactor(angleUnitChoice->GetSelection());
  // The program's own text raises no text event: the angle is not re-read from its rounding.
  if (setText) angleText->ChangeValue(FormatCoordinate(shown, nullptr));
  return true;
}

void CVORNCoordinateSystemDefinitionDialog::EmptyCentre() {
  if (centreText != nullptr) centreText->ChangeValue(wxString());
}

void CVORNCoordinateSystemDefinitionDialog::RepaintView() {
  if (canvas != nullptr) canvas->Redraw(false);
}

// ---- events

void CVORNCoordinateSystemDefinitionDialog::OnCentreChoice(wxCommandEvent&) {
  if (centreChoice == nullptr || enterCentreButton == nullptr) return;
  SyncChoices();
  const bool manual = centreChoice->GetSelection() == 1;
  enterCentreButton->Enable(manual);
  // Choosing manual entry makes the centre valid at the coordinates it already holds, before
  // anything is typed. Going back to "Snap" makes it invalid until a centre is set again.
  system.centreValid = manual;
  ShowCentreText();
}

void CVORNCoordinateSystemDefinitionDialog::OnAxisChoice(wxCommandEvent&) {
  if (axisChoice == nullptr || angleText == nullptr) return;
  SyncChoices();
  const bool manual = axisChoice->GetSelection() == 1;
  angleText->SetEditable(manual);
  // OnAngleText ignores edits until this flag is set.
  if (manual) system.angleFixed = true;
}

// Only the displayed number changes, the angle itself stays: 180 in degrees becomes 3.141593 in
// radians.
void CVORNCoordinateSystemDefinitionDialog::OnAngleUnit(wxCommandEvent&) { ShowAngle(true); }

// Runs on every edit by the user, so the axes follow the typing without a confirming step. Text
// that is not a number brings up the message and leaves the last good angle in force.
void CVORNCoordinateSystemDefinitionDialog::OnAngleText(wxCommandEvent&) {
  if (angleText == nullptr || angleUnitChoice == nullptr || !system.angleFixed) return;
  double value = 0.0;
  if (!VORNReadEntryNumber(angleText->GetValue(), value)) {
    VORNMessageBox("Please enter a valid number for the angle.", "Invalid parameter",
                   wxOK | wxICON_EXCLAMATION, nullptr);
    return;
  }
  // The reverse of the conversion in ShowAngle: 90 with degrees selected is stored as about
  // 1.5708.
  system.angle = value * VORNAngleUnitToRadiansFactor(angleUnitChoice->GetSelection());
  RepaintView();
}

void CVORNCoordinateSystemDefinitionDialog::OnEnterCentre(wxCommandEvent&) {
  const wxString labels[] = {"X", "Y"};
  CVORNEnterCoordsVectorDialog entry(this, wxDefaultPosition, 2, labels, "Enter Coords", 2);
  if (system.centreValid) {
    entry.SetFieldText(0, ValueText(system.centreX));
    entry.SetFieldText(1, ValueText(system.centreY));
  }
  // An invalid field shows the same dialog again with the typed texts still in it. Success, a
  // failed read and Cancel all leave the loop.
  while (entry.ShowModal() == wxID_OK) {
    const int invalid = entry.FindInvalidField();
    if (invalid == 0 || invalid == 1) {
      VORNMessageBox(wxString::Format("Please enter a correct coordinate value for %s.",
                                      labels[invalid]),
                     "Invalid parameter", wxOK | wxICON_EXCLAMATION, nullptr);
      continue;
    }
    double factor = 1.0;
    if (document != nullptr) {
      // Typed values are in the user's unit, so they are read with the reciprocal of the
      // document's unit: a unit of 4 gives the factor 0.25. A unit of 0 gives the factor 0 instead
      // of a division by zero.
      const double unit = document->GetUnit(VORNUnitUser);
      factor = unit != 0.0 ? 1.0 / unit : 0.0;
    }
    // Read into a local pair first, so the old centre stays whole when the read fails.
    double values[2] = {0.0, 0.0};
    if (entry.GetDoubles(2, values, factor)) {
      system.centreX = values[0];
      system.centreY = values[1];
      system.centreValid = true;
      ShowCentreText();
      RepaintView();
    } else {
      VORNMessageBox("Could not read coordinates. Manual entry failed.", "Unknown Error",
                     wxOK | wxICON_ERROR, nullptr);
    }
    break;
  }
}

void CVORNCoordinateSystemDefinitionDialog::OnClearButton(wxCommandEvent&) { ClearAll(); }

void CVORNCoordinateSystemDefinitionDialog::OnOK(wxCommandEvent&) {
  // OK without a valid centre still closes the window, but the system stays undefined, just as
  // after Cancel.
  if (system.centreValid) system.defined = true;
  Finish();
}

void CVORNCoordinateSystemDefinitionDialog::OnCancel(wxCommandEvent&) { Finish(); }
