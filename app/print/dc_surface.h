#pragma once

#include <wx/dc.h>

#include "draw_surface.h"

class CVORNRasterSurface;

// The drawing engine's surface over a toolkit device context (the PostScript export's), on the
// GUI thread. The context is drawn at a user scale: coordinates are in logical units, and
// GetSize answers the context's size in them. Everything is drawn as copy: a logical function
// is kept but never forwarded (the PostScript context implements none). Text is laid out with
// a raster surface's metrics of the same font, so it takes the room it takes in pictures.
class CVORNDCSurface : public CVORNDrawSurface {
 public:
  explicit CVORNDCSurface(wxDC& dc);
  ~CVORNDCSurface() override;

  void SetPen(SVORNPen const& pen) override;
  SVORNPen GetPen() const override { return pen; }
  void SetBrush(SVORNBrush const& brush) override;
  SVORNBrush GetBrush() const override { return brush; }
  void SetBackground(SVORNBrush const& brush) override;
  void SetBackgroundMode(int32_t mode) override { backgroundMode = mode; }
  void SetTextForeground(SVORNColour const& colour) override;
  void SetFont(SVORNFont const& font) override;
  void SetLogicalFunction(int32_t function) override { logicalFunction = function; }
  int32_t GetLogicalFunction() const override { return logicalFunction; }
  void SetDeviceOrigin(int32_t x, int32_t y) override;
  void GetDeviceOrigin(int32_t& x, int32_t& y) const override;
  void SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DestroyClippingRegion() override;
  void GetSize(int32_t& w, int32_t& h) const override;
  void Clear() override;

  void DrawPoint(int32_t x, int32_t y) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void DrawLines(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff) override;
  void DrawPolygon(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff,
                   int32_t fillRule) override;
  void DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc, int32_t yc) override;
  void DrawText(std::string const& text, int32_t x, int32_t y) override;
  void DrawRotatedText(std::string const& text, int32_t x, int32_t y, double degrees) override;
  void GetTextExtent(std::string const& text, int32_t& w, int32_t& h) override;
  bool Blit(int32_t xd, int32_t yd, int32_t w, int32_t h, CVORNRasterSurface* source, int32_t xs,
            int32_t ys, int32_t rop, bool useMask, SVORNColour maskColour) override;

 private:
  wxDC& dc;
  SVORNPen pen;
  SVORNBrush brush;
  SVORNFont font;
  int32_t backgroundMode = VORN_BG_SOLID;
  int32_t logicalFunction = VORN_COPY;
  int32_t originX = 0;
  int32_t originY = 0;
  CVORNRasterSurface* metrics = nullptr;  // owned: measures text
};

// Draws w x h pixels of the raster surface from (xs, ys) onto the context at logical (xd, yd),
// in strips of at most 256 rows, each through an image and a bitmap; with useMask the pixels
// of maskColour are left out. False when the source is null or empty.
bool VORNDrawRasterOnDC(wxDC& dc, CVORNRasterSurface const& source, int32_t xs, int32_t ys,
                        int32_t w, int32_t h, int32_t xd, int32_t yd, bool useMask,
                        SVORNColour maskColour);
