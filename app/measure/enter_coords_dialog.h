#pragma once

#include <wx/dialog.h>

#include <vector>

class wxTextCtrl;

// A small modal dialog asking for a vector of numbers: count labelled text fields, columns
// label-and-field pairs to a row, "OK" and "Cancel" below. The caller fills, runs and reads it;
// the dialog shows no message of its own. The texts stay between modal runs.
class CVORNEnterCoordsVectorDialog : public wxDialog {
 public:
  CVORNEnterCoordsVectorDialog(wxWindow* parent, wxPoint const& pos, int count,
                               wxString const* labels, wxString const& title, int columns);

  // False for an index outside the fields.
  bool SetFieldText(int i, wxString const& text);
  // Field i as a number (the entry number rule); false for a bad index or no number.
  bool GetDouble(double& value, int i) const;
  // The first n fields times factor; false at the first field that is no number (the entries
  // before it written), for n outside 1..count or a null values.
  bool GetDoubles(int n, double* values, double factor) const;
  // The same truncated toward zero, saturated to the int's range.
  bool GetInts(int n, int* values, double factor) const;
  // The first field that is no number; -1 when all are.
  int FindInvalidField() const;

  int GetFieldCount() const { return int(fields.size()); }

 private:
  wxArrayString Texts() const;

  std::vector<wxTextCtrl*> fields;
};
