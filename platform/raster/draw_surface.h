#pragma once

#include <cstdint>
#include <string>

class CVORNRasterSurface;

// A colour of the drawing surfaces. "Empty" (no colour) is ok = false.
struct SVORNColour {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool ok = true;

  // The pixel value 0x00RRGGBB.
  uint32_t Pixel() const { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
  static SVORNColour FromPixel(uint32_t p) {
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), true};
  }
  static SVORNColour Empty() { return {0, 0, 0, false}; }
  bool operator==(SVORNColour const&) const = default;
};

enum eVORNPenStyle : int32_t { VORN_PEN_SOLID = 0, VORN_PEN_TRANSPARENT = 1 };

// Width 0 or 1 is the one-pixel pen; a transparent pen draws nothing.
struct SVORNPen {
  SVORNColour colour;
  int32_t width = 0;
  eVORNPenStyle style = VORN_PEN_SOLID;
  bool operator==(SVORNPen const&) const = default;
};

enum eVORNBrushStyle : int32_t {
  VORN_BRUSH_TRANSPARENT = 0,
  VORN_BRUSH_SOLID = 1,
  VORN_BRUSH_STIPPLE = 2,
};

// A fill. A stipple sets the pixel at logical (lx, ly) in the brush colour where
// rows[ly & 7] >> (7 - (lx & 7)) & 1 is set; clear bits leave the pixel alone.
struct SVORNBrush {
  eVORNBrushStyle style = VORN_BRUSH_SOLID;
  SVORNColour colour;
  uint8_t rows[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  static SVORNBrush Solid(SVORNColour c) { return {VORN_BRUSH_SOLID, c, {}}; }
  static SVORNBrush Transparent(SVORNColour c = {}) { return {VORN_BRUSH_TRANSPARENT, c, {}}; }
  static SVORNBrush Stipple(SVORNColour c, uint8_t const (&pattern)[8]) {
    SVORNBrush b{VORN_BRUSH_STIPPLE, c, {}};
    for (int i = 0; i < 8; ++i) b.rows[i] = pattern[i];
    return b;
  }
  bool operator==(SVORNBrush const&) const = default;
};

struct SVORNPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(SVORNPoint const&) const = default;
};

// A font by the toolkit's codes: family 70 default, 71 decorative, 72 roman, 73 script,
// 74 swiss, 75 modern; style 90 normal, 93 italic, 94 slant; weight 90 normal, 91 light,
// 92 bold. An empty face name takes the family's generic face.
struct SVORNFont {
  std::string faceName;
  int32_t pointSize = 10;
  int32_t family = 70;
  int32_t style = 90;
  int32_t weight = 90;
  bool underlined = false;
  bool operator==(SVORNFont const&) const = default;
};

// Logical functions, with the toolkit's numbers. Any other value leaves the function unchanged.
enum : int32_t {
  VORN_XOR = 1,
  VORN_INVERT = 2,
  VORN_COPY = 5,
  VORN_AND = 6,
  VORN_OR = 14,
};

enum eVORNFillRule : int32_t { VORN_ODDEVEN_RULE = 1, VORN_WINDING_RULE = 2 };
enum eVORNBackgroundMode : int32_t { VORN_BG_SOLID = 100, VORN_BG_TRANSPARENT = 106 };

// The device-context calls the drawing engine makes. Coordinates are logical; device =
// logical + the device origin. CVORNRasterSurface draws into memory, CVORNRecordingSurface
// logs the calls (and may pass them on).
class CVORNDrawSurface {
 public:
  virtual ~CVORNDrawSurface() = default;

  virtual void SetPen(SVORNPen const& pen) = 0;
  virtual SVORNPen GetPen() const = 0;
  virtual void SetBrush(SVORNBrush const& brush) = 0;
  virtual SVORNBrush GetBrush() const = 0;
  virtual void SetBackground(SVORNBrush const& brush) = 0;
  // Text backgrounds are never painted; the mode is kept only.
  virtual void SetBackgroundMode(int32_t mode) = 0;
  virtual void SetTextForeground(SVORNColour const& colour) = 0;
  virtual void SetFont(SVORNFont const& font) = 0;
  virtual void SetLogicalFunction(int32_t function) = 0;
  virtual int32_t GetLogicalFunction() const = 0;
  virtual void SetDeviceOrigin(int32_t x, int32_t y) = 0;
  virtual void GetDeviceOrigin(int32_t& x, int32_t& y) const = 0;
  // Intersects the clip in force with the logical rectangle; w or h <= 0 gives an empty clip.
  virtual void SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void DestroyClippingRegion() = 0;
  virtual void GetSize(int32_t& w, int32_t& h) const = 0;
  // Paints the background brush's colour over everything; ignores clip and function.
  virtual void Clear() = 0;

  virtual void DrawPoint(int32_t x, int32_t y) = 0;
  // From (x1, y1) to (x2, y2), the end point excluded for thin pens.
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  virtual void DrawLines(int n, SVORNPoint const* points, int32_t xoff = 0, int32_t yoff = 0) = 0;
  // Closed implicitly; fill, then the pen on the closed path.
  virtual void DrawPolygon(int n, SVORNPoint const* points, int32_t xoff = 0, int32_t yoff = 0,
                           int32_t fillRule = VORN_ODDEVEN_RULE) = 0;
  virtual void DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // Counter-clockwise on screen from (x1, y1) to (x2, y2) about (xc, yc); never fills.
  virtual void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc,
                       int32_t yc) = 0;
  // Latin-1 text, top-left at (x, y).
  virtual void DrawText(std::string const& text, int32_t x, int32_t y) = 0;
  // Counter-clockwise on screen by degrees about (x, y).
  virtual void DrawRotatedText(std::string const& text, int32_t x, int32_t y,
                               double degrees) = 0;
  virtual void GetTextExtent(std::string const& text, int32_t& w, int32_t& h) = 0;
  // d = rop(s, d) over the block; with useMask source pixels of maskColour are skipped.
  // False when the source is null or inert.
  virtual bool Blit(int32_t xd, int32_t yd, int32_t w, int32_t h, CVORNRasterSurface* source,
                    int32_t xs, int32_t ys, int32_t rop, bool useMask = false,
                    SVORNColour maskColour = {}) = 0;
};
