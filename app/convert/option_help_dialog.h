#pragma once

#include <wx/dialog.h>

#include <string>

class wxTextCtrl;

// The "Help" of one conversion option, modal, built by the convert window for the topic of the
// "?" button clicked. GUI thread only.
class CVORNSimpleHelpDialog : public wxDialog {
 public:
  CVORNSimpleHelpDialog(wxWindow* parent, int topic);

  // Shows the topic's text (empty for a topic without one); true.
  bool SetTopic(int topic);

  wxTextCtrl* GetTextControl() const { return textControl; }

 private:
  std::string helpText;
  wxTextCtrl* textControl = nullptr;
};
