#pragma once

#include <wx/dialog.h>

#include "conversion_report.h"
#include "program_callback.h"

class wxTextCtrl;

// The "Conversion report": the sink of what the format writers report during one save, shown
// afterwards when HasReport is true. The save installs it as the registry's ReportSink and
// puts VORNReportContext(dialog) into the save record. GUI thread only.
class CVORNConversionReportDialog : public wxDialog, public CVORNReportSink {
 public:
  explicit CVORNConversionReportDialog(wxWindow* parent);

  // The report's rule (CVORNConversionReport); after a completion the text control shows the
  // whole report.
  bool OnReportEvent(int code, SVORNBaseEntity* entity) override;
  bool HasReport() const { return report.HasReport(); }
  // Shows text (the file's bytes) in the text control; false without one.
  bool SetReport(std::string const& text);

  CVORNConversionReport const& GetReport() const { return report; }
  wxTextCtrl* GetTextControl() const { return textControl; }

 private:
  CVORNConversionReport report;
  wxTextCtrl* textControl = nullptr;
};
