#pragma once

#include <wx/string.h>

#include "drawer_params.h"

// The print options dialog's controls as plain values, and the reading of a record from them.
struct SVORNPrintOptionsControls {
  int rangeEntry = 0;  // 0 "Whole document", 1 "Screen only", 2 "Inside the box below"
  wxString box[4];     // Min X, Min Y, Max X, Max Y
  int printTypeEntry = 0;  // 0 "Color", 1 "Black"
  int columns = 1;
  int rows = 1;
};

// What a request offers: "Whole document", the print type of the record's colour mode, one
// column and one row, whatever else the record holds. The box texts are the caller's.
SVORNPrintOptionsControls VORNOfferedPrintOptions(SVORNPrintOptions const& options);

// The record after OK: the range code of the entry (the box read only for "Inside the box
// below", with the document's unit when hasUnit), the colour mode of the print type, the
// columns and rows; the display mode never changes.
SVORNPrintOptions VORNReadPrintOptions(SVORNPrintOptions options,
                                       SVORNPrintOptionsControls const& controls, bool hasUnit,
                                       double unit);
