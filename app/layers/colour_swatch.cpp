#include "colour_swatch.h"

#include <algorithm>

wxBitmap MakeColourSwatch(int width, int height, wxColour const& colour) {
  wxASSERT(wxIsMainThread());
  width = std::max(width, 1);
  height = std::max(height, 1);
  wxBitmap swatch(width, height, wxBITMAP_SCREEN_DEPTH);
  {
    wxMemoryDC dc(swatch);
    // Outline and interior in the same colour: the whole bitmap is the colour.
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
  }
  return swatch;
}
