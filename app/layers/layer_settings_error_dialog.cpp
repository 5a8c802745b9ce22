/*
 * Builds the dialog once as a centred column of caption, read-only list and two buttons; Run then
 * fills the list and shows it. The buttons carry the standard OK and Cancel ids, which wxDialog
 * handles itself, so no event table is needed.
 */
#include "layer_settings_error_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialog_buttons.h"

CVORNCreateLayerSettingsErrorDialog::CVORNCreateLayerSettingsErrorDialog(wxWindow* parent,
                                                                         wxString const& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, "The following problems have been found."), 0,
              wxALL | wxALIGN_CENTER, 10);
  text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, 200),
                        wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
  column->Add(text, 0, wxALL | wxALIGN_CENTER, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ignore = new wxButton(this, wxID_OK, "Ignore and Continue");
  buttons->Add(ignore, 0, wxALL | wxALIGN_CENTER, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel Operation"), 0, wxALL | wxALIGN_CENTER, 5);
  column->Add(buttons, 0, wxALL | wxALIGN_CENTER, 5);
  SetSizer(column);
  // Fits the dialog to its controls first, so that GetSize and Centre below work with the fitted
  // size.
  column->SetSizeHints(this);
  SetMinSize(GetSize());
  VORNMakeDefaultButton(ignore);
  Centre(wxBOTH);
}

bool CVORNCreateLayerSettingsErrorDialog::Run(wxString const& problems) {
  // ChangeValue, unlike SetValue, sends no text event.
  text->ChangeValue(problems);
  // A long list then opens at its first problem.
  text->SetInsertionPoint(0);
  return ShowModal() == wxID_OK;
}
