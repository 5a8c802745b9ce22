/*
 * Forwards the drawing engine's calls to a wxWidgets device context, turning the engine's colours,
 * pens, brushes, fonts and points into the toolkit's on the way. The pen, brush and origin are
 * also kept as given, so the getters answer the caller's values and not what the context was
 * handed. A font goes both to the context and to a private raster surface; text is measured on
 * that surface alone, so SetFont has to come before GetTextExtent for the sizes to fit the text
 * drawn. Raster blocks go through VORNDrawRasterOnDC, which needs just a context and a source.
 */
#include "dc_surface.h"

#include <wx/wx.h>

#include <algorithm>
#include <vector>

#include "raster_surface.h"

namespace {

wxColour ColourOf(SVORNColour const& c) { return wxColour(c.r, c.g, c.b); }

wxFontFamily FamilyOf(int32_t code) {
  switch (code) {
    case 71:
      return wxFONTFAMILY_DECORATIVE;
    case 72:
      return wxFONTFAMILY_ROMAN;
    case 73:
      return wxFONTFAMILY_SCRIPT;
    case 74:
      return wxFONTFAMILY_SWISS;
    case 75:
      return wxFONTFAMILY_MODERN;
    default:
      return wxFONTFAMILY_DEFAULT;
  }
}

std::vector<wxPoint> PointsOf(int n, SVORNPoint const* points) {
  std::vector<wxPoint> out;
  // A negative n would become a huge size_t, so it is raised to 0; the loop then gives an empty
  // vector. The points are not checked for null here: the callers do that.
  out.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) out.emplace_back(points[i].x, points[i].y);
  return out;
}

}  // namespace

CVORNDCSurface::CVORNDCSurface(wxDC& target) : dc(target), metrics(new CVORNRasterSurface) {
  // One pixel is enough, as this surface only measures text and is never drawn on.
  metrics->Create(1, 1);
  brush = SVORNBrush::Solid({255, 255, 255, true});
}

CVORNDCSurface::~CVORNDCSurface() { delete metrics; }

// The pen is kept unchanged even where the context gets something else: a width of 0 or less is
// drawn as 1, and any style but the transparent one is drawn solid.
void CVORNDCSurface::SetPen(SVORNPen const& value) {
  pen = value;
  if (value.style == VORN_PEN_TRANSPARENT || !value.colour.ok) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    return;
  }
  dc.SetPen(wxPen(ColourOf(value.colour), std::max(1, value.width)));
}

void CVORNDCSurface::SetBrush(SVORNBrush const& value) {
  brush = value;
  // The PostScript context fills every brush but the transparent one solid: a stipple is
  // drawn as a solid fill in its colour.
  if (value.style == VORN_BRUSH_TRANSPARENT || !value.colour.ok)
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
  else
    dc.SetBrush(wxBrush(ColourOf(value.colour)));
}

void CVORNDCSurface::SetBackground(SVORNBrush const& value) {
  // An unset colour falls back to white, so Clear still has a definite colour to paint with.
  dc.SetBackground(wxBrush(value.colour.ok ? ColourOf(value.colour) : *wxWHITE));
}

void CVORNDCSurface::SetTextForeground(SVORNColour const& colour) {
  dc.SetTextForeground(ColourOf(colour));
}

void CVORNDCSurface::SetFont(SVORNFont const& value) {
  font = value;
  // The raster surface must have the font before the next lines measure with it: the height of
  // "Xg" decides the size of the context's font. A height of 20 gives 20 * 0.75 = 15 points, and a
  // height of 0 is raised to 1 so that the size stays positive.
  metrics->SetFont(value);
  int32_t w = 0, h = 0;
  metrics->GetTextExtent("Xg", w, h);
  // A font as tall in logical units as the raster surface's is in pixels.
  wxFont f(wxFontInfo(double(std::max<int32_t>(h, 1)) * 0.75)
               .Family(FamilyOf(value.family))
               .FaceName(value.faceName)
               .Italic(value.style == 93)
               .Slant(value.style == 94)
               .Bold(value.weight == 92)
               .Light(value.weight == 91)
               .Underlined(value.underlined));
  dc.SetFont(f);
}

void CVORNDCSurface::SetDeviceOrigin(int32_t x, int32_t y) {
  originX = x;
  originY = y;
  // The origin in logical units, exact whatever the scale.
  dc.SetLogicalOrigin(-x, -y);
}

void CVORNDCSurface::GetDeviceOrigin(int32_t& x, int32_t& y) const {
  x = originX;
  y = originY;
}

void CVORNDCSurface::SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
  dc.SetClippingRegion(x, y, std::max(w, 0), std::max(h, 0));
}

void CVORNDCSurface::DestroyClippingRegion() { dc.DestroyClippingRegion(); }

void CVORNDCSurface::GetSize(int32_t& w, int32_t& h) const {
  int dw = 0, dh = 0;
  dc.GetSize(&dw, &dh);
  // The Rel conversions apply the scale but not the origin, so SetDeviceOrigin does not change the
  // answer. At a user scale of 0.5, 600 device units are 1200 logical ones.
  w = dc.DeviceToLogicalXRel(dw);
  h = dc.DeviceToLogicalYRel(dh);
}

void CVORNDCSurface::Clear() { dc.Clear(); }

void CVORNDCSurface::DrawPoint(int32_t x, int32_t y) { dc.DrawPoint(x, y); }

void CVORNDCSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc.DrawLine(x1, y1, x2, y2);
}

void CVORNDCSurface::DrawLines(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff) {
  // PointsOf reads n points without a check of its own, so a null array has to stop here; a single
  // point makes no line.
  if (n < 2 || points == nullptr) return;
  std::vector<wxPoint> p = PointsOf(n, points);
  dc.DrawLines(n, p.data(), xoff, yoff);
}

void CVORNDCSurface::DrawPolygon(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff,
                                 int32_t fillRule) {
  if (n < 2 || points == nullptr) return;
  std::vector<wxPoint> p = PointsOf(n, points);
  dc.DrawPolygon(n, p.data(), xoff, yoff,
                 fillRule == VORN_WINDING_RULE ? wxWINDING_RULE : wxODDEVEN_RULE);
}

void CVORNDCSurface::DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w > 0 && h > 0) dc.DrawRectangle(x, y, w, h);
}

void CVORNDCSurface::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w > 0 && h > 0) dc.DrawEllipse(x, y, w, h);
}

void CVORNDCSurface::DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc,
                             int32_t yc) {
  // An arc never fills.
  const wxBrush kept = dc.GetBrush();
  // The saved brush is a copy because this call replaces the context's own. The brush field is
  // left alone, so GetBrush is right throughout.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawArc(x1, y1, x2, y2, xc, yc);
  dc.SetBrush(kept);
}

void CVORNDCSurface::DrawText(std::string const& text, int32_t x, int32_t y) {
  // Each byte becomes the character of the same code, whatever the locale, and the explicit size
  // keeps embedded zero bytes.
  dc.DrawText(wxString::From8BitData(text.data(), text.size()), x, y);
}

void CVORNDCSurface::DrawRotatedText(std::string const& text, int32_t x, int32_t y,
                                     double degrees) {
  dc.DrawRotatedText(wxString::From8BitData(text.data(), text.size()), x, y, degrees);
}

void CVORNDCSurface::GetTextExtent(std::string const& text, int32_t& w, int32_t& h) {
  metrics->GetTextExtent(text, w, h);
}

// The unnamed parameter is the raster operation, which is ignored: the block is always copied.
bool CVORNDCSurface::Blit(int32_t xd, int32_t yd, int32_t w, int32_t h,
                          CVORNRasterSurface* source, int32_t xs, int32_t ys, int32_t,
                          bool useMask, SVORNColour maskColour) {
  if (source == nullptr) return false;
  return VORNDrawRasterOnDC(dc, *source, xs, ys, w, h, xd, yd, useMask, maskColour);
}

// Cuts the block to the source, then shifts the target by as much as was cut off. With xs = -5, w
// = 20 and xd = 100, source columns 0 to 14 are drawn from x = 105.
bool VORNDrawRasterOnDC(wxDC& dc, CVORNRasterSurface const& source, int32_t xs, int32_t ys,
                        int32_t w, int32_t h, int32_t xd, int32_t yd, bool useMask,
                        SVORNColour maskColour) {
  if (source.Width() <= 0 || source.Height() <= 0) return false;
  // The block within the source.
  const int32_t x0 = std::max(xs, 0), y0 = std::max(ys, 0);
  // The sum is taken in 64 bits so that a large xs + w cannot overflow before it is cut to the
  // source's width.
  const int32_t x1 = std::min<int64_t>(int64_t(xs) + w, source.Width());
  const int32_t y1 = std::min<int64_t>(int64_t(ys) + h, source.Height());
  // A block wholly outside the source, or one without area, counts as drawn.
  if (x0 >= x1 || y0 >= y1) return true;
  constexpr int32_t kStripRows = 256;
  for (int32_t top = y0; top < y1; top += kStripRows) {
    const int32_t rows = std::min(kStripRows, y1 - top), cols = x1 - x0;
    // The image is not cleared first, since the loops below write all of its bytes.
    wxImage strip(cols, rows, false);
    if (!strip.IsOk()) return false;
    unsigned char* rgb = strip.GetData();
    for (int32_t r = 0; r < rows; ++r) {
      uint32_t const* p = source.Pixels() + int64_t(top + r) * source.Width() + x0;
      for (int32_t c = 0; c < cols; ++c, rgb += 3) {
        rgb[0] = uint8_t(p[c] >> 16);
        rgb[1] = uint8_t(p[c] >> 8);
        rgb[2] = uint8_t(p[c]);
      }
    }
    // The mask takes effect only together with the last argument of DrawBitmap, so both follow
    // useMask.
    if (useMask) strip.SetMaskColour(maskColour.r, maskColour.g, maskColour.b);
    const wxBitmap bitmap(strip);
    dc.DrawBitmap(bitmap, xd + (x0 - xs), yd + (top - ys), useMask);
  }
  return true;
}
