/*
 * Looks the prompter up again at each call, so installing or removing one affects the next message
 * at once.
 */
#include "prompter.h"

#include <wx/msgdlg.h>

#include "service_registry.h"

int VORNMessageBox(wxString const& message, wxString const& caption, long style,
                   wxWindow* parent) {
  if (CVORNPrompter* prompter = VORNServiceRegistry().GetPrompter())
    return prompter->Ask(message, caption, style, parent);
  return wxMessageBox(message, caption, style, parent);
}
