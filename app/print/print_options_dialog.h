#pragma once

#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>

#include "box_fields.h"
#include "print_options_values.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;

// The modal dialog that asks a print or preview request's range, print type and sheet grid.
class CVORNPrintOptionsDialog : public wxDialog {
 public:
  CVORNPrintOptionsDialog(CVORNChildCanvas* parent, CVORNBaseApplicationInterface* document,
                          wxString const& title, wxString const& rangeLabel,
                          SVORNPrintOptions options);
  ~CVORNPrintOptionsDialog() override = default;

  // Shows the dialog modally; on OK the controls are read into the options and the answer is
  // true. Cancel leaves the options as they were.
  bool ReadOptions();
  SVORNPrintOptions GetOptions() const { return options; }
  void EnableBoxControls(bool on);

  // The controls' values now; for the reading and for tests.
  SVORNPrintOptionsControls GetControls() const;
  // Sets the controls (tests answer the dialog with it).
  void SetControls(SVORNPrintOptionsControls const& controls);
  wxRadioBox* GetRangeBox() const { return rangeBox; }
  wxTextCtrl* GetBoxField(int i) const { return boxFields.Field(i); }
  wxSpinCtrl* GetColumnsSpin() const { return columnsSpin; }
  wxSpinCtrl* GetRowsSpin() const { return rowsSpin; }
  wxRadioBox* GetPrintTypeBox() const { return printTypeBox; }

 private:
  void OnRangeChoice(wxCommandEvent& event);

  CVORNBaseApplicationInterface* document = nullptr;
  SVORNPrintOptions options;
  wxRadioBox* rangeBox = nullptr;
  CVORNBoxFields boxFields;
  wxRadioBox* printTypeBox = nullptr;
  wxSpinCtrl* columnsSpin = nullptr;
  wxSpinCtrl* rowsSpin = nullptr;

  wxDECLARE_EVENT_TABLE();
};
