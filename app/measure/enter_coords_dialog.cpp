/*
 * Builds a dialog with one labelled text field for each requested value and gives the typed texts
 * back as numbers. The count given to the constructor fixes the valid field indices, which start
 * at 0. Readers of several values collect the texts first and leave parsing to the shared entry
 * functions, while GetDouble reads a single field.
 */
#include "enter_coords_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "dialog_buttons.h"
#include "field_size.h"
#include "number_entry.h"

CVORNEnterCoordsVectorDialog::CVORNEnterCoordsVectorDialog(wxWindow* parent, wxPoint const& pos,
                                                           int count, wxString const* labels,
                                                           wxString const& title, int columns)
    : wxDialog(parent, wxID_ANY, title, pos, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
  // A negative count would become a huge size in the cast below; as 0 it gives a dialog with
  // buttons only.
  if (count < 0) count = 0;
  fields.assign(size_t(count), nullptr);
  auto* top = new wxBoxSizer(wxVERTICAL);
  // The sizer counts the rows itself: no division by the columns, and a last row may be short.
  auto* grid = new wxFlexGridSizer(0, 2 * std::max(columns, 1), 5, 5);
  for (int i = 0; i < count; ++i) {
    // Label and field take two grid cells, hence twice the columns above: three values in two
    // columns fill one row of four cells and half of the next. A non-null labels array must hold
    // at least count entries.
    grid->Add(new wxStaticText(this, wxID_ANY, (labels != nullptr ? labels[i] : wxString()) + ":"),
              0);
    auto* field = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "text");
    VORNSizeMeasureField(field, 100);
    grid->Add(field, 0);
    fields[size_t(i)] = field;
  }
  top->Add(grid, 0, wxALIGN_CENTER | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTER | wxALL, 5);
  top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  // Enter in a field presses OK; the focus stays on the first field.
  VORNMakeDefaultButton(ok, false);
  SetEscapeId(wxID_CANCEL);
  SetSizer(top);
  top->Fit(this);
  top->SetSizeHints(this);
  CentreOnParent(wxBOTH);
  if (!fields.empty()) fields[0]->SetFocus();
}

bool CVORNEnterCoordsVectorDialog::SetFieldText(int i, wxString const& text) {
  if (i < 0 || i >= int(fields.size()) || fields[size_t(i)] == nullptr) return false;
  fields[size_t(i)]->SetValue(text);
  return true;
}

// False means either a bad index or text that is not a number.
bool CVORNEnterCoordsVectorDialog::GetDouble(double& value, int i) const {
  if (i < 0 || i >= int(fields.size()) || fields[size_t(i)] == nullptr) return false;
  return VORNReadEntryNumber(fields[size_t(i)]->GetValue(), value);
}

// The texts keep the order of the fields, so an index into this array is also a field index.
wxArrayString CVORNEnterCoordsVectorDialog::Texts() const {
  wxArrayString texts;
  for (wxTextCtrl* field : fields) texts.push_back(field != nullptr ? field->GetValue() : wxString());
  return texts;
}

bool CVORNEnterCoordsVectorDialog::GetDoubles(int n, double* values, double factor) const {
  return VORNReadEntryDoubles(Texts(), n, values, factor);
}

bool CVORNEnterCoordsVectorDialog::GetInts(int n, int* values, double factor) const {
  return VORNReadEntryInts(Texts(), n, values, factor);
}

int CVORNEnterCoordsVectorDialog::FindInvalidField() const {
  return VORNFindInvalidEntry(Texts());
}
