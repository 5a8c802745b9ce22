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
// The most work (points times crossed edges) given to the engine for one cut: well under a
// second.
constexpr double kEngineWork = 1 << 26;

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

// The most edges of the ring that one line of constant coordinate on the axis crosses.
size_t MaxCrossings(Ring const& ring, int axis) {
  const size_t count = ring.size() / 2;
  // +1 where an edge begins to cross, -1 past its end; at equal coordinates ends come first.
  std::vector<std::pair<int32_t, int>> events;
  events.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    const int32_t a = ring[2 * i + axis];
    const int32_t b = ring[2 * ((i + 1) % count) + axis];
    if (a == b) continue;
    events.emplace_back(std::min(a, b), 1);
    events.emplace_back(std::max(a, b), -1);
  }
  std::sort(events.begin(), events.end());
  size_t active = 0, most = 0;
  for (auto const& e : events) {
    active = e.second > 0 ? active + 1 : active - 1;
    most = std::max(most, active);
  }
  return most;
}

// The point where the edge from a to b meets the line at on the axis, rounded to the grid; the
// same whichever way the edge runs, so that the pieces on both sides share it.
void Meet(int32_t const* a, int32_t const* b, int axis, int64_t at, Ring& out) {
  if (std::make_pair(a[axis], a[1 - axis]) > std::make_pair(b[axis], b[1 - axis])) std::swap(a, b);
  const int other = 1 - axis;
  const long double t = static_cast<long double>(at - a[axis]) / (int64_t{b[axis]} - a[axis]);
  const auto v = static_cast<int32_t>(std::llround(a[other] + t * (int64_t{b[other]} - a[other])));
  const size_t at0 = out.size();
  out.resize(at0 + 2);
  out[at0 + static_cast<size_t>(axis)] = static_cast<int32_t>(at);
  out[at0 + static_cast<size_t>(other)] = v;
}

// The part of the ring on one side of the line at on the axis (below it when below is set), by
// following the ring (Sutherland and Hodgman): one ring, in linear time whatever the polygon,
// where a polygon that leaves and re-enters the side is joined along the line by edges of
// zero width. Consecutive repeated points are left out.
Ring Side(Ring const& ring, int axis, int64_t at, bool below) {
  auto inside = [&](int32_t const* p) { return below ? p[axis] <= at : p[axis] >= at; };
  Ring out;
  const size_t count = ring.size() / 2;
  out.reserve(ring.size() + 16);
  for (size_t i = 0; i < count; ++i) {
    int32_t const* p = &ring[2 * i];
    int32_t const* q = &ring[2 * ((i + 1) % count)];
    const bool pIn = inside(p), qIn = inside(q);
    if (pIn) out.insert(out.end(), {p[0], p[1]});
    if (pIn != qIn && p[axis] != at && q[axis] != at) Meet(p, q, axis, at, out);
  }
  Ring clean;
  clean.reserve(out.size());
  for (size_t i = 0; i + 1 < out.size(); i += 2) {
    const size_t n = clean.size();
    if (n >= 2 && clean[n - 2] == out[i] && clean[n - 1] == out[i + 1]) continue;
    clean.insert(clean.end(), {out[i], out[i + 1]});
  }
  while (clean.size() >= 4 && clean[0] == clean[clean.size() - 2] && clean[1] == clean.back())
    clean.resize(clean.size() - 2);
  return clean;
}

// Twice the area the ring encloses, signed.
long double TwiceArea(Ring const& ring) {
  long double sum = 0;
  const size_t count = ring.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    const size_t j = (i + 1) % count;
    sum += static_cast<long double>(int64_t{ring[2 * i]} * ring[2 * j + 1]) -
           static_cast<long double>(int64_t{ring[2 * j]} * ring[2 * i + 1]);
  }
  return sum;
}

// The two sides of the line, each a ring of its own when it has area.
void Halve(Ring const& ring, int axis, int64_t at, std::vector<Ring>& out) {
  for (bool below : {true, false}) {
    Ring side = Side(ring, axis, at, below);
    if (side.size() >= 6 && TwiceArea(side) != 0) out.push_back(std::move(side));
  }
}

// The pieces of the ring on either side of the line at on the axis, each a ring of its own,
// found by following the ring and joining its runs on one side along the line: the crossings,
// sorted along the line, pair up as the spans that the ring fills there (a ring that does not
// cross itself on the line). The exit of a run is joined to the other end of its span, where
// the next run of the piece enters; the pieces of both sides then cover exactly what the ring
// does, each within its side. Linear in the points but for the sort, for rings whose every
// line crosses thousands of edges (a tightly wound spiral), where the engine's work explodes
// and following without joining (Side) leaves a piece as large as the ring. False, with out
// unchanged, where a vertex lies on the line, two crossings meet at one point, or the spans do
// not pair up (a ring that crosses itself there).
bool Split(Ring const& ring, int axis, int64_t at, std::vector<Ring>& out) {
  size_t count = ring.size() / 2;
  if (count >= 2 && ring[0] == ring[2 * count - 2] && ring[1] == ring[2 * count - 1]) --count;
  if (count < 3) return false;
  for (size_t i = 0; i < count; ++i)
    if (ring[2 * i + static_cast<size_t>(axis)] == at) return false;
  auto below = [&](size_t i) { return ring[2 * i + static_cast<size_t>(axis)] < at; };
  struct SCrossing {
    size_t edge;     // from point edge to the next
    bool downward;   // into the side below the line
    int32_t xy[2];   // where it meets the line
  };
  std::vector<SCrossing> crossings;
  for (size_t i = 0; i < count; ++i) {
    const size_t j = (i + 1) % count;
    if (below(i) == below(j)) continue;
    Ring meet;
    Meet(&ring[2 * i], &ring[2 * j], axis, at, meet);
    crossings.push_back({i, below(j), {meet[0], meet[1]}});
  }
  if (crossings.empty()) return false;
  const int other = 1 - axis;
  std::vector<size_t> order(crossings.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return crossings[a].xy[other] < crossings[b].xy[other];
  });
  // Along the line the spans alternate with the gaps: each pair one way in and one way out,
  // every pair in the same order.
  std::vector<size_t> partner(crossings.size());
  for (size_t k = 0; k + 1 < order.size(); k += 2) {
    SCrossing const& a = crossings[order[k]];
    SCrossing const& b = crossings[order[k + 1]];
    if (a.xy[other] == b.xy[other] || a.downward == b.downward ||
        a.downward != crossings[order[0]].downward)
      return false;
    if (k + 2 < order.size() && b.xy[other] == crossings[order[k + 2]].xy[other]) return false;
    partner[order[k]] = order[k + 1];
    partner[order[k + 1]] = order[k];
  }
  std::vector<Ring> made;
  for (bool side : {true, false}) {
    // The runs of this side: each from a crossing that enters it (crossings follow the ring,
    // so the next crossing leaves it).
    std::vector<char> used(crossings.size(), 0);
    for (size_t start = 0; start < crossings.size(); ++start) {
      if (used[start] || crossings[start].downward != side) continue;
      Ring piece;
      size_t enter = start;
      while (!used[enter]) {
        used[enter] = 1;
        const size_t leave = (enter + 1) % crossings.size();
        piece.insert(piece.end(), {crossings[enter].xy[0], crossings[enter].xy[1]});
        for (size_t i = (crossings[enter].edge + 1) % count;; i = (i + 1) % count) {
          piece.insert(piece.end(), {ring[2 * i], ring[2 * i + 1]});
          if (i == crossings[leave].edge) break;
        }
        piece.insert(piece.end(), {crossings[leave].xy[0], crossings[leave].xy[1]});
        enter = partner[leave];
        if (crossings[enter].downward != side) return false;
      }
      if (enter != start) return false;
      if (piece.size() >= 6 && TwiceArea(piece) != 0) made.push_back(std::move(piece));
    }
  }
  for (Ring& piece : made) out.push_back(std::move(piece));
  return true;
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

bool Cut(Ring const& ring, size_t maxPoints, int depth, bool followed, size_t& budget,
         std::vector<Ring>& pieces) {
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
  // The engine's sweep costs about the points times the edges that a line of the sweep
  // crosses: along y, or transposed along x (a comb of upright teeth). A ring for which both
  // are too much (one that crosses itself all over) is cut by following it instead.
  const size_t crossings[2] = {MaxCrossings(ring, 0), MaxCrossings(ring, 1)};
  const bool transposed = crossings[1] > crossings[0];
  // The pieces of a ring that was followed stay with following: their edges of zero width
  // along the cut lines lie on each other, which the engine joins at a cost that grows with
  // the square of their number.
  const bool byEngine =
      !followed &&
      static_cast<double>(points) * std::min(crossings[0], crossings[1]) <= kEngineWork;
  std::vector<Ring> best;
  size_t bestLargest = points;
  bool bestFollowed = !byEngine;
  // Across y first; across x when that leaves a piece of more than three quarters.
  for (int axis : {1, 0}) {
    if (!usable[axis]) continue;
    std::vector<Ring> halves;
    bool split = false;
    if (byEngine) {
      if (!Clip(ring, bounds, axis, bounds.min[axis], at[axis], transposed, halves) ||
          !Clip(ring, bounds, axis, at[axis], bounds.max[axis], transposed, halves))
        return false;
    } else if (!followed && Split(ring, axis, at[axis], halves)) {
      split = true;
    } else {
      Halve(ring, axis, at[axis], halves);
    }
    size_t made = 0;
    for (Ring const& h : halves) made += h.size() / 2;
    if (made > budget) return false;
    budget -= made;
    const size_t largest = LargestPoints(halves);
    if (largest < bestLargest) {
      best = std::move(halves);
      bestLargest = largest;
      bestFollowed = !byEngine && !split;
    }
    if (4 * bestLargest <= 3 * points) break;
  }
  if (bestLargest >= points) return false;
  for (Ring const& piece : best) {
    if (!Cut(piece, maxPoints, depth + 1, bestFollowed, budget, pieces)) return false;
  }
  return true;
}

}  // namespace

bool GDSIICutPolygon(std::vector<int32_t> const& xy, int maxPoints,
                     std::vector<std::vector<int32_t>>& pieces) {
  if (maxPoints < 4 || xy.size() < 6) return false;
  try {
    // Every cut makes points; pieces that keep making more than the polygon has give up.
    size_t budget = 16 * (xy.size() / 2) + (size_t{1} << 20);
    return Cut(xy, static_cast<size_t>(maxPoints), 0, false, budget, pieces);
  } catch (...) {
    // Memory ran out.
    return false;
  }
}
