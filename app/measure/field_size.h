#pragma once

#include <wx/textctrl.h>

#include <algorithm>

// Gives a single-line text field of the measurement windows its design width in pixels at
// least, room for the sample text, and the toolkit's own height (the design's 20 pixels are
// below GTK's minimum).
inline void VORNSizeMeasureField(wxTextCtrl* field, int designWidth,
                                 wxString const& sample = "00000000") {
  wxSize size = field->GetSizeFromTextSize(field->GetTextExtent(sample).GetWidth());
  size.x = std::max(size.x, designWidth);
  field->SetMinSize(size);
}
