/*
 * Builds the modal form for a print request's range, box, print type and sheet grid, and turns the
 * answer into a new options record. The constructor creates the controls and fills them through
 * SetControls with the offered values. ReadOptions then runs the dialog and, on OK, passes what
 * GetControls collects to VORNReadPrintOptions. The box fields are enabled only while the third
 * range entry is selected, both when the user picks a range and when code sets one.
 */
#include "print_options_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "application_interface.h"
#include "child_canvas.h"
#include "dialog_buttons.h"

namespace {
// Ties the range box to its entry in the event table; the print type box has no handler and takes
// wxID_ANY.
constexpr int kRangeBoxId = 1770;
}

wxBEGIN_EVENT_TABLE(CVORNPrintOptionsDialog, wxDialog)
  EVT_RADIOBOX(kRangeBoxId, CVORNPrintOptionsDialog::OnRangeChoice)
wxEND_EVENT_TABLE()

CVORNPrintOptionsDialog::CVORNPrintOptionsDialog(CVORNChildCanvas* parent,
                                                 CVORNBaseApplicationInterface* doc,
                                                 wxString const& title,
                                                 wxString const& rangeLabel,
                                                 SVORNPrintOptions values)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      document(doc),
      options(values) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // The order matters: the selected index is stored as rangeEntry, and index 2 is what enables the
  // box fields.
  const wxString ranges[3] = {"Whole document", "Screen only", "Inside the box below"};
  rangeBox = new wxRadioBox(this, kRangeBoxId, rangeLabel, wxDefaultPosition, wxDefaultSize, 3,
                            ranges, 1, wxRA_SPECIFY_ROWS);
  sizer->Add(rangeBox, 0, wxALIGN_CENTER | wxALL, 10);
  sizer->Add(boxFields.Create(this, parent, document), 0, wxALIGN_CENTER | wxALL, 10);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const wxString types[2] = {"Color", "Black"};
  printTypeBox = new wxRadioBox(this, wxID_ANY, "Print type", wxDefaultPosition, wxDefaultSize,
                                2, types, 1, wxRA_SPECIFY_ROWS);
  row->Add(printTypeBox, 0, wxALIGN_CENTER | wxALL, 10);
  auto* pages = new wxStaticBoxSizer(wxVERTICAL, this, "Print on several pages");
  auto* grid = new wxFlexGridSizer(2, 2, 5, 5);
  // The controls inside the static box are its children, not the dialog's, as wxStaticBoxSizer
  // expects.
  wxWindow* box = pages->GetStaticBox();
  // At their best size: GTK's spin controls need more than 40 pixels.
  columnsSpin = new wxSpinCtrl(box, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize,
                               wxSP_ARROW_KEYS, 1, 100, 1);
  rowsSpin = new wxSpinCtrl(box, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, 1, 100, 1);
  // The grid fills row by row, so each spin control is followed by its own label.
  grid->Add(columnsSpin, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxStaticText(box, wxID_ANY, "Number of columns"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(rowsSpin, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxStaticText(box, wxID_ANY, "Number of rows"), 0, wxALIGN_CENTER_VERTICAL);
  pages->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
  row->Add(pages, 0, wxALIGN_CENTER | wxALL, 5);
  sizer->Add(row, 0, wxALIGN_CENTER | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // wxDialog itself handles these two standard ids and ends the modal loop, so the event table
  // needs no entry for them.
  buttons->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK")), 0, wxALIGN_BOTTOM | wxALL,
               10);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_BOTTOM | wxALL, 10);
  sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 10);

  // Comes after all controls exist, since SetControls reaches each of them. The offered values
  // select entry 0, so the box fields start disabled, and their empty box texts leave the fields'
  // contents alone.
  SetControls(VORNOfferedPrintOptions(options));
  SetSizer(sizer);
  sizer->Fit(this);
  // Makes the fitted size the smallest the dialog can take.
  sizer->SetSizeHints(this);
  Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}

void CVORNPrintOptionsDialog::EnableBoxControls(bool on) { boxFields.Enable(on); }

void CVORNPrintOptionsDialog::OnRangeChoice(wxCommandEvent&) {
  if (rangeBox != nullptr) EnableBoxControls(rangeBox->GetSelection() == 2);
}

SVORNPrintOptionsControls CVORNPrintOptionsDialog::GetControls() const {
  SVORNPrintOptionsControls c;
  c.rangeEntry = rangeBox->GetSelection();
  // A field that does not exist leaves its text empty, which SetControls in turn skips.
  for (int i = 0; i < 4; ++i)
    if (boxFields.Field(i) != nullptr) c.box[i] = boxFields.Field(i)->GetValue();
  c.printTypeEntry = printTypeBox->GetSelection();
  c.columns = columnsSpin->GetValue();
  c.rows = rowsSpin->GetValue();
  return c;
}

void CVORNPrintOptionsDialog::SetControls(SVORNPrintOptionsControls const& c) {
  rangeBox->SetSelection(c.rangeEntry);
  // SetSelection sends no event, so OnRangeChoice does not run and the fields have to be switched
  // here.
  EnableBoxControls(c.rangeEntry == 2);
  // An empty text means keep what the field shows. ChangeValue, unlike SetValue, sends no text
  // event.
  for (int i = 0; i < 4; ++i)
    if (boxFields.Field(i) != nullptr && !c.box[i].empty()) boxFields.Field(i)->ChangeValue(c.box[i]);
  printTypeBox->SetSelection(c.printTypeEntry);
  columnsSpin->SetValue(c.columns);
  rowsSpin->SetValue(c.rows);
}

bool CVORNPrintOptionsDialog::ReadOptions() {
  if (rangeBox == nullptr || printTypeBox == nullptr) return false;
  if (ShowModal() != wxID_OK) return false;
  // Without a document there is no user unit: the 1.0 only fills the argument, and hasUnit is
  // false.
  const double unit = document != nullptr ? document->GetUnit(VORNUnitUser) : 1.0;
  // The present options go in as the base, so whatever the dialog does not ask, such as the
  // display mode, carries over.
  options = VORNReadPrintOptions(options, GetControls(), document != nullptr, unit);
  return true;
}
