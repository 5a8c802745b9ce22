#include "gdsii_boundary_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "bool_engine.h"

namespace {

using Ring = std::vector<int32_t>;

// Every level halves the largest piece or so; this many levels hold any polygon of 2^31 points.
constexpr int kMaxDepth = 48;

struct SBounds {
  int64_t min[2] = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};
  int64_t max[2] = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()};
};

SBounds BoundsOf(Ring const& ring) {
  SBounds b;
  for (size_t i = 0; i + 1 < ring.size(); i += 2) {
    for (int axis = 0; axis < 2; ++axis) {
      b.min[axis] = std::min<int64_t>(b.min[axis], ring[i + axis]);
      b.max[axis] = std::max<int64_t>(b.max[axis], ring[i + axis]);
    }
  }
  return b;
}

// The part of ring between lo and hi on the axis (0 x, 1 y), as result rings into out. The
// engine sweeps its input along y, at a cost that grows with the number of edges a line of
// constant y crosses; transposed, it is given y for x and x for y (the result is the same).
bool Clip(Ring const& ring, SBounds const& bounds, int axis, int64_t lo, int64_t hi,
          bool transposed, std::vector<Ring>& out) {
  Bool_Engine engine;
  engine.SetDGrid(1.0);
  auto add = [&](double x, double y) {
    if (transposed) std::swap(x, y);
    engine.AddPoint(x, y);
  };
  if (!engine.StartPolygonAdd(GROUP_A)) return false;
  for (size_t i = 0; i + 1 < ring.size(); i += 2) add(ring[i], ring[i + 1]);
  engine.EndPolygonAdd();
  if (!engine.StartPolygonAdd(GROUP_B)) return false;
  const int other = 1 - axis;
  double from[2], to[2];
  from[axis] = static_cast<double>(lo);
  to[axis] = static_cast<double>(hi);
  from[other] = static_cast<double>(bounds.min[other] - 1);
  to[other] = static_cast<double>(bounds.max[other] + 1);
  add(from[0], from[1]);
  add(to[0], from[1]);
  add(to[0], to[1]);
  add(from[0], to[1]);
  engine.EndPolygonAdd();
  if (!engine.Do_Operation(BOOL_AND)) return false;
  while (engine.StartPolygonGet()) {
    Ring piece;
    piece.reserve(2 * static_cast<size_t>(std::max(engine.GetPolygonNumPoints(), 0)));
    while (engine.PolygonHasMorePoints()) {
      // Integer inputs on a grid of 1 give integer points within the polygon's range.
      const auto x = static_cast<int32_t>(std::lround(engine.GetPolygonXPoint()));
      const auto y = static_cast<int32_t>(std::lround(engine.GetPolygonYPoint()));
      piece.push_back(transposed ? y : x);
      piece.push_back(transposed ? x : y);
    }
    engine.EndPolygonGet();
    if (piece.size() >= 6) out.push_back(std::move(piece));
  }
  return true;
}

// The number of edges of the ring that cross the line at on the axis.
size_t Crossings(Ring const& ring, int axis, int64_t at) {
  size_t n = 0;
  const size_t count = ring.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    const int64_t a = ring[2 * i + axis];
    const int64_t b = ring[2 * ((i + 1) % count) + axis];
    if ((a < at && b > at) || (a > at && b < at)) ++n;
  }
  return n;
}

// A cut line on the axis inside (min, max): the coordinate next to the median vertex
// coordinate that no vertex has, where there is one, since edges that lie on the cut line
// make the engine's work grow with the square of their number; else the median itself. False
// when the ring spans less than two units on the axis.
bool CutLine(Ring const& ring, SBounds const& bounds, int axis, int64_t& at) {
  if (bounds.max[axis] - bounds.min[axis] < 2) return false;
  std::vector<int32_t> values;
  values.reserve(ring.size() / 2);
  for (size_t i = static_cast<size_t>(axis); i < ring.size(); i += 2) values.push_back(ring[i]);
  std::sort(values.begin(), values.end());
  const size_t median = values.size() / 2;
  at = std::clamp<int64_t>(values[median], bounds.min[axis] + 1, bounds.max[axis] - 1);
  // The free coordinate nearest the median: above the value at or after it, or below the one
  // before it, whichever is closer in vertex order.
  size_t up = median;
  while (up + 1 < values.size() && int64_t{values[up + 1]} - values[up] < 2) ++up;
  size_t down = median;
  while (down > 0 && int64_t{values[down]} - values[down - 1] < 2) --down;
  const bool hasUp = up + 1 < values.size();
  const bool hasDown = down > 0;
  if (hasUp && (!hasDown || up - median <= median - down)) {
    at = int64_t{values[up]} + 1;
  } else if (hasDown) {
    at = int64_t{values[down]} - 1;
  }
  return true;
}

size_t LargestPoints(std::vector<Ring> const& rings) {
  size_t n = 0;
  for (Ring const& r : rings) n = std::max(n, r.size() / 2);
  return n;
}

bool Cut(Ring const& ring, size_t maxPoints, int depth, std::vector<Ring>& pieces) {
  const size_t points = ring.size() / 2;
  if (points <= maxPoints) {
    pieces.push_back(ring);
    return true;
  }
  if (depth > kMaxDepth) return false;
  const SBounds bounds = BoundsOf(ring);
  int64_t at[2] = {0, 0};
  bool usable[2];
  for (int axis = 0; axis < 2; ++axis) usable[axis] = CutLine(ring, bounds, axis, at[axis]);
  // Transposed when more edges cross the middle of y than that of x (a comb of upright teeth).
  const bool transposed =
      usable[0] && usable[1] && Crossings(ring, 1, at[1]) > Crossings(ring, 0, at[0]);
  std::vector<Ring> best;
  size_t bestLargest = points;
  // Across y first; across x when that leaves a piece of more than three quarters.
  for (int axis : {1, 0}) {
    if (!usable[axis]) continue;
    std::vector<Ring> halves;
    if (!Clip(ring, bounds, axis, bounds.min[axis], at[axis], transposed, halves) ||
        !Clip(ring, bounds, axis, at[axis], bounds.max[axis], transposed, halves))
      return false;
    const size_t largest = LargestPoints(halves);
    if (largest < bestLargest) {
      best = std::move(halves);
      bestLargest = largest;
    }
    if (4 * bestLargest <= 3 * points) break;
  }
  if (bestLargest >= points) return false;
  for (Ring const& piece : best) {
    if (!Cut(piece, maxPoints, depth + 1, pieces)) return false;
  }
  return true;
}

}  // namespace

bool GDSIICutPolygon(std::vector<int32_t> const& xy, int maxPoints,
                     std::vector<std::vector<int32_t>>& pieces) {
  if (maxPoints < 4 || xy.size() < 6) return false;
  try {
    return Cut(xy, static_cast<size_t>(maxPoints), 0, pieces);
  } catch (...) {
    // Memory ran out.
    return false;
  }
}
