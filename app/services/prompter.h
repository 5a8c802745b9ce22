#pragma once

#include <wx/string.h>

class wxWindow;

// The message boxes and yes/no questions the dialogs and views put to the user. The toolkit's
// message box asks them unless a prompter is installed in the registry (tests install one).
class CVORNPrompter {
 public:
  virtual ~CVORNPrompter() = default;
  // As wxMessageBox: style holds the buttons and the icon; the answer is the button's code
  // (wxOK, wxYES, wxNO, wxCANCEL).
  virtual int Ask(wxString const& message, wxString const& caption, long style,
                  wxWindow* parent) = 0;
};

// Puts the message to the installed prompter, else to wxMessageBox.
int VORNMessageBox(wxString const& message, wxString const& caption, long style,
                   wxWindow* parent);
