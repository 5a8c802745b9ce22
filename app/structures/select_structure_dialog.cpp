/*
 * Asks which TOP structure of a newly opened GDSII file to show, and lets the user choose which
 * entry starts out selected. AskForTopStructure builds the chooser before deciding whether to show
 * it, because the number of TOP structures comes from the chooser's own filled list. Its
 * constructor fills the list and preselects an entry; OK then has the structures control apply the
 * selection. The two dialogs share the preselection through the program services, so the chooser
 * reads it again once the options dialog has closed.
 */
#include "select_structure_dialog.h"

#include "dialog_buttons.h"
#include <wx/radiobox.h>

#include "program_services.h"
#include "structure_lists.h"
#include "structure_view_calls.h"
#include "structures_control.h"

namespace {

constexpr int kOptionsId = 2520;
constexpr int kGdsiiBinary = 1;

// The main frame's preselection setting, 0 without a main frame or outside 0 to 2.
int CurrentPreselection() {
  // Every reader of the setting goes through here, so a missing service or a stored value such as
  // 7 becomes 0 before it serves as a radio button index.
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? ValidPreselection(services->GetSelectStructuresPreselection()) : 0;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CVORNSelectStructureDialog, wxDialog)
  EVT_BUTTON(kOptionsId, CVORNSelectStructureDialog::OnOptions)
wxEND_EVENT_TABLE()

CVORNSelectStructureDialog::CVORNSelectStructureDialog(wxWindow* parent, CVORNChildCanvas* canvas,
                                                       CVORNBaseApplicationInterface* document)
    : wxDialog(parent, wxID_ANY, "Select Structure") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY,
                            "The file has several TOP structures.\nPlease select the structure "
                            "you want to see\nor view all TOP structures by selecting <Whole "
                            "File>."),
           0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  row->Add(new wxButton(this, kOptionsId, "Options"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(row, 0, wxALL, 5);
  structuresControl = new CVORNStructuresControl(this, canvas, document, VORN_STRUCTURES_ENABLED);
  sizer->Add(structuresControl, 0, wxALL | wxEXPAND, 5);
  sizer->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK")), 0,
             wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

  // The order matters: Fill takes the TOP-only state set just before it, and Preselect counts the
  // entries that Fill has listed.
  structuresControl->SetTopOnly(true);
  structuresControl->Fill(structuresControl->IsTopOnly());
  Preselect();
  SetSizerAndFit(sizer);
  Centre(wxBOTH);
}

CVORNSelectStructureDialog::~CVORNSelectStructureDialog() = default;

int CVORNSelectStructureDialog::GetNumTopStructures() const {
  return structuresControl != nullptr ? structuresControl->CountStructures(true) : -1;
}

int CVORNSelectStructureDialog::Run() {
  // The selection is looked at only after OK. A null structure, as with the whole-file entry,
  // skips Apply, and the view goes on drawing what it drew before.
  if (ShowModal() == wxID_OK && structuresControl != nullptr &&
      structuresControl->GetSelectedStructure() != nullptr) {
    structuresControl->Apply();
  }
  return 1;
}

int CVORNSelectStructureDialog::Preselect() {
  if (structuresControl == nullptr) return 0;
  const int position = PreselectionPosition(CurrentPreselection(),
                                            structuresControl->CountStructures(true));
  // A negative position means there is no entry to select, so the selection stays as it was; the
  // result is still 1.
  if (position >= 0) structuresControl->SelectStructure(position);
  return 1;
}

void CVORNSelectStructureDialog::OnOptions(wxCommandEvent&) {
  CVORNSelectStructureOptionsDialog options(this);
  options.Run();
  // After OK this stores the same choice that Run has just stored; after the close box it stores
  // nothing.
  options.GetPreselection();
  // The entry the (possibly new) setting names replaces the user's selection either way.
  Preselect();
}

// --- "Preselection"

wxBEGIN_EVENT_TABLE(CVORNSelectStructureOptionsDialog, wxDialog)
wxEND_EVENT_TABLE()

CVORNSelectStructureOptionsDialog::CVORNSelectStructureOptionsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Preselection") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "You can choose what will be preselected."), 0,
             wxALL, 5);
  // The index of each label is the value stored as the setting, so the order must stay 0 whole
  // file, 1 first, 2 last.
  const wxString choices[] = {"<Whole File>", "First TOP structure", "Last TOP structure"};
  // The label count is also the number of columns, which puts all three buttons in one row.
  radioBox = new wxRadioBox(this, wxID_ANY, "Preselection", wxDefaultPosition, wxDefaultSize,
                            WXSIZEOF(choices), choices, WXSIZEOF(choices), wxRA_SPECIFY_COLS);
  sizer->Add(radioBox, 0, wxALL | wxEXPAND, 5);
  sizer->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK")), 0,
             wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  // Kept apart from the radio box so that the starting value is still known after the user has
  // clicked another button.
  initialPreselection = CurrentPreselection();
  radioBox->SetSelection(initialPreselection);
  SetSizerAndFit(sizer);
  Centre(wxBOTH);
}

CVORNSelectStructureOptionsDialog::~CVORNSelectStructureOptionsDialog() = default;

int CVORNSelectStructureOptionsDialog::Run() {
  if (ShowModal() != wxID_OK) return 1;
  accepted = true;
  if (radioBox == nullptr) return 0;
  if (CVORNProgramServices* services = GetProgramServices())
    services->SetSelectStructuresPreselection(radioBox->GetSelection());
  return 1;
}

int CVORNSelectStructureOptionsDialog::GetPreselection() {
  // Without OK the radio box may hold a choice the user dropped: starting at 0, clicking the last
  // button and closing the box answers 0, not 2.
  if (!accepted || radioBox == nullptr) return radioBox != nullptr ? initialPreselection : 0;
  const int choice = radioBox->GetSelection();
  if (CVORNProgramServices* services = GetProgramServices())
    services->SetSelectStructuresPreselection(choice);
  return choice;
}

// --- the question after opening a file

void AskForTopStructure(CVORNChildCanvas* canvas, int fileType) {
  // The canvas is checked before the view calls below receive it.
  if (fileType != kGdsiiBinary || canvas == nullptr) return;
  CVORNStructureViewCalls& view = StructureViewCalls();
  CVORNSelectStructureDialog chooser(view.GetWindow(canvas), canvas,
                                     view.GetApplicationInterface(canvas));
  // With one TOP structure, none, or the -1 of a missing control, the chooser is destroyed without
  // ever being shown.
  if (chooser.GetNumTopStructures() > 1) chooser.Run();
}
