/*
 * Shows one option's help text in a text control with a close button, and can switch to another
 * topic later.
 */
#include "option_help_dialog.h"

#include "option_help.h"
#include "text_dialog_layout.h"

CVORNSimpleHelpDialog::CVORNSimpleHelpDialog(wxWindow* parent, int topic)
    : wxDialog(parent, wxID_ANY, "Help", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  textControl = VORNBuildTextAndClose(this, column);
  SetTopic(topic);
}

bool CVORNSimpleHelpDialog::SetTopic(int topic) {
  helpText = VORNOptionHelpText(topic);
  if (textControl != nullptr) {
    textControl->ChangeValue(wxString::From8BitData(helpText.data(), helpText.size()));
    // Moves the caret to the start, so a long text is read from its top.
    textControl->SetInsertionPoint(0);
  }
  return true;
}
