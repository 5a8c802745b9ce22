#pragma once

#include <wx/string.h>

// The numbers of the "Grid parameters" dialog, apart from its windows: the grid spacing is kept
// in coordinate steps of the document and shown and entered in file units. All number text is
// in the C locale, whatever the user's locale.

// The unit factor: the absolute value of the document's unit for unit type 1 (the size of one
// coordinate step in file units); 1 when that value is 0 or not a finite number.
double GetGridUnitFactor(double documentUnit);

// One spacing as the dialog shows it: spacing x factor with six decimals ("%f").
wxString FormatGridSpacing(double spacing, double factor);

// Reads one entered spacing: the whole text must be a finite number above 0, and so must the
// spacing it gives (value / factor). False, spacing untouched, otherwise: "inf" and "nan" are
// refused like any text that is no number, and so is a value whose spacing overflows or
// vanishes.
bool ReadGridSpacing(wxString const& text, double factor, double& spacing);
