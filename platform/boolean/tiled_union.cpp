#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine_internal.h"
#include "saturate.h"

// A single sweep over many rings spends its time on the long active edge lists of the whole
// plane, and on the holes of large contours. The rings are bucketed into tiles by the centre of
// their box and each tile is united alone, which keeps those lists short. A result contour of a
// tile that lies within the tile's cell and whose box meets the box of no shape of another tile
// touches nothing of any other tile: it is final as it is. So is such a hole of any contour: it
// is kept out of the later unions, which fill it, and joined into the result contour that covers
// it in the end. What is left (contours across a cell's edge or near another tile's shapes, with
// their other holes) goes to the next pass on fewer, larger tiles; each contour winds +1 inside
// and 0 outside with its holes, so the non-zero union of them covers exactly the points some
// input ring of theirs covers. The last pass has one tile, where everything is final.
//
// Rings with axis-parallel edges that reach over three cells or more are cut at the cells' edges
// first (exactly: the cut points lie on the grid), so that the holes a long strap closes with
// its neighbours close within a tile. Small simple rings (rectangles above all) that meet no
// other shape of their tile skip the tile's union. Closed boxes are compared, so contours that
// touch across tiles are joined.

namespace boolengine {

namespace {

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;

constexpr int kMaxTilesPerSide = 1024;
// The bound of the cell lists of the shapes that reach out of their cell: cells per shape.
constexpr size_t kMaxListedPerRing = 16;
// Below this many shapes left, the last pass unites them on one tile.
constexpr size_t kMinShapesPerPass = 2000;

struct Centre {
  double x;
  double y;
};

// A closed box on the grid; empty while minX > maxX.
struct Box {
  cInt minX = std::numeric_limits<cInt>::max(), minY = std::numeric_limits<cInt>::max();
  cInt maxX = std::numeric_limits<cInt>::min(), maxY = std::numeric_limits<cInt>::min();

  // True when the two share a point, their edges included.
  bool Meets(Box const& b) const {
    return minX <= b.maxX && b.minX <= maxX && minY <= b.maxY && b.minY <= maxY;
  }
  // True when b shares a point with the inside of this box.
  bool MeetsInside(Box const& b) const {
    return minX < b.maxX && b.minX < maxX && minY < b.maxY && b.minY < maxY;
  }
};

Box BoxOf(Path const& ring) {
  Box box;
  for (auto const& p : ring) {
    box.minX = std::min(box.minX, p.X);
    box.maxX = std::max(box.maxX, p.X);
    box.minY = std::min(box.minY, p.Y);
    box.maxY = std::max(box.maxY, p.Y);
  }
  return box;
}

Centre CentreOf(Box const& box) {
  // Halving each bound first keeps the sum within range for coordinates near the grid limit.
  return {static_cast<double>(box.minX) * 0.5 + static_cast<double>(box.maxX) * 0.5,
          static_cast<double>(box.minY) * 0.5 + static_cast<double>(box.maxY) * 0.5};
}

// The tile index of value v among tiles equal parts of [low, high].
int TileOf(double v, double low, double high, int tiles) {
  if (!(high > low)) return 0;
  int32_t index = 0;
  VORNTruncateToInt32((v - low) / (high - low) * tiles, index);
  return std::clamp<int32_t>(index, 0, tiles - 1);
}

// An axis-parallel rectangle of non-zero area, as EndPolygonAdd leaves rings (no repeated
// points, no closing point): a simple ring, which a union with nothing gives back unchanged.
bool IsRectangle(Path const& r) {
  if (r.size() != 4) return false;
  const bool upright = r[0].X == r[1].X && r[1].Y == r[2].Y && r[2].X == r[3].X && r[3].Y == r[0].Y;
  const bool flat = r[0].Y == r[1].Y && r[1].X == r[2].X && r[2].Y == r[3].Y && r[3].X == r[0].X;
  return (upright || flat) && r[0].X != r[2].X && r[0].Y != r[2].Y;
}

// Calls lone(s) for each shape s of [first, last) that candidate(s) accepts and whose box
// meets the box of no other shape there, and others(s) for the rest. A sweep over the boxes in
// the order of their left side finds the meeting pairs; the shapes still open at the sweep's
// position are kept per band of the range's height, each in the bands it covers, so that a box
// is compared only with open boxes of its own bands.
template <typename Candidate, typename Lone, typename Others>
void ForEachLoneShape(std::vector<Box> const& boxes, std::vector<size_t>::const_iterator first,
                          std::vector<size_t>::const_iterator last, Candidate candidate, Lone lone,
                          Others others) {
  std::vector<size_t> byLeft(first, last);
  std::sort(byLeft.begin(), byLeft.end(),
            [&](size_t a, size_t b) { return boxes[a].minX < boxes[b].minX; });
  cInt low = std::numeric_limits<cInt>::max(), high = std::numeric_limits<cInt>::min();
  for (size_t s : byLeft) {
    low = std::min(low, boxes[s].minY);
    high = std::max(high, boxes[s].maxY);
  }
  constexpr int kBands = 32;
  const double bandHeight = (static_cast<double>(high) - static_cast<double>(low)) / kBands;
  const auto bandOf = [&](cInt y) {
    if (!(bandHeight > 0)) return 0;
    const double b = (static_cast<double>(y) - static_cast<double>(low)) / bandHeight;
    return b >= kBands - 1 ? kBands - 1 : static_cast<int>(b);
  };
  std::vector<char> met(byLeft.size(), 0);
  // The open shapes of each band, by their place in byLeft.
  std::vector<size_t> open[kBands];
  for (size_t k = 0; k < byLeft.size(); ++k) {
    Box const& box = boxes[byLeft[k]];
    for (int band = bandOf(box.minY), end = bandOf(box.maxY); band <= end; ++band) {
      std::vector<size_t>& list = open[band];
      size_t kept = 0;
      for (size_t o : list) {
        Box const& other = boxes[byLeft[o]];
        if (other.maxX < box.minX) continue;  // closed for good
        list[kept++] = o;
        if (other.Meets(box)) met[o] = met[k] = 1;
      }
      list.resize(kept);
      list.push_back(k);
    }
  }
  for (size_t k = 0; k < byLeft.size(); ++k) {
    if (!met[k] && candidate(byLeft[k])) {
      lone(byLeft[k]);
    } else {
      others(byLeft[k]);
    }
  }
}

// What a pass unites: shape s is the paths [first[s], first[s + 1]), its outer contour and then
// its holes, and kept[keptFirst[s]] .. kept[keptFirst[s + 1] - 1] are the holes of it that were
// kept out of the unions (indices into the kept holes). Without first each path is a shape, and
// without keptFirst no shape has kept holes.
struct Shapes {
  Paths paths;
  std::vector<size_t> first{0};
  std::vector<size_t> kept;
  std::vector<size_t> keptFirst{0};
};

struct ShapesView {
  // Either each of refs is a shape of one path, or shapes are given as in Shapes.
  std::vector<Path const*> const* refs = nullptr;
  Paths const* paths = nullptr;
  std::vector<size_t> const* first = nullptr;
  std::vector<size_t> const* kept = nullptr;
  std::vector<size_t> const* keptFirst = nullptr;

  explicit ShapesView(std::vector<Path const*> const& shapes) : refs(&shapes) {}
  explicit ShapesView(Shapes const& shapes)
      : paths(&shapes.paths), first(&shapes.first), kept(&shapes.kept),
        keptFirst(&shapes.keptFirst) {}

  size_t Count() const { return refs ? refs->size() : first->size() - 1; }
  size_t Begin(size_t s) const { return refs ? s : (*first)[s]; }
  size_t End(size_t s) const { return refs ? s + 1 : (*first)[s + 1]; }
  Path const& PathAt(size_t p) const { return refs ? *(*refs)[p] : (*paths)[p]; }
  Path const& Outer(size_t s) const { return PathAt(Begin(s)); }
  size_t KeptBegin(size_t s) const { return keptFirst ? (*keptFirst)[s] : 0; }
  size_t KeptEnd(size_t s) const { return keptFirst ? (*keptFirst)[s + 1] : 0; }
};

// The outer contours of a tree at every depth, deepest first, with their boxes.
struct TreeOuter {
  PolyNode const* node;
  size_t depth;
  Box box;
};

std::vector<TreeOuter> OutersDeepestFirst(ClipperLib::PolyTree const& tree) {
  std::vector<TreeOuter> outers;
  std::vector<std::pair<PolyNode const*, size_t>> stack;
  for (PolyNode const* node : tree.Childs) stack.push_back({node, 0});
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    outers.push_back({node, depth, BoxOf(node->Contour)});
    for (PolyNode const* hole : node->Childs)
      for (PolyNode const* island : hole->Childs) stack.push_back({island, depth + 1});
  }
  std::stable_sort(outers.begin(), outers.end(),
                   [](TreeOuter const& a, TreeOuter const& b) { return a.depth > b.depth; });
  return outers;
}

// The result contour of a union that covers vertex v of a kept hole, or null when v does not
// tell. Such a vertex lies inside the shape the hole was kept from, which the union covered
// whole (the hole filled), so inside exactly one result contour and outside its holes: the
// deepest outer contour around it. A vertex on a contour tells nothing.
PolyNode const* CoveringOf(std::vector<TreeOuter> const& outers, ClipperLib::IntPoint v,
                           std::vector<TreeOuter const*>& around) {
  around.clear();
  for (TreeOuter const& o : outers) {
    if (o.box.minX <= v.X && v.X <= o.box.maxX && o.box.minY <= v.Y && v.Y <= o.box.maxY)
      around.push_back(&o);
  }
  for (size_t k = 0; k < around.size(); ++k) {
    // The last contour around v is the covering one when none before it holds v.
    if (k + 1 == around.size()) return around[k]->node;
    const int inside = ClipperLib::PointInPolygon(v, around[k]->node->Contour);
    if (inside == 1) return around[k]->node;
    if (inside != 0) return nullptr;
  }
  return nullptr;
}

// The tiles of a pass: tiles × tiles equal parts of the box of the shapes' centres.
struct Grid {
  int tiles = 1;
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
  double minY = minX, maxY = -minX;

  Grid(int tiles, ShapesView const& shapes) : tiles(tiles) {
    for (size_t s = 0; s < shapes.Count(); ++s) {
      const Centre c = CentreOf(BoxOf(shapes.Outer(s)));
      minX = std::min(minX, c.x);
      maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y);
      maxY = std::max(maxY, c.y);
    }
  }
  int ColumnOf(double x) const { return TileOf(x, minX, maxX, tiles); }
  int RowOf(double y) const { return TileOf(y, minY, maxY, tiles); }
  size_t CellAt(int column, int row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(tiles) + static_cast<size_t>(column);
  }
  size_t CellCount() const { return CellAt(0, tiles); }
  // The columns x0..x1 and rows y0..y1 of the cells a box covers.
  void CellRange(Box const& box, int& x0, int& y0, int& x1, int& y1) const {
    x0 = ColumnOf(static_cast<double>(box.minX));
    x1 = ColumnOf(static_cast<double>(box.maxX));
    y0 = RowOf(static_cast<double>(box.minY));
    y1 = RowOf(static_cast<double>(box.maxY));
  }
  // The grid line between column (row) i - 1 and i, on the integer grid.
  cInt ColumnLine(int i) const { return Line(minX, maxX, i); }
  cInt RowLine(int i) const { return Line(minY, maxY, i); }

 private:
  // Between two centres, so within the grid's range: the rounding cannot overflow.
  cInt Line(double low, double high, int i) const {
    return static_cast<cInt>(std::llround(low + (high - low) * i / tiles));
  }
};

// Whether the ring, of at most 16 points, is simple: of positive area, and no two of its edges
// meet but neighbours at their shared point (which then do not overlap). A union with nothing
// gives such a ring back as it is, up to collinear points. Exact on the integer grid.
bool IsSmallSimpleRing(Path const& r) {
  if (IsRectangle(r)) return true;
  const size_t n = r.size();
  if (n < 3 || n > 16) return false;
  using Wide = __int128;
  const auto cross = [](ClipperLib::IntPoint o, ClipperLib::IntPoint a, ClipperLib::IntPoint b) {
    const Wide v = Wide(a.X - o.X) * (b.Y - o.Y) - Wide(a.Y - o.Y) * (b.X - o.X);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
  };
  // Whether c lies on the closed segment ab, c being on its line.
  const auto within = [](ClipperLib::IntPoint a, ClipperLib::IntPoint b, ClipperLib::IntPoint c) {
    return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
           c.Y <= std::max(a.Y, b.Y);
  };
  Wide twiceArea = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& p = r[i];
    const auto& q = r[(i + 1) % n];
    twiceArea += Wide(p.X) * q.Y - Wide(q.X) * p.Y;
  }
  if (twiceArea <= 0) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto a = r[i], b = r[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      const auto c = r[j], d = r[(j + 1) % n];
      const bool next = j == i + 1, previous = (j + 1) % n == i;
      if (next || previous) {
        // Neighbours share one point; they must not fold back along each other.
        const auto shared = next ? b : a;
        const auto far1 = next ? a : b;
        const auto far2 = next ? d : c;
        if (cross(shared, far1, far2) == 0 &&
            (within(shared, far1, far2) || within(shared, far2, far1))) {
          return false;
        }
        continue;
      }
      const int d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
      if (d1 * d2 < 0 && d3 * d4 < 0) return false;  // proper crossing
      if ((d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) ||
          (d3 == 0 && within(c, d, a)) || (d4 == 0 && within(c, d, b))) {
        return false;  // touching
      }
    }
  }
  return true;
}

// Whether every edge of the ring is parallel to an axis: cut along grid lines, its parts have
// their corners on the integer grid, exactly.
bool IsManhattan(Path const& ring) {
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    if (ring[i].X != ring[j].X && ring[i].Y != ring[j].Y) return false;
  }
  return true;
}

// Cuts each ring whose box reaches over three cells or more of grid in a direction into its
// parts within the cells, so that what lies inside a cell is united there: a long ring no
// longer keeps every contour along it from being final. Only rings with axis-parallel edges are
// cut, whose parts are exact; a ring whose parts the cut would not give as positive rings (a
// ring over itself) stays whole as well. Fills shapes with the rings and the
// parts, which pieces holds.
void CutLongRings(Paths const& rings, Grid const& grid, std::vector<Path const*>& shapes,
                  std::deque<Path>& pieces) {
  shapes.reserve(rings.size());
  Paths parts;
  for (Path const& ring : rings) {
    const Box box = BoxOf(ring);
    int x0, y0, x1, y1;
    grid.CellRange(box, x0, y0, x1, y1);
    if ((x1 - x0 < 2 && y1 - y0 < 2) || !IsManhattan(ring)) {
      shapes.push_back(&ring);
      continue;
    }
    // The cell rectangles it covers, each clamped to its box.
    const size_t before = pieces.size();
    bool whole = false;
    for (int y = y0; y <= y1 && !whole; ++y) {
      const cInt low = y == y0 ? box.minY : std::max(box.minY, grid.RowLine(y));
      const cInt high = y == y1 ? box.maxY : std::min(box.maxY, grid.RowLine(y + 1));
      for (int x = x0; x <= x1 && !whole; ++x) {
        const cInt left = x == x0 ? box.minX : std::max(box.minX, grid.ColumnLine(x));
        const cInt right = x == x1 ? box.maxX : std::min(box.maxX, grid.ColumnLine(x + 1));
        if (left >= right || low >= high) continue;
        const Path cell{{left, low}, {right, low}, {right, high}, {left, high}};
        if (IsRectangle(ring)) {
          pieces.push_back(cell);
          continue;
        }
        ClipperLib::Clipper clipper;
        clipper.AddPath(ring, ClipperLib::ptSubject, true);
        clipper.AddPath(cell, ClipperLib::ptClip, true);
        parts.clear();
        whole = !clipper.Execute(ClipperLib::ctIntersection, parts, ClipperLib::pftNonZero,
                                 ClipperLib::pftNonZero);
        for (size_t k = 0; k < parts.size() && !whole; ++k) {
          whole = !ClipperLib::Orientation(parts[k]);
          if (!whole) pieces.push_back(std::move(parts[k]));
        }
      }
    }
    if (whole) {
      pieces.resize(before);
      shapes.push_back(&ring);
      continue;
    }
    for (size_t k = before; k < pieces.size(); ++k) shapes.push_back(&pieces[k]);
  }
}

// One pass of the tiled union over shapes, on the tiles of grid: the contours that are final go
// to out, the others to rest. With one tile every contour is final.
class CUnitePass {
 public:
  CUnitePass(ShapesView in, Grid const& grid, double scale, std::deque<Path>& keptHoles,
             Rings& out, Shapes& rest)
      : in_(in), grid_(grid), scale_(scale), keptHoles_(keptHoles), out_(out), rest_(rest) {}

  bool Run() {
    BucketByTile();
    ListOutreachingShapes();
    const size_t tileCount = grid_.CellCount();
    for (size_t t = 0; t < tileCount; ++t) {
      if (tileStart_[t] < tileStart_[t + 1] && !UniteTile(t)) return false;
    }
    return true;
  }

 private:
  void BucketByTile() {
    const size_t n = in_.Count();
    boxes_.reserve(n);
    for (size_t s = 0; s < n; ++s) boxes_.push_back(BoxOf(in_.Outer(s)));
    // Counting sort of the shapes by tile.
    const size_t tileCount = grid_.CellCount();
    tileOf_.resize(n);
    tileStart_.assign(tileCount + 1, 0);
    for (size_t s = 0; s < n; ++s) {
      const Centre c = CentreOf(boxes_[s]);
      const size_t t = grid_.CellAt(grid_.ColumnOf(c.x), grid_.RowOf(c.y));
      tileOf_[s] = t;
      ++tileStart_[t + 1];
    }
    for (size_t t = 0; t < tileCount; ++t) tileStart_[t + 1] += tileStart_[t];
    order_.resize(n);
    std::vector<size_t> fill(tileStart_.begin(), tileStart_.end() - 1);
    for (size_t s = 0; s < n; ++s) order_[fill[tileOf_[s]]++] = s;
  }

  // A shape that reaches out of its tile's cell (by the cells of its box) is listed in every
  // cell its box covers. A contour within the cell of its tile t can only meet a shape of
  // another tile that reaches into that cell; one that reaches out of its cell goes on. Shapes
  // far beyond their cell (huge input rings) could make the lists long: beyond a bound every
  // contour goes on.
  void ListOutreachingShapes() {
    const size_t tileCount = grid_.CellCount();
    const auto forEachListing = [&](auto visit) {
      for (size_t s = 0; s < boxes_.size(); ++s) {
        int x0, y0, x1, y1;
        grid_.CellRange(boxes_[s], x0, y0, x1, y1);
        if (x0 == x1 && y0 == y1) continue;  // within its cell
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) visit(grid_.CellAt(x, y), s);
      }
    };
    cellStart_.assign(tileCount + 1, 0);
    size_t listed = 0;
    forEachListing([&](size_t cell, size_t) {
      ++cellStart_[cell + 1];
      ++listed;
    });
    keepFinal_ = listed <= kMaxListedPerRing * boxes_.size();
    if (!keepFinal_) return;
    for (size_t c = 0; c < tileCount; ++c) cellStart_[c + 1] += cellStart_[c];
    cellShapes_.resize(listed);
    std::vector<size_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    forEachListing([&](size_t cell, size_t s) { cellShapes_[fill[cell]++] = s; });
  }

  // Whether a contour of tile t with this box can meet nothing of another tile. A hole stays
  // as it is unless something covers a part of its inside: what only touches it leaves it.
  bool IsFinal(size_t t, Box const& box, bool hole = false) const {
    if (!keepFinal_) return false;
    int x0, y0, x1, y1;
    grid_.CellRange(box, x0, y0, x1, y1);
    if (x0 != x1 || y0 != y1) return false;
    const size_t c = grid_.CellAt(x0, y0);
    if (c != t) return false;
    for (size_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
      const size_t s = cellShapes_[k];
      if (tileOf_[s] != t && (hole ? box.MeetsInside(boxes_[s]) : box.Meets(boxes_[s])))
        return false;
    }
    return true;
  }

  bool IsLoneCandidate(size_t s) const {
    return in_.End(s) - in_.Begin(s) == 1 && in_.KeptBegin(s) == in_.KeptEnd(s) &&
           IsSmallSimpleRing(in_.Outer(s));
  }

  // Passes shape s on as it is, its kept holes with it.
  void PassOn(size_t s) {
    for (size_t p = in_.Begin(s); p < in_.End(s); ++p) rest_.paths.push_back(in_.PathAt(p));
    rest_.first.push_back(rest_.paths.size());
    for (size_t k = in_.KeptBegin(s); k < in_.KeptEnd(s); ++k) rest_.kept.push_back((*in_.kept)[k]);
    rest_.keptFirst.push_back(rest_.kept.size());
  }

  bool UniteTile(size_t t) {
    // A simple ring that meets no other shape of its tile is a contour of the tile's union as it
    // is; only the others go through the union.
    united_.clear();
    ForEachLoneShape(
        boxes_, order_.begin() + tileStart_[t], order_.begin() + tileStart_[t + 1],
        [&](size_t s) { return IsLoneCandidate(s); },
        [&](size_t s) {
          if (IsFinal(t, boxes_[s])) {
            AppendContour(in_.Outer(s), scale_, out_);
          } else {
            PassOn(s);
          }
        },
        [&](size_t s) { united_.push_back(s); });
    if (united_.empty()) return true;

    ClipperLib::PolyTree tree;
    std::unordered_map<PolyNode const*, std::vector<size_t>> keptOfNode;
    for (int attempt = 0;; ++attempt) {
      // The second attempt puts the kept holes back into the union.
      const bool withKept = attempt > 0;
      ClipperLib::Clipper clipper;
      bool added = false;
      for (size_t s : united_) {
        for (size_t p = in_.Begin(s); p < in_.End(s); ++p)
          added = clipper.AddPath(in_.PathAt(p), ClipperLib::ptSubject, true) || added;
        if (withKept) {
          for (size_t k = in_.KeptBegin(s); k < in_.KeptEnd(s); ++k)
            clipper.AddPath(keptHoles_[(*in_.kept)[k]], ClipperLib::ptSubject, true);
        }
      }
      // Clipper's Execute fails on no edges at all (rings of zero area only): nothing to unite.
      if (!added) return true;
      if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                           ClipperLib::pftNonZero)) {
        return false;
      }
      if (withKept || AssignKept(tree, keptOfNode)) break;
      keptOfNode.clear();
    }

    // Every outer contour at any depth (islands in holes too), each with its holes.
    stack_.assign(tree.Childs.rbegin(), tree.Childs.rend());
    while (!stack_.empty()) {
      PolyNode const* outer = stack_.back();
      stack_.pop_back();
      for (PolyNode const* hole : outer->Childs)
        stack_.insert(stack_.end(), hole->Childs.rbegin(), hole->Childs.rend());
      const auto found = keptOfNode.find(outer);
      std::vector<size_t> const* kept = found == keptOfNode.end() ? nullptr : &found->second;
      if (IsFinal(t, BoxOf(outer->Contour))) {
        holes_.clear();
        for (PolyNode const* hole : outer->Childs) holes_.push_back(&hole->Contour);
        if (kept) {
          for (size_t k : *kept) holes_.push_back(&keptHoles_[k]);
        }
        AppendKeyholedContour(outer->Contour, holes_, scale_, out_);
        continue;
      }
      // A hole that can meet nothing of another tile, and whose islands are final, stays a hole
      // as it is: it need not go through the later unions, which fill it, and is joined into
      // the result contour that covers it.
      rest_.paths.push_back(outer->Contour);
      if (kept) rest_.kept.insert(rest_.kept.end(), kept->begin(), kept->end());
      for (PolyNode const* hole : outer->Childs) {
        bool keep = IsFinal(t, BoxOf(hole->Contour), true);
        for (PolyNode const* island : hole->Childs)
          keep = keep && IsFinal(t, BoxOf(island->Contour));
        if (keep) {
          rest_.kept.push_back(keptHoles_.size());
          keptHoles_.push_back(hole->Contour);
        } else {
          rest_.paths.push_back(hole->Contour);
        }
      }
      rest_.first.push_back(rest_.paths.size());
      rest_.keptFirst.push_back(rest_.kept.size());
    }
    return true;
  }

  // The result contour of the tile's union that covers the kept holes of each united shape;
  // false when no vertex of some shape's kept holes tells.
  bool AssignKept(ClipperLib::PolyTree const& tree,
                  std::unordered_map<PolyNode const*, std::vector<size_t>>& keptOfNode) {
    std::vector<TreeOuter> outers;
    for (size_t s : united_) {
      const size_t begin = in_.KeptBegin(s), end = in_.KeptEnd(s);
      if (begin == end) continue;
      if (outers.empty()) outers = OutersDeepestFirst(tree);
      PolyNode const* covering = nullptr;
      for (size_t k = begin; k < end && covering == nullptr; ++k) {
        Path const& hole = keptHoles_[(*in_.kept)[k]];
        for (size_t v = 0; v < hole.size() && covering == nullptr; ++v)
          covering = CoveringOf(outers, hole[v], around_);
      }
      if (covering == nullptr) return false;
      auto& list = keptOfNode[covering];
      list.insert(list.end(), in_.kept->begin() + begin, in_.kept->begin() + end);
    }
    return true;
  }

  ShapesView in_;
  Grid const grid_;
  double scale_;
  std::deque<Path>& keptHoles_;
  Rings& out_;
  Shapes& rest_;

  std::vector<Box> boxes_;
  std::vector<size_t> tileOf_;
  std::vector<size_t> tileStart_;
  std::vector<size_t> order_;
  bool keepFinal_ = false;
  std::vector<size_t> cellStart_;
  std::vector<size_t> cellShapes_;
  std::vector<size_t> united_;
  std::vector<PolyNode const*> stack_;
  std::vector<Path const*> holes_;
  std::vector<TreeOuter const*> around_;
};

}  // namespace

int TilesPerSide(size_t n) {
  const double side = std::sqrt(static_cast<double>(n) / 500.0) + 0.5;
  int32_t tiles = 0;
  VORNTruncateToInt32(side, tiles);
  return std::clamp<int32_t>(tiles, 2, kMaxTilesPerSide);
}

bool UniteTiled(Paths const& rings, double scale, Rings& out) {
  std::deque<Path> keptHoles;
  Shapes rest;
  {
    std::vector<Path const*> all;
    for (Path const& ring : rings) all.push_back(&ring);
    const Grid grid(TilesPerSide(rings.size()), ShapesView(all));
    std::vector<Path const*> shapes;
    std::deque<Path> pieces;
    CutLongRings(rings, grid, shapes, pieces);
    if (!CUnitePass(ShapesView(shapes), grid, scale, keptHoles, out, rest).Run()) return false;
  }
  // Further passes on fewer, larger tiles while they leave clearly less to the next, then one
  // tile, on which everything is final.
  bool stalled = false;
  for (;;) {
    const size_t count = rest.first.size() - 1;
    if (count == 0) return true;
    const bool last = stalled || count <= kMinShapesPerPass;
    const Grid grid(last ? 1 : TilesPerSide(count), ShapesView(rest));
    Shapes next;
    if (!CUnitePass(ShapesView(rest), grid, scale, keptHoles, out, next).Run()) return false;
    if (last) return true;
    stalled = (next.first.size() - 1) * 4 > count * 3;
    rest = std::move(next);
  }
}

}  // namespace boolengine
