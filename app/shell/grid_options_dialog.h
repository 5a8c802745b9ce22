#pragma once

#include <wx/wx.h>

#include "grid.h"

class CVORNBaseApplicationInterface;

// "Grid parameters": the width and the height of one grid cell, entered in the document's file
// units (the unit factor of grid_spacing.h) and kept in the dialog's own grid in coordinate
// steps. The grid starts as the default grid and takes the given grid's sizes, displayed
// steps, attribute, static data, coordinates and children layers; only the two sizes change.
//
// OK (id 1138) checks both fields before it stores either: each must be a finite number above
// 0 in the C locale, else "Please enter the positive number." ("Wrong number.") is shown and
// the dialog stays open. On success it queues the toolkit's OK click to itself, which ends the
// modal dialog with wxID_OK. Cancel and the close box end it with wxID_CANCEL. GUI thread only.
class CVORNGridOptionsDialog : public wxDialog {
 public:
  // grid stays the caller's; document (may be null) gives the unit.
  CVORNGridOptionsDialog(SVORN2DBaseGrid const* grid, wxWindow* parent,
                         CVORNBaseApplicationInterface* document);
  ~CVORNGridOptionsDialog() override;

  // The grid being edited; after an OK it holds the new sizes.
  SVORN2DBaseGrid grid;

  wxTextCtrl* GetXSizeText() const { return xSizeText; }
  wxTextCtrl* GetYSizeText() const { return ySizeText; }

 private:
  void OnOK(wxCommandEvent& event);
  double GetUnitFactor() const;

  wxWindow* parentWindow = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  wxTextCtrl* xSizeText = nullptr;
  wxTextCtrl* ySizeText = nullptr;

  wxDECLARE_EVENT_TABLE();
};
