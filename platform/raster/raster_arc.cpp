// Arcs: the exact ring tests and the closed sector between start and end.

#include <algorithm>

#include "raster_surface.h"

using vorn_raster::i128;
using vorn_raster::ISqrt;

namespace {

struct Vec {
  i128 x;
  i128 y;
};

i128 Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// The closed sector from s counter-clockwise to e, in coordinates with y up.
class Sector {
 public:
  Sector(Vec s_, Vec e_, bool full_) : s(s_), e(e_), full(full_) {
    const i128 c = Cross(s, e);
    if (c == 0 && s.x * e.x + s.y * e.y > 0) full = true;
    turn = c > 0 ? 1 : (c < 0 ? -1 : 0);
  }
  bool Contains(Vec p) const {
    if (full) return true;
    if (turn > 0) return Cross(s, p) >= 0 && Cross(p, e) >= 0;
    if (turn < 0) return Cross(s, p) >= 0 || Cross(p, e) >= 0;
    return Cross(s, p) >= 0;  // a half turn
  }

 private:
  Vec s;
  Vec e;
  bool full;
  int turn = 0;
};

}  // namespace

void CVORNRasterSurface::DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc,
                                 int32_t yc) {
  if (!pixels || !PenVisible() || ClipIsEmpty()) return;
  const int64_t cx = DeviceX(xc), cy = DeviceY(yc);
  const int64_t sx = DeviceX(x1) - cx, sy = DeviceY(y1) - cy;
  const int64_t ex = DeviceX(x2) - cx, ey = DeviceY(y2) - cy;
  const i128 s2 = i128(sx) * sx + i128(sy) * sy;
  i128 R = ISqrt(s2);
  if (s2 - R * R > R) ++R;  // round(sqrt(s2)); no ties between integers
  const bool full = (sx == ex && sy == ey) || s2 == 0 || (ex == 0 && ey == 0);
  // Screen y grows downward; the sector is taken with y up.
  const Sector sector({sx, -sy}, {ex, -ey}, full);
  const uint32_t value = pen.colour.Pixel();
  const int64_t p = pen.width >= 2 ? pen.width : 0;
  const i128 R2 = R * R;
  // Candidate offsets lie within these radii; the exact test decides.
  const i128 outer = p ? (2 * R + p) / 2 + 1 : R + 2;
  const i128 inner = p ? std::max<i128>(0, (2 * R - p) / 2 - 1) : std::max<i128>(0, R - 2);
  const int64_t ya = std::max<int64_t>(int64_t(cy - outer), clipY0);
  const int64_t yb = std::min<int64_t>(int64_t(cy + outer) + 1, clipY1);
  for (int64_t py = ya; py < yb; ++py) {
    ++scanWork;
    const i128 dy = py - cy;
    const i128 dy2 = dy * dy;
    if (dy2 > outer * outer) continue;
    const i128 hiAbs = ISqrt(outer * outer - dy2);
    const i128 loAbs = inner * inner > dy2 ? ISqrt(inner * inner - dy2) : 0;
    // Both sides of the centre: dx in [-hiAbs, -loAbs] and [loAbs, hiAbs].
    for (int side = 0; side < 2; ++side) {
      i128 a = side ? loAbs : -hiAbs, b = side ? hiAbs : -loAbs;
      if (side && loAbs == 0) a = 1;  // dx = 0 belongs to the first side
      a = std::max<i128>(a, clipX0 - cx);
      b = std::min<i128>(b, clipX1 - 1 - cx);
      if (b >= a) scanWork += uint64_t(b - a + 1);
      for (i128 dx = a; dx <= b; ++dx) {
        const i128 d2 = dx * dx + dy2;
        bool on;
        if (p) {
          const i128 in = 2 * R - p;
          on = (in <= 0 || in * in <= 4 * d2) && 4 * d2 <= (2 * R + p) * (2 * R + p);
        } else if (R == 0) {
          on = d2 == 0;
        } else {
          const i128 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
          on = (ax <= ay && d2 - ay < R2 && R2 <= d2 + ay) ||
               (ax >= ay && d2 - ax < R2 && R2 <= d2 + ax);
        }
        if (on && sector.Contains({dx, -dy})) PaintPixel(int64_t(cx + dx), py, value);
      }
    }
  }
}
