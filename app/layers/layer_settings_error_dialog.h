#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

class wxTextCtrl;

// The list of problems a check found, with the choice to go on anyway ("Ignore and Continue",
// the OK id) or to go back ("Cancel Operation", the Cancel id; the close box and Escape count as
// it). The caller builds the text, one problem a line, and opens the dialog only when there is
// at least one. GUI thread only.
class CVORNCreateLayerSettingsErrorDialog : public wxDialog {
 public:
  CVORNCreateLayerSettingsErrorDialog(wxWindow* parent, wxString const& title);

  // Shows problems (replacing what a previous run showed) modally; true exactly when the user
  // chose "Ignore and Continue".
  bool Run(wxString const& problems);

  wxTextCtrl* GetTextControl() const { return text; }

 private:
  wxTextCtrl* text = nullptr;
};
