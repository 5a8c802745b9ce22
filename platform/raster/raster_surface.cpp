/*
 * Keeps a surface's pixels and drawing state, and paints points, rectangles, ellipses and blits
 * into it. Pixels arrive through Create or Swap; until then the buffer is null, which the painting
 * calls test before they touch it. Drawing calls turn logical coordinates into device ones through
 * the origin, take the pen or brush as a Paint and hand half-open row spans to PaintSpan, which
 * applies the clip, the stipple and the logical function. Blit writes rows directly, so it cuts
 * its rectangle to clip and surfaces first.
 */
#include "raster_surface.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pages.h"
#include "raster_math.h"
#include "raster_span.h"

using vorn_raster::Clamp;
using vorn_raster::i128;

namespace {

// Memory for bytes of pixels. A picture of a window's size or more is aligned to a large page
// and asked to be backed by large pages: figures scattered over it touch a new page with almost
// every row they paint, and with small pages each of those rows waits for an address
// translation.
uint32_t* AllocatePixels(size_t bytes) {
  if (bytes < kVORNLargePage) return static_cast<uint32_t*>(std::malloc(bytes));
  // aligned_alloc wants a size that is a multiple of the alignment: one byte over a large page
  // takes two.
  const size_t rounded = (bytes + kVORNLargePage - 1) / kVORNLargePage * kVORNLargePage;
  void* memory = std::aligned_alloc(kVORNLargePage, rounded);
  // The advice is only a hint, so its result is ignored: the memory works the same with small
  // pages.
  if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE);
  return static_cast<uint32_t*>(memory);
}

}  // namespace

// Memory from malloc and from aligned_alloc both goes back through free, so one deleter serves
// both paths of AllocatePixels.
void CVORNRasterSurface::FreePixels::operator()(uint32_t* p) const noexcept { std::free(p); }

CVORNRasterSurface::CVORNRasterSurface() {
  background = SVORNBrush::Solid({255, 255, 255, true});
  brush = SVORNBrush::Solid({255, 255, 255, true});
}

CVORNRasterSurface::~CVORNRasterSurface() = default;

void CVORNRasterSurface::Swap(CVORNRasterSurface& other) {
  std::swap(pixels, other.pixels);
  std::swap(width, other.width);
  std::swap(height, other.height);
  // The clip must follow the buffer: PaintSpan checks rows and columns against the clip alone, and
  // bounds left from a larger surface would let it write past a smaller one.
  for (CVORNRasterSurface* s : {this, &other}) {
    s->originX = s->originY = 0;
    s->clipX0 = s->clipY0 = 0;
    s->clipX1 = s->width;
    s->clipY1 = s->height;
  }
}

bool CVORNRasterSurface::Create(int32_t w, int32_t h) {
  // Everything is reset before the checks, so each early return leaves a null buffer with size and
  // clip at 0. The old pixels are freed before the new ones are allocated. The stop probe is kept.
  pixels.reset();
  width = height = 0;
  pen = SVORNPen{};
  brush = SVORNBrush::Solid({255, 255, 255, true});
  background = SVORNBrush::Solid({255, 255, 255, true});
  backgroundMode = VORN_BG_TRANSPARENT;
  textForeground = SVORNColour{};
  font = SVORNFont{};
  function = VORN_COPY;
  originX = originY = 0;
  clipX0 = clipY0 = clipX1 = clipY1 = 0;
  scanWork = 0;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  const uint64_t count = uint64_t(w) * uint64_t(h);
  // The side limit alone is not enough: 32767 x 32767 pixels need almost 4 GiB. 16384 x 16384 is
  // exactly 1 GiB and passes.
  if (count * sizeof(uint32_t) > kMaxBytes) return false;
  pixels.reset(AllocatePixels(count * sizeof(uint32_t)));
  if (!pixels) return false;
  std::memset(pixels.get(), 0, count * sizeof(uint32_t));
  width = w;
  height = h;
  clipX1 = w;
  clipY1 = h;
  return true;
}

uint32_t CVORNRasterSurface::Pixel(int32_t x, int32_t y) const {
  // Outside the surface the answer is 0, the same as a black pixel. An inert surface has width 0,
  // so its null buffer is never read.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void CVORNRasterSurface::Fill(uint32_t value) {
  if (!pixels) return;
  std::fill_n(pixels.get(), size_t(width) * size_t(height), value & 0xFFFFFFu);
}

bool CVORNRasterSurface::WritePNG(std::string const& path) const {
  if (!pixels) return false;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
  // Cairo reads the pixels in place, and rows here are packed without padding, so any other stride
  // would skew the picture.
  if (stride != width * 4) return false;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.get()), CAIRO_FORMAT_RGB24, width, height, stride);
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

void CVORNRasterSurface::SetPen(SVORNPen const& p) { pen = p; }
void CVORNRasterSurface::SetBrush(SVORNBrush const& b) { brush = b; }

void CVORNRasterSurface::SetLogicalFunction(int32_t f) {
  switch (f) {
    case VORN_XOR:
    case VORN_INVERT:
    case VORN_COPY:
    case VORN_AND:
    case VORN_OR:
      function = f;
      break;
    // An unknown function keeps the one in force.
    default:
      break;
  }
}

// The clip is held in device units and stays where it is when the origin moves; stipple patterns
// move with the origin.
void CVORNRasterSurface::SetDeviceOrigin(int32_t x, int32_t y) {
  originX = x;
  originY = y;
}

void CVORNRasterSurface::SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
  // An empty region closes the clip, and later regions only intersect it, so it stays closed until
  // DestroyClippingRegion, Create or Swap.
  if (w <= 0 || h <= 0) {
    clipX1 = clipX0;
    clipY1 = clipY0;
    return;
  }
  clipX0 = std::max(clipX0, DeviceX(x));
  clipY0 = std::max(clipY0, DeviceY(y));
  clipX1 = std::min(clipX1, DeviceX(int64_t(x) + w));
  clipY1 = std::min(clipY1, DeviceY(int64_t(y) + h));
  // Regions that do not meet give an empty clip, not a reversed one: 80..100 cut with 10..30 gives
  // 80..30, then 80..80.
  if (clipX1 < clipX0) clipX1 = clipX0;
  if (clipY1 < clipY0) clipY1 = clipY0;
}

// Opens the whole surface; earlier regions are not stacked, so none comes back.
void CVORNRasterSurface::DestroyClippingRegion() {
  clipX0 = clipY0 = 0;
  clipX1 = width;
  clipY1 = height;
}

void CVORNRasterSurface::GetSize(int32_t& w, int32_t& h) const {
  w = width;
  h = height;
}

void CVORNRasterSurface::Clear() {
  // Only a transparent style or an invalid colour is singled out: a stipple background clears with
  // its plain colour.
  if (background.style == VORN_BRUSH_TRANSPARENT || !background.colour.ok) return;
  Fill(background.colour.Pixel());
}

CVORNRasterSurface::Paint CVORNRasterSurface::PenPaint() const {
  Paint p;
  p.value = pen.colour.Pixel();
  return p;
}

CVORNRasterSurface::Paint CVORNRasterSurface::BrushPaint() const {
  Paint p;
  p.value = brush.colour.Pixel();
  if (brush.style == VORN_BRUSH_STIPPLE) {
    std::memcpy(p.rows, brush.rows, 8);
    // A pattern of all ones paints every pixel: it is the solid brush, and its spans are filled
    // without a mask.
    static constexpr uint8_t kAllOnes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    p.stipple = std::memcmp(p.rows, kAllOnes, 8) != 0;
  }
  return p;
}

void CVORNRasterSurface::DrawPoint(int32_t x, int32_t y) {
  if (!pixels || !PenVisible()) return;
  PaintPixel(DeviceX(x), DeviceY(y), pen.colour.Pixel());
}

namespace {

// [a, b) of the ellipse inscribed in [x0, x0+w) x [y0, y0+h) on device row py (w, h > 0);
// false when the row holds none of it.
bool EllipseRow(int64_t x0, int64_t y0, int64_t w, int64_t h, int64_t py, int64_t& a, int64_t& b) {
  if (py < y0 || py >= y0 + h) return false;
  if (w * h < (int64_t(1) << 31)) {
    // Every figure of a picture: the same values in 64 bits (wh^2 and A^2 below 2^62), and the
    // root from a double corrected to the exact floor. A right shift is a floor division by 2.
    const int64_t wh = w * h;
    // Solving the ellipse inequality for the column gives |2px - c| <= k, with k = floor(sqrt(R) /
    // h), so px runs from ceil((c - k) / 2) to floor((c + k) / 2). For a 4 x 4 figure at 0, row 0:
    // A = -12, R = 112, r = 10, k = 2, c = 3, giving [1, 3). Row 1 has R = 240, k = 3, giving [0,
    // 4).
    const int64_t A = (2 * (py - y0) + 1 - h) * w;
    const int64_t R = wh * wh - A * A;
    if (R < 0) return false;
    int64_t r = int64_t(std::sqrt(double(R)));
    while (r > 0 && r * r > R) --r;
    while ((r + 1) * (r + 1) <= R) ++r;
    const int64_t k = r / h;
    const int64_t c = 2 * x0 + w - 1;
    a = (c - k + 1) >> 1;
    b = ((c + k) >> 1) + 1;
    // A row can cross the ellipse between two pixel centres: c = 1 and k = 0 give a = b = 1, an
    // empty row.
    return a < b;
  }
  // Clamped coordinates allow sides up to 2^31, so wh^2 can reach 2^124 and needs 128 bits.
  const i128 wh = i128(w) * h;
  const i128 A = i128(2 * (py - y0) + 1 - h) * w;
  const i128 R = wh * wh - A * A;
  if (R < 0) return false;
  const i128 k = vorn_raster::ISqrt(R) / h;
  a = int64_t(vorn_raster::CeilDiv(i128(2 * x0 + w - 1) - k, 2));
  b = int64_t(vorn_raster::FloorDiv(i128(2 * x0 + w - 1) + k, 2)) + 1;
  return a < b;
}

}  // namespace

void CVORNRasterSurface::DrawBoxFigure(int32_t x, int32_t y, int32_t w, int32_t h, bool ellipse) {
  if (!pixels || w <= 0 || h <= 0 || ClipIsEmpty()) return;
  const bool withPen = PenVisible();
  const bool withBrush = BrushVisible();
  if (!withPen && !withBrush) return;
  const int64_t x0 = DeviceX(x), y0 = DeviceY(y);
  // Each edge is clamped by itself, so a figure wholly beyond the coordinate limit ends up with no
  // width or height.
  const int64_t x1 = DeviceX(int64_t(x) + w), y1 = DeviceY(int64_t(y) + h);
  const int64_t W = x1 - x0, H = y1 - y0;
  if (W <= 0 || H <= 0) return;
  // The inset figure: what the brush fills when there is a pen.
  const int64_t p = withPen ? std::max<int64_t>(1, pen.width) : 0;
  // A width of 10 with a pen of 3 leaves 4 for the brush; with a pen of 5 nothing is left, and the
  // pen paints the whole figure.
  const int64_t iw = W - 2 * p, ih = H - 2 * p;
  const bool inset = iw > 0 && ih > 0;
  const Paint penPaint = PenPaint();
  const Paint brushPaint = BrushPaint();
  // Rows outside the clip are never stepped through, however tall the figure is.
  const int64_t ya = std::max(y0, clipY0), yb = std::min(y1, clipY1);
  for (int64_t py = ya; py < yb; ++py) {
    ++scanWork;
    int64_t a = x0, b = x1;
    if (ellipse && !EllipseRow(x0, y0, W, H, py, a, b)) continue;
    if (!withPen) {
      PaintSpan(py, a, b, brushPaint);
      continue;
    }
    int64_t c = 0, d = 0;
    bool inner = inset && py >= y0 + p && py < y0 + p + ih;
    if (inner) {
      c = x0 + p;
      d = x0 + p + iw;
      if (ellipse) inner = EllipseRow(x0 + p, y0 + p, iw, ih, py, c, d);
    }
    // Rows in the top or bottom border, or where the inset ellipse holds no pixel, belong to the
    // pen from edge to edge.
    if (!inner) {
      PaintSpan(py, a, b, penPaint);
      continue;
    }
    // The three spans do not overlap, so XOR or INVERT changes each pixel once. Width 10 with a
    // pen of 1 gives brush [1, 9) and pen [0, 1) and [9, 10).
    if (withBrush) PaintSpan(py, c, d, brushPaint);
    PaintSpan(py, a, c, penPaint);
    PaintSpan(py, d, b, penPaint);
  }
}

void CVORNRasterSurface::DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawBoxFigure(x, y, w, h, false);
}

void CVORNRasterSurface::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) {
  DrawBoxFigure(x, y, w, h, true);
}

bool CVORNRasterSurface::Blit(int32_t xd, int32_t yd, int32_t w, int32_t h,
                              CVORNRasterSurface* source, int32_t xs, int32_t ys, int32_t rop,
                              bool useMask, SVORNColour maskColour) {
  if (!source || !source->pixels || !pixels) return false;
  if (!vorn_raster::IsFunction(rop)) return false;
  // Having nothing to copy counts as success; false is for a missing buffer or an unknown rop.
  if (w <= 0 || h <= 0) return true;
  // Destination and source device rectangles, then the part inside both surfaces and the clip.
  int64_t dx0 = DeviceX(xd), dy0 = DeviceY(yd);
  int64_t sx0 = source->DeviceX(xs), sy0 = source->DeviceY(ys);
  // The bounds are offsets from both rectangles' corners, so cutting one side cuts the other
  // equally. With xd = -5, xs = 0, w = 20, a source 12 wide and clip 0..100, lo = 5 and hi = 12:
  // source columns 5..11 land on 0..6. The source's origin counts, its clip does not.
  int64_t lo = std::max({clipX0 - dx0, -sx0, int64_t(0)});
  int64_t hi = std::min({clipX1 - dx0, int64_t(source->width) - sx0, int64_t(w)});
  int64_t top = std::max({clipY0 - dy0, -sy0, int64_t(0)});
  int64_t bottom = std::min({clipY1 - dy0, int64_t(source->height) - sy0, int64_t(h)});
  if (lo >= hi || top >= bottom) return true;
  const size_t cols = size_t(hi - lo);
  const size_t rows = size_t(bottom - top);
  const uint32_t mask = maskColour.Pixel();
  // A self-blit reads the whole block before it writes.
  const bool self = source == this;
  if (self) {
    // Without the copy, a block moved one pixel right would read back what it had just written and
    // smear its first column along the row.
    blitScratch.resize(cols * rows);
    for (size_t r = 0; r < rows; ++r)
      std::memcpy(&blitScratch[r * cols],
                  &pixels[size_t(sy0 + top + int64_t(r)) * size_t(width) + size_t(sx0 + lo)],
                  cols * sizeof(uint32_t));
  }
  for (size_t r = 0; r < rows; ++r) {
    uint32_t const* s =
        self ? &blitScratch[r * cols]
             : &source->pixels[size_t(sy0 + top + int64_t(r)) * size_t(source->width) +
                               size_t(sx0 + lo)];
    uint32_t* d = &pixels[size_t(dy0 + top + int64_t(r)) * size_t(width) + size_t(dx0 + lo)];
    for (size_t c = 0; c < cols; ++c) {
      // A masked pixel is left alone even under INVERT, which ignores the source value otherwise.
      if (useMask && s[c] == mask) continue;
      // The rop passed in applies here, not the surface's own logical function.
      d[c] = vorn_raster::ApplyFunction(d[c], s[c], rop);
    }
  }
  return true;
}
