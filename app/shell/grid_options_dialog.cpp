/*
 * Lets the user edit the two cell sizes of a copied grid. The constructor copies the given grid,
 * multiplies its sizes by the unit factor for display and lays out the fields and buttons; OnOK
 * divides the entered numbers by the same factor. The caller's grid is never written, so the
 * result has to be taken from the dialog's grid member once the modal loop has ended with wxID_OK.
 */
#include "grid_options_dialog.h"

#include "dialog_buttons.h"
#include "application_interface.h"
#include "grid_spacing.h"
#include "prompter.h"

namespace {

// An id of its own rather than wxID_OK, so that a click runs OnOK's checks first. The wxID_OK
// event queued there does not match the table entry for this id, so OnOK is not entered twice.
constexpr int kOkId = 1138;
// Wide enough for a spacing of several digits before the six decimals.
constexpr int kFieldWidth = 150;

}  // namespace

wxBEGIN_EVENT_TABLE(CVORNGridOptionsDialog, wxDialog)
  EVT_BUTTON(kOkId, CVORNGridOptionsDialog::OnOK)
wxEND_EVENT_TABLE()

CVORNGridOptionsDialog::CVORNGridOptionsDialog(SVORN2DBaseGrid const* given, wxWindow* parent,
                                               CVORNBaseApplicationInterface* document)
    : wxDialog(parent, wxID_ANY, "Grid parameters", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      parentWindow(parent),
      document(document) {
  if (given != nullptr) {
    grid.CopyStaticData(*given);
    grid.CopyDynamicData(*given);
  }
  const double factor = GetUnitFactor();

  auto* box = new wxStaticBox(this, wxID_ANY, "Grid size");
  xSizeText = new wxTextCtrl(this, wxID_ANY, FormatGridSpacing(grid.gridSizeX, factor),
                             wxDefaultPosition, wxSize(kFieldWidth, -1));
  ySizeText = new wxTextCtrl(this, wxID_ANY, FormatGridSpacing(grid.gridSizeY, factor),
                             wxDefaultPosition, wxSize(kFieldWidth, -1));
  auto* sizes = new wxStaticBoxSizer(box, wxHORIZONTAL);
  sizes->Add(xSizeText, 0, wxALIGN_CENTER | wxALL, 5);
  sizes->Add(ySizeText, 0, wxALIGN_CENTER | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(VORNMakeDefaultButton(new wxButton(this, kOkId, "OK"), false), 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTER | wxALL, 5);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(sizes, 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  SetAutoLayout(true);
  SetSizer(top);
  top->Fit(this);
  top->SetSizeHints(this);
  CentreOnScreen(wxBOTH);
}

CVORNGridOptionsDialog::~CVORNGridOptionsDialog() = default;

// Without a document the unit counts as 0.0, which gives factor 1, so plain coordinate steps are
// shown. With factor 0.001 a size of 50 shows as 0.050000, and an entered 0.1 is stored as 100.
double CVORNGridOptionsDialog::GetUnitFactor() const {
  return GetGridUnitFactor(document != nullptr ? document->GetUnit(VORNUnitUser) : 0.0);
}

void CVORNGridOptionsDialog::OnOK(wxCommandEvent&) {
  const double factor = GetUnitFactor();
  double x = 0.0, y = 0.0;
  // The x field first: when it is wrong the y field is not looked at, and one message shows.
  if (!ReadGridSpacing(xSizeText->GetValue(), factor, x) ||
      !ReadGridSpacing(ySizeText->GetValue(), factor, y)) {
    VORNMessageBox("Please enter the positive number.", "Wrong number.", wxOK | wxICON_EXCLAMATION,
                   nullptr);
    return;
  }
  grid.gridSizeX = x;
  grid.gridSizeY = y;
  // Queued, not sent: the toolkit's own OK handling ends the modal loop once this returns.
  wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, wxID_OK));
}
