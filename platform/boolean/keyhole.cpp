#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

#include "engine_internal.h"

// Joining holes into their outer contour.
//
// The holes of one outer contour are taken in decreasing order of their rightmost x. From the
// rightmost vertex M of a hole a ray goes in +x; the nearest point P where it meets an edge of
// the outer contour or of a hole joined before is inserted on that edge, and the ring becomes
// ... A, P, M, h1, ..., hk, M, P, B ... (the bridge P-M runs there and back). No hole still
// waiting can be in the way: all its points lie at x <= M.x. Whatever edge P lands on, the
// bridge adds nothing to the signed area or to the winding number of any point, so area and
// inside tests of the joined ring are those of the contour and its holes.
//
// The edges are found through a segment tree over the distinct y values of the vertices, built
// once per outer contour: a ray visits O(log E) tree nodes and the edges its line crosses.

namespace boolengine {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::PolyNode;

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Builds one ring of out point by point, leaving out repeated points and a last point equal to
// the first; a ring of fewer than three points is dropped.
class RingWriter {
 public:
  explicit RingWriter(Rings& out) : out_(out), begin_(out.x.size()) {}

  void Add(double x, double y) {
    const size_t end = out_.x.size();
    if (end > begin_ && out_.x[end - 1] == x && out_.y[end - 1] == y) return;
    out_.x.push_back(x);
    out_.y.push_back(y);
  }

  void Finish() {
    size_t end = out_.x.size();
    while (end > begin_ + 1 && out_.x[end - 1] == out_.x[begin_] &&
           out_.y[end - 1] == out_.y[begin_]) {
      --end;
    }
    if (end - begin_ < 3) end = begin_;
    out_.x.resize(end);
    out_.y.resize(end);
    if (end > begin_) out_.starts.push_back(end);
  }

 private:
  Rings& out_;
  size_t begin_;
};

// The edges stabbed by a horizontal line through a vertex. Edge e covers the closed y range
// [low[e], high[e]]; its id is stored in the canonical nodes of that range.
class EdgeIndexByY {
 public:
  EdgeIndexByY(std::vector<cInt> const& low, std::vector<cInt> const& high) {
    ys_ = low;
    ys_.insert(ys_.end(), high.begin(), high.end());
    std::sort(ys_.begin(), ys_.end());
    ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());
    leaves_ = ys_.size();

    // Two passes over the canonical nodes: count, then fill (compressed rows).
    start_.assign(2 * leaves_ + 1, 0);
    for (size_t e = 0; e < low.size(); ++e) {
      ForEachCanonicalNode(Leaf(low[e]), Leaf(high[e]), [&](size_t node) { ++start_[node + 1]; });
    }
    for (size_t node = 0; node < 2 * leaves_; ++node) start_[node + 1] += start_[node];
    edges_.resize(start_.back());
    std::vector<size_t> fill(start_.begin(), start_.end() - 1);
    for (size_t e = 0; e < low.size(); ++e) {
      ForEachCanonicalNode(Leaf(low[e]), Leaf(high[e]),
                           [&](size_t node) { edges_[fill[node]++] = e; });
    }
  }

  // Calls f(edge) for every edge whose y range holds y, a vertex y of the indexed edges.
  template <typename F>
  void ForEachEdgeAt(cInt y, F&& f) const {
    const auto it = std::lower_bound(ys_.begin(), ys_.end(), y);
    if (it == ys_.end() || *it != y) return;
    for (size_t node = static_cast<size_t>(it - ys_.begin()) + leaves_; node >= 1; node >>= 1) {
      for (size_t k = start_[node]; k < start_[node + 1]; ++k) f(edges_[k]);
    }
  }

 private:
  size_t Leaf(cInt y) const {
    return static_cast<size_t>(std::lower_bound(ys_.begin(), ys_.end(), y) - ys_.begin());
  }

  // The nodes of a bottom-up segment tree (leaves at leaves_ .. 2 * leaves_ - 1) that exactly
  // cover the leaves first .. last.
  template <typename F>
  void ForEachCanonicalNode(size_t first, size_t last, F&& f) const {
    for (size_t l = first + leaves_, r = last + leaves_ + 1; l < r; l >>= 1, r >>= 1) {
      if (l & 1) f(l++);
      if (r & 1) f(--r);
    }
  }

  std::vector<cInt> ys_;
  size_t leaves_ = 0;
  std::vector<size_t> start_;
  std::vector<size_t> edges_;
};

// One outer contour and its holes, joined into one ring. Contour 0 is the outer contour; the
// vertices of all contours are the first nodes of a linked ring, and the edge from vertex v to
// its successor in its contour has the id v.
class OuterJoiner {
 public:
  OuterJoiner(Path const& outer, std::vector<Path const*> const& holes, double scale)
      : scale_(scale) {
    AddContour(outer);
    for (Path const* hole : holes) {
      if (hole->size() >= 3) AddContour(*hole);
    }
    spliced_.assign(contourStart_.size() - 1, 0);
    inserts_.resize(points_.size());
  }

  void Emit(Rings& out) {
    if (contourStart_.size() < 2 || contourStart_[1] < 3) return;
    JoinHoles();
    RingWriter ring(out);
    size_t node = 0;
    size_t steps = 0;
    do {
      ring.Add(nodes_[node].x, nodes_[node].y);
      node = nodes_[node].next;
    } while (node != 0 && ++steps < nodes_.size());
    ring.Finish();
  }

 private:
  struct Node {
    double x;
    double y;
    size_t next;
  };
  struct Hit {
    long double x = std::numeric_limits<long double>::infinity();
    long double t = 0;  // position along the edge, 0 at its start
    size_t edge = kNone;
  };
  struct Insert {
    long double t;
    size_t exitNode;  // the bridge's return copy of P, start of the rest of the edge
  };

  double ToUser(long double v) const { return static_cast<double>(v / scale_); }

  void AddContour(Path const& contour) {
    const size_t first = points_.size();
    const uint32_t id = static_cast<uint32_t>(contourStart_.size() - 1);
    for (size_t i = 0; i < contour.size(); ++i) {
      const size_t next = first + (i + 1) % contour.size();
      points_.push_back(contour[i]);
      edgeEnd_.push_back(next);
      contourOf_.push_back(id);
      nodes_.push_back({ToUser(contour[i].X), ToUser(contour[i].Y), next});
    }
    contourStart_.back() = first;
    contourStart_.push_back(points_.size());
  }

  void JoinHoles() {
    const size_t holes = contourStart_.size() - 2;
    if (holes == 0) return;
    struct Pending {
      cInt maxX;
      size_t contour;
      size_t rightmost;
    };
    std::vector<Pending> pending;
    pending.reserve(holes);
    for (size_t c = 1; c <= holes; ++c) {
      size_t m = contourStart_[c];
      for (size_t v = m + 1; v < contourStart_[c + 1]; ++v) {
        if (points_[v].X > points_[m].X) m = v;
      }
      pending.push_back({points_[m].X, c, m});
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](Pending const& a, Pending const& b) { return a.maxX > b.maxX; });

    std::vector<cInt> low(points_.size()), high(points_.size());
    for (size_t e = 0; e < points_.size(); ++e) {
      low[e] = std::min(points_[e].Y, points_[edgeEnd_[e]].Y);
      high[e] = std::max(points_[e].Y, points_[edgeEnd_[e]].Y);
    }
    const EdgeIndexByY index(low, high);
    for (Pending const& hole : pending) {
      Splice(hole.contour, hole.rightmost, NearestHit(index, points_[hole.rightmost]));
      spliced_[hole.contour] = 1;
    }
  }

  // The nearest point at or right of m on the line y = m.Y where an edge of the outer contour
  // or of a joined hole lies.
  Hit NearestHit(EdgeIndexByY const& index, IntPoint m) const {
    Hit best;
    const long double my = static_cast<long double>(m.Y);
    const long double mx = static_cast<long double>(m.X);
    index.ForEachEdgeAt(m.Y, [&](size_t e) {
      const uint32_t c = contourOf_[e];
      if (c != 0 && !spliced_[c]) return;
      const IntPoint a = points_[e];
      const IntPoint b = points_[edgeEnd_[e]];
      const long double ax = static_cast<long double>(a.X), bx = static_cast<long double>(b.X);
      long double x, t;
      if (a.Y == b.Y) {
        // The line runs along this edge: its nearest point at or right of m.
        const long double lo = std::min(ax, bx), hi = std::max(ax, bx);
        if (hi < mx) return;
        x = std::max(lo, mx);
        t = (a.X == b.X) ? 0 : (x - ax) / (bx - ax);
      } else if (m.Y == a.Y) {
        x = ax;
        t = 0;
      } else if (m.Y == b.Y) {
        x = bx;
        t = 1;
      } else {
        const long double ay = static_cast<long double>(a.Y);
        t = (my - ay) / (static_cast<long double>(b.Y) - ay);
        x = ax + t * (bx - ax);
      }
      if (x < mx || x >= best.x) return;
      best.x = x;
      best.t = t;
      best.edge = e;
    });
    return best;
  }

  // Joins hole contour c, whose rightmost vertex is m, at hit. Without a hit (which only
  // rounding could cause) the bridge goes to the first vertex of the outer contour: the ring
  // may then cross itself, but its area and winding stay right.
  void Splice(size_t c, size_t m, Hit const& hit) {
    size_t before = 0;
    double px = nodes_[0].x, py = nodes_[0].y;
    if (hit.edge != kNone) {
      auto& list = inserts_[hit.edge];
      const auto at = std::upper_bound(list.begin(), list.end(), hit.t,
                                       [](long double t, Insert const& i) { return t < i.t; });
      before = (at == list.begin()) ? hit.edge : std::prev(at)->exitNode;
      px = ToUser(hit.x);
      py = nodes_[m].y;
      list.insert(at, Insert{hit.t, nodes_.size() + 1});
    }
    const size_t first = contourStart_[c];
    const size_t count = contourStart_[c + 1] - first;
    const size_t last = first + (m - first + count - 1) % count;  // the vertex before m
    const size_t p = nodes_.size(), pExit = p + 1, mExit = p + 2;
    nodes_.push_back({px, py, m});
    nodes_.push_back({px, py, nodes_[before].next});
    nodes_.push_back({nodes_[m].x, nodes_[m].y, pExit});
    nodes_[last].next = mExit;
    nodes_[before].next = p;
  }

  double scale_;
  std::vector<Node> nodes_;
  std::vector<IntPoint> points_;
  std::vector<size_t> edgeEnd_;
  std::vector<uint32_t> contourOf_;
  std::vector<size_t> contourStart_{0};  // contour c holds the vertices [start[c], start[c + 1])
  std::vector<char> spliced_;
  std::vector<std::vector<Insert>> inserts_;  // points inserted on each edge, by position
};

}  // namespace

void AppendContour(Path const& contour, double scale, Rings& out) {
  RingWriter ring(out);
  for (IntPoint const& p : contour) {
    ring.Add(static_cast<double>(static_cast<long double>(p.X) / scale),
             static_cast<double>(static_cast<long double>(p.Y) / scale));
  }
  ring.Finish();
}

void AppendKeyholedContour(Path const& outer, std::vector<Path const*> const& holes, double scale,
                           Rings& out) {
  if (holes.empty()) {
    AppendContour(outer, scale, out);
  } else {
    OuterJoiner joiner(outer, holes, scale);
    joiner.Emit(out);
  }
}

void AppendKeyholedRings(ClipperLib::PolyTree const& tree, double scale, Rings& out) {
  // Depth first with an explicit stack, so that deeply nested results need no deep recursion;
  // the children of an outer contour are holes and the children of a hole are outer contours.
  std::vector<std::pair<PolyNode const*, bool>> stack;
  std::vector<Path const*> holes;
  for (auto it = tree.Childs.rbegin(); it != tree.Childs.rend(); ++it)
    stack.push_back({*it, false});
  while (!stack.empty()) {
    const auto [node, isHole] = stack.back();
    stack.pop_back();
    if (!isHole && !node->IsOpen()) {
      holes.clear();
      for (PolyNode const* hole : node->Childs) holes.push_back(&hole->Contour);
      AppendKeyholedContour(node->Contour, holes, scale, out);
    }
    for (auto it = node->Childs.rbegin(); it != node->Childs.rend(); ++it) {
      stack.push_back({*it, !isHole});
    }
  }
}

}  // namespace boolengine
