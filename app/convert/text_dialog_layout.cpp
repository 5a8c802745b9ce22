#include "text_dialog_layout.h"

#include <wx/button.h>

#include "dialog_buttons.h"

wxTextCtrl* VORNBuildTextAndClose(wxDialog* dialog, wxBoxSizer* column) {
  auto* text = new wxTextCtrl(dialog, wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxSize(320, 200), wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);
  column->Add(text, 0, wxALL, 10);
  auto* close = new wxButton(dialog, wxID_OK, "Close");
  column->Add(close, 0, wxALL | wxALIGN_CENTER, 10);
  dialog->SetSizer(column);
  column->SetSizeHints(dialog);
  // Close is the only way out: Escape ends the dialog with it too.
  dialog->SetEscapeId(wxID_OK);
  VORNMakeDefaultButton(close);
  dialog->Centre(wxBOTH);
  return text;
}
