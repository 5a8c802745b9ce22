#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw_surface.h"
#include "raster_math.h"
#include "raster_span.h"

// A 32-bit RGB surface in memory with the device-context behaviour the drawing engine relies
// on. Plain memory and no global mutable state: one thread at a time per surface, any number of
// surfaces on as many threads.
//
// Pixel conventions:
// - Pixels are row-major uint32_t values 0x00RRGGBB (cairo's RGB24 layout); the top byte is
//   always 0.
// - Calls take logical int32 values; device = logical + the device origin, computed in 64 bits
//   and clamped to +-2^30. Work is proportional to the pixels inside the clip, never to a
//   figure's extent outside it.
// - The clip is set in logical units, converted to device when set, and intersects the clip in
//   force; everything but Clear is limited to clip and surface.
// - Logical functions on the 24-bit value: COPY d = s, AND d &= s, OR d |= s, XOR d ^= s,
//   INVERT d = ~d & 0xFFFFFF. Each pass of a primitive (fill, then outline) changes a covered
//   pixel once, except thin lines, where a pixel shared by two segments of one call gets both.
//   DrawPoint honours the function too.
// - Pens: width 0 or 1 is the one-pixel pen. Width >= 2 covers the pixels whose centres lie
//   within width / 2 of the path (round caps and joins), one union per call, integer
//   coordinates naming pixel centres as for the thin lines. A centre exactly on the border
//   counts on the top and left sides only, as for the polygons (each centre is taken 1/1024
//   pixel down and right), so a horizontal or vertical stroke of width w is w pixels across:
//   x-1..x+1 for 3, x-1..x for 2.
// - Brushes: solid fills every covered pixel; a stipple only the pixels whose bit is set for
//   their logical position (anchored at logical (0, 0)), in the brush colour.
// - Thin lines run from P to Q with Q excluded. When |dx| >= |dy| every column x gets
//   y = ceil(y* - 1/2) of the exact line y* (ties to the smaller y); otherwise x and y swap
//   roles. A closed outline thus paints each vertex once.
// - Polygons cover the pixels whose centres are inside (winding or odd-even), integer
//   coordinates naming pixel centres as for the thin lines, so a fill meets the outline of the
//   same points without a gap; a centre on an edge belongs to the span on its right (top-left
//   rule): (0,0)-(10,10) fills 10 x 10.
// - DrawRectangle and DrawEllipse stay inside [x, x+w) x [y, y+h); w or h <= 0 draws nothing.
//   The ellipse covers the pixels with
//   ((2px+1-2x-w)*h)^2 + ((2py+1-2y-h)*w)^2 <= (w*h)^2, exactly. The pen draws the figure minus
//   the same figure inset by max(1, pen width) on every side, the brush only the inset figure
//   (the whole figure without a pen): fill and outline are disjoint.
// - DrawArc: R = round(|start - centre|); start = end gives the full circle. Thin: the pixel
//   offset (dx, dy) is on the ring when |dx| <= |dy| and d2-|dy| < R^2 <= d2+|dy|, or
//   |dx| >= |dy| and d2-|dx| < R^2 <= d2+|dx| (d2 = dx^2+dy^2); R = 0 is the centre pixel. A wide
//   pen p covers (2R-p)^2 <= 4*d2 <= (2R+p)^2 with radial ends. Only the closed sector from
//   start counter-clockwise (on screen) to end counts. DrawArc never fills, whatever the brush.
// - Blit: d = rop(s, d) for each pixel pair inside both surfaces and the destination clip; with
//   useMask source pixels equal to the mask colour are skipped; a self-blit reads the block
//   before writing it.
// - Text: Latin-1 bytes, with 0x00-0x1F and 0x7F-0x9F laid out as spaces (no line breaks), at
//   96 dpi (an em of 4/3 of the point size in pixels), without anti-aliasing, through one
//   pango-cairo font map per thread. A glyph pixel (coverage >= 128) takes the text foreground
//   with the logical function; no background is painted. A point size <= 0 or above 16384
//   draws nothing and measures (0, 0).
class CVORNRasterSurface : public CVORNDrawSurface {
 public:
  // The largest side, and the largest buffer in bytes.
  static constexpr int32_t kMaxSide = 32767;
  static constexpr uint64_t kMaxBytes = uint64_t(1) << 30;
  // The largest device coordinate magnitude; device values are clamped to it.
  static constexpr int64_t kMaxCoord = int64_t(1) << 30;
  // The largest point size text is drawn at.
  static constexpr int32_t kMaxPointSize = 16384;

  CVORNRasterSurface();
  ~CVORNRasterSurface() override;
  CVORNRasterSurface(CVORNRasterSurface const&) = delete;
  CVORNRasterSurface& operator=(CVORNRasterSurface const&) = delete;

  // Makes a w x h surface of black pixels, the state reset (origin 0, no clip, COPY, a black
  // one-pixel pen, a white solid brush and background). A side outside 0-32767, more than 1 GiB
  // or a failed allocation leaves an inert 0 x 0 surface and answers false.
  bool Create(int32_t w, int32_t h);
  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  uint32_t* Pixels() { return pixels.get(); }
  uint32_t const* Pixels() const { return pixels.get(); }
  uint32_t Pixel(int32_t x, int32_t y) const;
  // Sets every pixel to value & 0xFFFFFF.
  void Fill(uint32_t value);
  // Exchanges the pixels and sizes of the two surfaces, without a copy; each keeps its drawing
  // state, with its origin at 0 and its clip reset to its new size.
  void Swap(CVORNRasterSurface& other);
  // Writes the surface as an RGB PNG; false on failure or for an inert surface.
  bool WritePNG(std::string const& path) const;
  // The rows and pixels the rectangle, ellipse and arc calls have stepped through since Create:
  // a count of their work for tests, which the clip bounds whatever the coordinates.
  uint64_t ScanWork() const { return scanWork; }
  // For a drawing that another thread may stop: the polygon fill asks the probe at least once
  // per kStopCheckWork edge crossings or kStopCheckRows rows, and leaves the rest of the shape
  // unpainted once it answers true. An empty probe is never asked.
  static constexpr int64_t kStopCheckWork = int64_t(1) << 16;
  static constexpr int64_t kStopCheckRows = 4096;
  void SetStopProbe(std::function<bool()> probe) { stopProbe = std::move(probe); }
  // How often the probe has been asked.
  int64_t GetStopProbeCount() const { return stopProbeCount; }

  void SetPen(SVORNPen const& pen) override;
  SVORNPen GetPen() const override { return pen; }
  void SetBrush(SVORNBrush const& brush) override;
  SVORNBrush GetBrush() const override { return brush; }
  void SetBackground(SVORNBrush const& brush) override { background = brush; }
  void SetBackgroundMode(int32_t mode) override { backgroundMode = mode; }
  void SetTextForeground(SVORNColour const& colour) override { textForeground = colour; }
  void SetFont(SVORNFont const& f) override { font = f; }
  void SetLogicalFunction(int32_t function) override;
  int32_t GetLogicalFunction() const override { return function; }
  void SetDeviceOrigin(int32_t x, int32_t y) override;
  void GetDeviceOrigin(int32_t& x, int32_t& y) const override {
    x = originX;
    y = originY;
  }
  void SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DestroyClippingRegion() override;
  void GetSize(int32_t& w, int32_t& h) const override;
  void Clear() override;

  void DrawPoint(int32_t x, int32_t y) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void DrawLines(int n, SVORNPoint const* points, int32_t xoff = 0, int32_t yoff = 0) override;
  void DrawPolygon(int n, SVORNPoint const* points, int32_t xoff = 0, int32_t yoff = 0,
                   int32_t fillRule = VORN_ODDEVEN_RULE) override;
  void DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc, int32_t yc) override;
  void DrawText(std::string const& text, int32_t x, int32_t y) override;
  void DrawRotatedText(std::string const& text, int32_t x, int32_t y, double degrees) override;
  void GetTextExtent(std::string const& text, int32_t& w, int32_t& h) override;
  // Whether this thread keeps what it measured and drew of texts (on by default); the pixels
  // are the same either way. For tests that compare the two.
  static void KeepTextPictures(bool keep);
  bool Blit(int32_t xd, int32_t yd, int32_t w, int32_t h, CVORNRasterSurface* source, int32_t xs,
            int32_t ys, int32_t rop, bool useMask = false, SVORNColour maskColour = {}) override;

  // Device point of a 64-bit device value pair (clamped).
  struct DevicePoint {
    int64_t x;
    int64_t y;
  };
  // What one pass paints: a value, and the eight row masks of a stipple (or none).
  struct Paint {
    uint32_t value = 0;
    bool stipple = false;
    uint8_t rows[8] = {};
  };
  // A half-open span [x0, x1) of one row, device units.
  struct Span {
    int64_t y;
    int64_t x0;
    int64_t x1;
  };

 private:
  int64_t DeviceX(int64_t x) const {
    return vorn_raster::Clamp(x + originX, -kMaxCoord, kMaxCoord);
  }
  int64_t DeviceY(int64_t y) const {
    return vorn_raster::Clamp(y + originY, -kMaxCoord, kMaxCoord);
  }
  bool PenVisible() const { return pen.style != VORN_PEN_TRANSPARENT && pen.colour.ok; }
  bool BrushVisible() const { return brush.style != VORN_BRUSH_TRANSPARENT && brush.colour.ok; }
  Paint PenPaint() const;
  Paint BrushPaint() const;
  // Paints [x0, x1) of device row y, clipped, with the function in force. Inline: the scan
  // converters call these once per span and pixel.
  void PaintSpan(int64_t y, int64_t x0, int64_t x1, Paint const& paint) {
    if (y < clipY0 || y >= clipY1) return;
    PaintRowSpan(pixels.get() + size_t(y) * size_t(width), y, x0, x1, paint);
  }
  // The same on the row that starts at row, device row y inside the clip.
  void PaintRowSpan(uint32_t* row, int64_t y, int64_t x0, int64_t x1, Paint const& paint) {
    x0 = std::max(x0, clipX0);
    x1 = std::min(x1, clipX1);
    if (x0 >= x1) return;
    if (!paint.stipple) {
      PaintSolidRun(row + x0, size_t(x1 - x0), paint.value);
      return;
    }
    const uint8_t bits = paint.rows[(y - originY) & 7];
    if (bits == 0) return;
    if (bits == 0xFF) {
      PaintSolidRun(row + x0, size_t(x1 - x0), paint.value);
      return;
    }
    const size_t n = size_t(x1 - x0);
    const int phase = int((x0 - originX) & 7);
    if (n > 16) {
      vorn_raster::PaintStippleSpan(row + x0, n, paint.value, function, bits, phase);
      return;
    }
    // A short run in place, as PaintSolidRun does: pixel i takes bit 7 - ((phase + i) & 7).
    const uint32_t pattern = (uint32_t(bits) << phase) | (uint32_t(bits) >> (8 - phase));
    uint32_t* d = row + x0;
    const uint32_t value = paint.value;
    auto mask = [pattern](size_t i) { return 0u - ((pattern >> (7 - (i & 7))) & 1u); };
    switch (function) {
      case VORN_COPY:
        for (size_t i = 0; i < n; ++i) d[i] = (d[i] & ~mask(i)) | (value & mask(i));
        break;
      case VORN_AND:
        for (size_t i = 0; i < n; ++i) d[i] &= value | ~mask(i);
        break;
      case VORN_OR:
        for (size_t i = 0; i < n; ++i) d[i] |= value & mask(i);
        break;
      default:
        vorn_raster::PaintStippleSpan(d, n, value, function, bits, phase);
        break;
    }
  }
  // n pixels from d with the value: the short runs of small figures in place, the long ones
  // through the vectorised kernel.
  void PaintSolidRun(uint32_t* d, size_t n, uint32_t value) {
    if (n > 16)
      vorn_raster::PaintSolidSpan(d, n, value, function);
    else
      vorn_raster::PaintSolidPixels(d, n, value, function);
  }
  void PaintPixel(int64_t x, int64_t y, uint32_t value) {
    if (x < clipX0 || x >= clipX1 || y < clipY0 || y >= clipY1) return;
    uint32_t& d = pixels[size_t(y) * size_t(width) + size_t(x)];
    d = vorn_raster::ApplyFunction(d, value, function);
  }
  bool ClipIsEmpty() const { return clipX1 <= clipX0 || clipY1 <= clipY0; }

  // Device points of a call, offsets applied, into pathPoints.
  void LoadPath(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff);
  // The pen along pathPoints (closed joins the last point to the first).
  void StrokePath(bool closed);
  void ThinSegment(DevicePoint p, DevicePoint q, Paint const& paint);
  void WideStroke(bool closed, Paint const& paint);
  void FillPath(int32_t fillRule, Paint const& paint);
  // Puts active in the order of the edges' crossings of the row.
  void SortActiveEdges();
  // Counts the work of one fill row; true when the stop probe asks to stop.
  bool StopAfterRow(int64_t edgesCrossed);
  // Fill and thin outline of an axis-aligned rectangle in pathPoints, painted as spans; false
  // (nothing painted) for any other path, an empty rectangle or a wide pen.
  bool DrawAxisRectangle();
  // Ring of the rectangle or ellipse: fill and outline.
  void DrawBoxFigure(int32_t x, int32_t y, int32_t w, int32_t h, bool ellipse);
  void DrawTextAt(std::string const& text, int32_t x, int32_t y, double degrees);
  // An upright text whose box lies inside the clip, from the thread's kept pictures; false
  // when the text is to be drawn by DrawTextAt.
  bool DrawKeptText(std::string const& text, int32_t x, int32_t y);

  // The pixels, in memory of their own aligned to the system's large pages (see Create).
  struct FreePixels {
    void operator()(uint32_t* p) const noexcept;
  };
  std::unique_ptr<uint32_t[], FreePixels> pixels;
  int32_t width = 0;
  int32_t height = 0;

  SVORNPen pen;
  SVORNBrush brush;
  SVORNBrush background;
  int32_t backgroundMode = VORN_BG_TRANSPARENT;
  SVORNColour textForeground;
  SVORNFont font;
  int32_t function = VORN_COPY;
  int32_t originX = 0;
  int32_t originY = 0;
  // The clip in device units, half-open, always inside the surface.
  int64_t clipX0 = 0;
  int64_t clipY0 = 0;
  int64_t clipX1 = 0;
  int64_t clipY1 = 0;

  // Scratch kept between calls so drawing allocates nothing once warm.
  std::vector<DevicePoint> pathPoints;
  // A polygon edge stepped row by row: x.q is the first pixel whose centre is at or right of
  // the edge's crossing of the row's centre line.
  struct Edge {
    int64_t yStart;  // first row crossed (inside the clip)
    int64_t yEnd;    // row after the last
    vorn_raster::CeilStepper x;
    int32_t dir;     // +1 downward, -1 upward
  };
  std::vector<Edge> edges;
  std::vector<Edge*> active;
  // The fill's ring: pathPoints without the vertices that change no crossing.
  std::vector<DevicePoint> ring;
  std::vector<Span> spans;
  std::vector<uint32_t> blitScratch;
  uint64_t scanWork = 0;
  std::function<bool()> stopProbe;
  int64_t stopProbeCount = 0;
  int64_t workSinceProbe = 0;
};
