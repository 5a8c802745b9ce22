// Lines, polylines and polygons: the thin-line stepper, the wide-pen union and the polygon
// scan converter. Every pixel decision is exact integer arithmetic except the wide pen's,
// which measures distances in double precision.

#include <algorithm>
#include <cmath>

#include "raster_surface.h"

using vorn_raster::CeilStepper;
using vorn_raster::i128;

void CVORNRasterSurface::LoadPath(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff) {
  pathPoints.clear();
  if (n <= 0 || !points) return;
  pathPoints.reserve(size_t(n));
  for (int i = 0; i < n; ++i)
    pathPoints.push_back({DeviceX(int64_t(points[i].x) + xoff), DeviceY(int64_t(points[i].y) + yoff)});
}

void CVORNRasterSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SVORNPoint pts[2] = {{x1, y1}, {x2, y2}};
  DrawLines(2, pts, 0, 0);
}

void CVORNRasterSurface::DrawLines(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff) {
  if (!pixels || n < 2 || !points || !PenVisible() || ClipIsEmpty()) return;
  LoadPath(n, points, xoff, yoff);
  StrokePath(false);
}

void CVORNRasterSurface::DrawPolygon(int n, SVORNPoint const* points, int32_t xoff, int32_t yoff,
                                     int32_t fillRule) {
  if (!pixels || n < 2 || !points || ClipIsEmpty()) return;
  LoadPath(n, points, xoff, yoff);
  if (DrawAxisRectangle()) return;
  if (BrushVisible() && n >= 3) FillPath(fillRule, BrushPaint());
  if (PenVisible()) StrokePath(true);
}

void CVORNRasterSurface::StrokePath(bool closed) {
  const size_t n = pathPoints.size();
  if (n < 2) return;
  if (pen.width >= 2) {
    WideStroke(closed, PenPaint());
    return;
  }
  const Paint paint = PenPaint();
  // The outlines of small figures repeat device points often; a segment of no length paints
  // nothing, and is not handed to the stepper.
  auto segment = [&](DevicePoint p, DevicePoint q) {
    if (p.x != q.x || p.y != q.y) ThinSegment(p, q, paint);
  };
  for (size_t i = 0; i + 1 < n; ++i) segment(pathPoints[i], pathPoints[i + 1]);
  if (closed) segment(pathPoints[n - 1], pathPoints[0]);
}

// From p to q, q excluded. Along the major axis every step gets the minor coordinate
// ceil(exact - 1/2): with p = (a, b) and the major difference D, the minor difference E, that
// is ceil((2 b D + 2 (t - a) E - D) / (2 D)) at major coordinate t, stepped exactly.
void CVORNRasterSurface::ThinSegment(DevicePoint p, DevicePoint q, Paint const& paint) {
  const int64_t dx = q.x - p.x, dy = q.y - p.y;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t a = xMajor ? p.x : p.y, b = xMajor ? p.y : p.x;
  const int64_t D = xMajor ? dx : dy, E = xMajor ? dy : dx;
  // The major coordinates run [from, to): q's is left out.
  int64_t from = D > 0 ? a : a + D + 1;
  int64_t to = D > 0 ? a + D : a + 1;
  const int64_t lo = xMajor ? clipX0 : clipY0, hi = xMajor ? clipX1 : clipY1;
  from = std::max(from, lo);
  to = std::min(to, hi);
  if (from >= to) return;
  if (E == 0) {
    // Horizontal or vertical: the minor coordinate is b all along, and no division is needed.
    if (xMajor) {
      if (b >= clipY0 && b < clipY1)
        vorn_raster::PaintSolidSpan(pixels.get() + size_t(b) * size_t(width) + size_t(from),
                                    size_t(to - from), paint.value, function);
    } else if (b >= clipX0 && b < clipX1) {
      uint32_t* d = pixels.get() + size_t(from) * size_t(width) + size_t(b);
      for (int64_t t = from; t < to; ++t, d += width)
        *d = vorn_raster::ApplyFunction(*d, paint.value, function);
    }
    return;
  }
  const int64_t sign = D > 0 ? 1 : -1;
  const i128 K = sign * (i128(2) * b * D + i128(2) * (from - a) * E - D);
  CeilStepper minor;
  minor.Init(K, 2 * D * sign, 2 * E * sign);
  // The major coordinate is inside the clip already; the minor one is tested per pixel. One
  // loop per function, so that the pixel's update is not a switch.
  const int64_t minorLo = xMajor ? clipY0 : clipX0, minorHi = xMajor ? clipY1 : clipX1;
  const size_t majorStep = xMajor ? 1 : size_t(width), minorStep = xMajor ? size_t(width) : 1;
  uint32_t* const base = pixels.get();
  const uint32_t value = paint.value;
  auto walk = [&](auto op) {
    for (int64_t t = from; t < to; ++t, minor.Step()) {
      const int64_t m = minor.q;
      if (m < minorLo || m >= minorHi) continue;
      uint32_t& d = base[size_t(t) * majorStep + size_t(m) * minorStep];
      d = op(d);
    }
  };
  switch (function) {
    case VORN_COPY: walk([value](uint32_t) { return value; }); break;
    case VORN_AND: walk([value](uint32_t d) { return d & value; }); break;
    case VORN_OR: walk([value](uint32_t d) { return d | value; }); break;
    case VORN_XOR: walk([value](uint32_t d) { return d ^ value; }); break;
    case VORN_INVERT: walk([](uint32_t d) { return ~d & 0xFFFFFFu; }); break;
    default: break;
  }
}

namespace {

// The points within r of the segment p-q, row by row; what does not change along the rows is
// worked out once.
class CCapsule {
 public:
  CCapsule(double px, double py, double qx, double qy, double r)
      : px(px), py(py), qx(qx), qy(qy), r(r), dx(qx - px), dy(qy - py), L2(dx * dx + dy * dy),
        rl(L2 > 0 && dy != 0 ? r * std::sqrt(L2) : 0) {}

  // The x interval of the points of row line y within r of the segment; false when empty.
  bool Row(double y, double& lo, double& hi) const {
    bool any = false;
    auto take = [&](double a, double b) {
      if (a > b) return;
      lo = any ? std::min(lo, a) : a;
      hi = any ? std::max(hi, b) : b;
      any = true;
    };
    for (int end = 0; end < 2; ++end) {
      const double cx = end ? qx : px, cy = end ? qy : py;
      const double h = y - cy;
      if (std::fabs(h) <= r) {
        const double s = std::sqrt(r * r - h * h);
        take(cx - s, cx + s);
      }
    }
    if (L2 > 0) {
      const double h = y - py;
      if (dy == 0) {
        if (std::fabs(h) <= r) take(std::min(px, qx), std::max(px, qx));
      } else {
        // |dx h - dy u| <= r L and 0 <= dx u + dy h <= L^2 with u = x - px.
        double a = (dx * h - rl) / dy, b = (dx * h + rl) / dy;
        if (a > b) std::swap(a, b);
        if (dx != 0) {
          double c = -dy * h / dx, d = (L2 - dy * h) / dx;
          if (c > d) std::swap(c, d);
          a = std::max(a, c);
          b = std::min(b, d);
          take(px + a, px + b);
        } else if (dy * h >= 0 && dy * h <= L2) {
          take(px + a, px + b);
        }
      }
    }
    return any;
  }

 private:
  double px, py, qx, qy, r;
  double dx, dy, L2, rl;
};

}  // namespace

// Integer coordinates name pixel centres; each centre is sampled this far down and right, so
// that one on the border of a stroke belongs to its top and left sides only.
constexpr double kCentreBias = 1.0 / 1024;

void CVORNRasterSurface::WideStroke(bool closed, Paint const& paint) {
  const size_t n = pathPoints.size();
  const double r = pen.width * 0.5;
  const int64_t reach = int64_t(std::ceil(r)) + 1;
  spans.clear();
  const size_t segments = closed ? n : n - 1;
  // One segment gives one span per row, rows in order: nothing to unite, painted as made.
  const bool alone = segments == 1;
  for (size_t i = 0; i < segments; ++i) {
    DevicePoint p = pathPoints[i], q = pathPoints[(i + 1) % n];
    const CCapsule capsule(double(p.x), double(p.y), double(q.x), double(q.y), r);
    const int64_t ya = std::max(std::min(p.y, q.y) - reach, clipY0);
    const int64_t yb = std::min(std::max(p.y, q.y) + reach, clipY1 - 1);
    for (int64_t y = ya; y <= yb; ++y) {
      double lo = 0, hi = 0;
      if (!capsule.Row(double(y) + kCentreBias, lo, hi)) continue;
      // Pixel centres x + bias within [lo, hi], kept near the clip.
      lo = std::max(lo, double(clipX0) - 1.0);
      hi = std::min(hi, double(clipX1) + 1.0);
      const int64_t x0 = int64_t(std::ceil(lo - kCentreBias));
      const int64_t x1 = int64_t(std::floor(hi - kCentreBias)) + 1;
      if (x0 >= x1) continue;
      if (alone)
        PaintSpan(y, x0, x1, paint);
      else
        spans.push_back({y, x0, x1});
    }
  }
  if (alone) return;
  std::sort(spans.begin(), spans.end(), [](Span const& s, Span const& t) {
    return s.y != t.y ? s.y < t.y : s.x0 < t.x0;
  });
  // One union: overlapping spans of a row merge before they are painted.
  for (size_t i = 0; i < spans.size();) {
    Span cur = spans[i++];
    while (i < spans.size() && spans[i].y == cur.y && spans[i].x0 <= cur.x1)
      cur.x1 = std::max(cur.x1, spans[i++].x1);
    PaintSpan(cur.y, cur.x0, cur.x1, paint);
  }
}

namespace {

// Whether the four points (an optional fifth closing the ring) are an axis-aligned rectangle.
bool IsAxisRectangle(std::vector<CVORNRasterSurface::DevicePoint> const& p) {
  size_t n = p.size();
  if (n == 5 && p[4].x == p[0].x && p[4].y == p[0].y) n = 4;
  if (n != 4) return false;
  const bool a = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  const bool b = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  return a || b;
}

}  // namespace

bool CVORNRasterSurface::DrawAxisRectangle() {
  if (!IsAxisRectangle(pathPoints)) return false;
  const int64_t x0 = std::min(pathPoints[0].x, pathPoints[2].x);
  const int64_t x1 = std::max(pathPoints[0].x, pathPoints[2].x);
  const int64_t y0 = std::min(pathPoints[0].y, pathPoints[2].y);
  const int64_t y1 = std::max(pathPoints[0].y, pathPoints[2].y);
  const bool withPen = PenVisible();
  // An empty rectangle's outline runs back over itself, and a wide pen has its own union.
  if (x0 == x1 || y0 == y1 || (withPen && pen.width >= 2)) return false;
  if (BrushVisible()) {
    const Paint paint = BrushPaint();
    for (int64_t y = std::max(y0, clipY0), ye = std::min(y1, clipY1); y < ye; ++y)
      PaintSpan(y, x0, x1, paint);
  }
  if (!withPen) return true;
  // The four thin segments of the closed path, each without its end point, paint the border
  // of [x0, x1] x [y0, y1], every pixel once, whichever corner the path starts at and in
  // either direction.
  const Paint paint = PenPaint();
  PaintSpan(y0, x0, x1 + 1, paint);
  PaintSpan(y1, x0, x1 + 1, paint);
  for (int64_t y = std::max(y0 + 1, clipY0), ye = std::min(y1, clipY1); y < ye; ++y) {
    PaintPixel(x0, y, paint.value);
    PaintPixel(x1, y, paint.value);
  }
  return true;
}

// The active edges are kept in the order of their crossings. The row before leaves them nearly
// in order, so an insertion sort, until it has moved a few times as many edges as there are:
// then the rest of the row is disordered (edges that start together, edges crossing within a
// pixel) and a full sort takes over, so that a row costs O(n log n) at most. Crossings at the
// same x may come in any order; the spans between them are empty.
void CVORNRasterSurface::SortActiveEdges() {
  const size_t n = active.size();
  const size_t budget = 4 * n + 64;
  size_t moved = 0;
  for (size_t i = 1; i < n; ++i) {
    Edge* e = active[i];
    const int64_t x = e->x.q;
    size_t j = i;
    for (; j > 0 && active[j - 1]->x.q > x; --j) active[j] = active[j - 1];
    active[j] = e;
    moved += i - j;
    if (moved > budget) {
      auto byCrossing = [](Edge const* a, Edge const* b) { return a->x.q < b->x.q; };
      std::sort(active.begin() + ptrdiff_t(i + 1), active.end(), byCrossing);
      std::inplace_merge(active.begin(), active.begin() + ptrdiff_t(i + 1), active.end(),
                         byCrossing);
      return;
    }
  }
}

bool CVORNRasterSurface::StopAfterRow(int64_t edgesCrossed) {
  if (!stopProbe) return false;
  // A row costs at least kStopCheckWork / kStopCheckRows, so that sparse rows are counted too.
  workSinceProbe += std::max(edgesCrossed, kStopCheckWork / kStopCheckRows);
  if (workSinceProbe < kStopCheckWork) return false;
  workSinceProbe = 0;
  ++stopProbeCount;
  return stopProbe();
}

void CVORNRasterSurface::FillPath(int32_t fillRule, Paint const& paint) {
  const size_t n = pathPoints.size();
  if (IsAxisRectangle(pathPoints)) {
    const int64_t x0 = std::min(pathPoints[0].x, pathPoints[2].x);
    const int64_t x1 = std::max(pathPoints[0].x, pathPoints[2].x);
    const int64_t y0 = std::max(std::min(pathPoints[0].y, pathPoints[2].y), clipY0);
    const int64_t y1 = std::min(std::max(pathPoints[0].y, pathPoints[2].y), clipY1);
    for (int64_t y = y0; y < y1; ++y) PaintSpan(y, x0, x1, paint);
    return;
  }
  // Integer coordinates name pixel centres, as for the thin lines, so the fill meets the
  // outline a pen draws along the same edges. Edges crossing the rows y in [top, bottom),
  // limited to the clip. From the top end (x0, y0) to (x1, y1), the first covered pixel of
  // row y is ceil((2 x0 DY + 2 (y - y0) DX) / (2 DY)): a centre on an edge belongs to the span
  // on its right.
  // A vertex on the line through its neighbours changes no crossing: the two edges either
  // continue each other (one edge crosses each row where they did) or run back over each other
  // (two crossings at the same x with opposite directions, which change neither rule's
  // inside). Leaving such vertices out keeps every pixel; a ring that zigzags along a pixel
  // column (many vertices per device pixel) shrinks to its outline.
  ring.clear();
  for (size_t i = 0; i < n; ++i) {
    ring.push_back(pathPoints[i]);
    while (ring.size() >= 3) {
      DevicePoint const& a = ring[ring.size() - 3];
      DevicePoint const& b = ring[ring.size() - 2];
      DevicePoint const& c = ring.back();
      if (i128(b.x - a.x) * (c.y - a.y) != i128(b.y - a.y) * (c.x - a.x)) break;
      ring[ring.size() - 2] = c;
      ring.pop_back();
    }
  }
  const size_t m = ring.size();
  edges.clear();
  for (size_t i = 0; i < m; ++i) {
    DevicePoint p = ring[i], q = ring[(i + 1) % m];
    if (p.y == q.y) continue;
    const int32_t dir = p.y < q.y ? 1 : -1;
    if (dir < 0) std::swap(p, q);
    const int64_t ys = std::max(p.y, clipY0), ye = std::min(q.y, clipY1);
    if (ys >= ye) continue;
    const int64_t DX = q.x - p.x, DY = q.y - p.y;
    Edge e;
    e.yStart = ys;
    e.yEnd = ye;
    e.dir = dir;
    e.x.Init(i128(2) * p.x * DY + i128(2 * (ys - p.y)) * DX, 2 * DY, 2 * DX);
    edges.push_back(e);
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(),
            [](Edge const& a, Edge const& b) { return a.yStart < b.yStart; });
  active.clear();
  size_t next = 0;
  int64_t y = edges[0].yStart;
  const bool winding = fillRule == VORN_WINDING_RULE;
  while (next < edges.size() || !active.empty()) {
    if (active.empty()) y = std::max(y, edges[next].yStart);
    while (next < edges.size() && edges[next].yStart == y) active.push_back(&edges[next++]);
    SortActiveEdges();
    // Rows of the edges lie inside the clip.
    uint32_t* row = pixels.get() + size_t(y) * size_t(width);
    int32_t w = 0;
    int64_t start = 0;
    for (Edge const* e : active) {
      const bool wasInside = winding ? w != 0 : (w & 1) != 0;
      w += winding ? e->dir : 1;
      const bool inside = winding ? w != 0 : (w & 1) != 0;
      if (!wasInside && inside) start = e->x.q;
      else if (wasInside && !inside) PaintRowSpan(row, y, start, e->x.q, paint);
    }
    ++y;
    if (StopAfterRow(int64_t(active.size()))) return;
    size_t keep = 0;
    for (Edge* e : active) {
      if (e->yEnd <= y) continue;
      e->x.Step();
      active[keep++] = e;
    }
    active.resize(keep);
  }
}
