#pragma once

#include <wx/button.h>

// The button that Enter presses in a dialog: the dialog's default button. When takeFocus is set
// it also takes the keyboard focus first, for dialogs whose first control would otherwise take
// Enter for itself (a button, a radio box, a check box or a list); a dialog that opens on a text
// field keeps the focus there, since Enter in a text field presses the default button.
// Answers the button. GUI thread only.
inline wxButton* VORNMakeDefaultButton(wxButton* button, bool takeFocus = true) {
  button->SetDefault();
  if (takeFocus) button->SetFocus();
  return button;
}
