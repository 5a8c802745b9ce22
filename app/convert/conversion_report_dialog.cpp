/*
 * Passes the events of a save on to the report object and copies the whole text into the text
 * control once a completing code has been handled. Before that the control is left alone, however
 * many problems arrive.
 */
#include "conversion_report_dialog.h"

#include <wx/stattext.h>

#include "text_dialog_layout.h"

CVORNConversionReportDialog::CVORNConversionReportDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Conversion report", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY,
                               "The conversion has been completed with the following report."),
              0, wxALL, 10);
  textControl = VORNBuildTextAndClose(this, column);
}

bool CVORNConversionReportDialog::OnReportEvent(int code, SVORNBaseEntity* entity) {
  const bool handled = report.OnReportEvent(code, entity);
  if (handled && CVORNConversionReport::IsShownAfter(code)) SetReport(report.GetText());
  return handled;
}

bool CVORNConversionReportDialog::SetReport(std::string const& text) {
  if (textControl == nullptr) return false;
  // From8BitData turns each byte into the character of the same value, so no byte can fail to
  // convert. ChangeValue sends no text event.
  textControl->ChangeValue(wxString::From8BitData(text.data(), text.size()));
  return true;
}
