#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "engine_internal.h"
#include "saturate.h"

// A single sweep over many rings spends its time on the long active edge lists of the whole
// plane. The rings are bucketed into tiles by the centre of their box and each tile is united
// alone, which keeps those lists short. A result contour of a tile that lies within the tile's
// cell and whose box meets the box of no ring of another tile touches nothing of any other
// tile: it is final as it is, and so is such a hole of any contour. What is left (contours
// across a cell's edge or near another tile's rings, with their other holes) is united in one
// last call; each contour winds +1 inside and 0 outside with its holes, so the non-zero union
// of them covers exactly the points some input ring of theirs covers, and the holes kept out
// of it are joined into the result contour that covers them. Rectangles that meet no other ring
// of their tile skip the tile's union. Closed boxes are compared, so contours that touch across
// tiles are joined.

namespace boolengine {

namespace {

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;

constexpr int kMaxTilesPerSide = 1024;
// The bound of the cell lists of the rings that reach out of their cell: cells per ring.
constexpr size_t kMaxListedPerRing = 16;

struct Centre {
  double x;
  double y;
};

// A closed box on the grid; empty while minX > maxX.
struct Box {
  cInt minX = std::numeric_limits<cInt>::max(), minY = std::numeric_limits<cInt>::max();
  cInt maxX = std::numeric_limits<cInt>::min(), maxY = std::numeric_limits<cInt>::min();

  bool IsEmpty() const { return minX > maxX; }
  void Include(Box const& b) {
    minX = std::min(minX, b.minX);
    minY = std::min(minY, b.minY);
    maxX = std::max(maxX, b.maxX);
    maxY = std::max(maxY, b.maxY);
  }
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

// Calls lone(i) for each ring i of [first, last) that is a rectangle whose box meets the box of
// no other ring there, and others(i) for the rest. A sweep over the boxes in the order of their
// left side finds the meeting pairs.
template <typename Lone, typename Others>
void ForEachLoneRectangle(Paths const& rings, std::vector<Box> const& boxes,
                          std::vector<size_t>::const_iterator first,
                          std::vector<size_t>::const_iterator last, Lone lone, Others others) {
  std::vector<size_t> byLeft(first, last);
  std::sort(byLeft.begin(), byLeft.end(),
            [&](size_t a, size_t b) { return boxes[a].minX < boxes[b].minX; });
  std::vector<char> met(byLeft.size(), 0);
  // The rings whose right side is not left of the sweep's position, by their place in byLeft.
  std::vector<size_t> open;
  for (size_t k = 0; k < byLeft.size(); ++k) {
    Box const& box = boxes[byLeft[k]];
    size_t kept = 0;
    for (size_t o : open) {
      Box const& other = boxes[byLeft[o]];
      if (other.maxX < box.minX) continue;
      open[kept++] = o;
      if (other.Meets(box)) met[o] = met[k] = 1;
    }
    open.resize(kept);
    open.push_back(k);
  }
  for (size_t k = 0; k < byLeft.size(); ++k) {
    if (!met[k] && IsRectangle(rings[byLeft[k]])) {
      lone(byLeft[k]);
    } else {
      others(byLeft[k]);
    }
  }
}

// Finds for each group of kept holes the outer contour of tree that covers them: the deepest
// one whose contour has a vertex of the holes inside. A vertex of a kept hole lies inside the
// contour that went on with it, which the last call covered whole (the hole included), and so
// inside exactly one result contour and outside its holes; the deepest outer contour around it
// is that one. A vertex on a contour tells nothing: the next is tried. False when no vertex of
// a group tells.
bool AssignKeptHoles(ClipperLib::PolyTree const& tree, Paths const& keptHoles,
                     std::vector<std::pair<size_t, size_t>> const& keptGroups,
                     MoreHoles& moreHoles) {
  struct Outer {
    PolyNode const* node;
    size_t depth;
    Box box;
  };
  std::vector<Outer> outers;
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
                   [](Outer const& a, Outer const& b) { return a.depth > b.depth; });

  // The covering contour told by vertex v, or null when v tells nothing.
  std::vector<Outer const*> around;
  const auto coveringOf = [&](ClipperLib::IntPoint v) -> PolyNode const* {
    around.clear();
    for (Outer const& o : outers) {
      if (o.box.minX <= v.X && v.X <= o.box.maxX && o.box.minY <= v.Y && v.Y <= o.box.maxY)
        around.push_back(&o);
    }
    for (size_t k = 0; k < around.size(); ++k) {
      // The shallowest contour around v is the covering one when no deeper one holds v.
      if (k + 1 == around.size()) return around[k]->node;
      const int inside = ClipperLib::PointInPolygon(v, around[k]->node->Contour);
      if (inside == 1) return around[k]->node;
      if (inside != 0) return nullptr;
    }
    return nullptr;
  };

  for (auto const& [begin, end] : keptGroups) {
    PolyNode const* covering = nullptr;
    for (size_t h = begin; h < end && covering == nullptr; ++h)
      for (size_t v = 0; v < keptHoles[h].size() && covering == nullptr; ++v)
        covering = coveringOf(keptHoles[h][v]);
    if (covering == nullptr) return false;
    auto& holes = moreHoles[covering];
    for (size_t h = begin; h < end; ++h) holes.push_back(&keptHoles[h]);
  }
  return true;
}

}  // namespace

int TilesPerSide(size_t n) {
  const double side = std::sqrt(static_cast<double>(n) / 500.0) + 0.5;
  int32_t tiles = 0;
  VORNTruncateToInt32(side, tiles);
  return std::clamp<int32_t>(tiles, 2, kMaxTilesPerSide);
}

bool UniteTiled(Paths const& rings, double scale, Rings& out) {
  const int tiles = TilesPerSide(rings.size());
  std::vector<Box> boxes;
  boxes.reserve(rings.size());
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
  double minY = minX, maxY = -minX;
  for (auto const& ring : rings) {
    boxes.push_back(BoxOf(ring));
    const Centre c = CentreOf(boxes.back());
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }

  // Counting sort of the ring indices by tile.
  const size_t tileCount = static_cast<size_t>(tiles) * static_cast<size_t>(tiles);
  std::vector<size_t> tileOfRing(rings.size());
  std::vector<size_t> tileStart(tileCount + 1, 0);
  for (size_t i = 0; i < rings.size(); ++i) {
    const Centre c = CentreOf(boxes[i]);
    const size_t t = static_cast<size_t>(TileOf(c.y, minY, maxY, tiles)) * tiles +
                     static_cast<size_t>(TileOf(c.x, minX, maxX, tiles));
    tileOfRing[i] = t;
    ++tileStart[t + 1];
  }
  for (size_t t = 0; t < tileCount; ++t) tileStart[t + 1] += tileStart[t];
  std::vector<size_t> order(rings.size());
  {
    std::vector<size_t> fill(tileStart.begin(), tileStart.end() - 1);
    for (size_t i = 0; i < rings.size(); ++i) order[fill[tileOfRing[i]]++] = i;
  }

  // A ring that reaches out of its tile's cell (by the cells of its box) is listed in every cell
  // its box covers. A contour within the cell of its tile t can only meet a ring of another
  // tile that reaches into that cell; one that reaches out of its cell goes to the last call.
  // Rings far beyond their cell (huge input rings) could make the lists long: beyond a bound
  // every contour goes to the last call, as with a single union.
  const auto cellRange = [&](Box const& box, int& x0, int& y0, int& x1, int& y1) {
    x0 = TileOf(static_cast<double>(box.minX), minX, maxX, tiles);
    x1 = TileOf(static_cast<double>(box.maxX), minX, maxX, tiles);
    y0 = TileOf(static_cast<double>(box.minY), minY, maxY, tiles);
    y1 = TileOf(static_cast<double>(box.maxY), minY, maxY, tiles);
  };
  std::vector<size_t> cellStart(tileCount + 1, 0);
  size_t listed = 0;
  const auto forEachCellOfOutreaching = [&](auto visit) {
    for (size_t i = 0; i < rings.size(); ++i) {
      int x0, y0, x1, y1;
      cellRange(boxes[i], x0, y0, x1, y1);
      if (x0 == x1 && y0 == y1) continue;  // within its cell
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) visit(static_cast<size_t>(y) * tiles + x, i);
    }
  };
  forEachCellOfOutreaching([&](size_t cell, size_t) {
    ++cellStart[cell + 1];
    ++listed;
  });
  const bool keepFinal = listed <= kMaxListedPerRing * rings.size();
  std::vector<size_t> cellRings;
  if (keepFinal) {
    for (size_t c = 0; c < tileCount; ++c) cellStart[c + 1] += cellStart[c];
    cellRings.resize(listed);
    std::vector<size_t> fill(cellStart.begin(), cellStart.end() - 1);
    forEachCellOfOutreaching([&](size_t cell, size_t i) { cellRings[fill[cell]++] = i; });
  }
  // Whether a contour of tile t with this box can meet nothing of another tile. A hole stays
  // as it is unless something covers a part of its inside: what only touches it leaves it.
  const auto isFinal = [&](size_t t, Box const& box, bool hole = false) {
    if (!keepFinal) return false;
    int x0, y0, x1, y1;
    cellRange(box, x0, y0, x1, y1);
    if (x0 != x1 || y0 != y1) return false;
    const size_t c = static_cast<size_t>(y0) * tiles + x0;
    if (c != t) return false;
    for (size_t k = cellStart[c]; k < cellStart[c + 1]; ++k) {
      const size_t i = cellRings[k];
      if (tileOfRing[i] != t && (hole ? box.MeetsInside(boxes[i]) : box.Meets(boxes[i])))
        return false;
    }
    return true;
  };

  Paths rest;
  // The kept holes, and for each contour that went on with some: the range of its kept holes.
  Paths keptHoles;
  std::vector<std::pair<size_t, size_t>> keptGroups;
  std::vector<PolyNode const*> stack;
  std::vector<size_t> united;
  for (size_t t = 0; t < tileCount; ++t) {
    const size_t begin = tileStart[t], end = tileStart[t + 1];
    if (begin == end) continue;
    // A rectangle that meets no other ring of its tile is a contour of the tile's union as it
    // is; only the others go through the union.
    united.clear();
    ForEachLoneRectangle(
        rings, boxes, order.begin() + begin, order.begin() + end,
        [&](size_t i) {
          if (isFinal(t, boxes[i])) {
            AppendContour(rings[i], scale, out);
          } else {
            rest.push_back(rings[i]);
          }
        },
        [&](size_t i) { united.push_back(i); });
    if (united.empty()) continue;
    ClipperLib::Clipper clipper;
    bool added = false;
    for (size_t i : united) added = clipper.AddPath(rings[i], ClipperLib::ptSubject, true) || added;
    // Clipper's Execute fails on no edges at all (rings of zero area only): nothing to unite.
    if (!added) continue;
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)) {
      return false;
    }
    // Every outer contour at any depth (islands in holes too), each with its holes.
    stack.assign(tree.Childs.rbegin(), tree.Childs.rend());
    while (!stack.empty()) {
      PolyNode const* outer = stack.back();
      stack.pop_back();
      for (PolyNode const* hole : outer->Childs)
        stack.insert(stack.end(), hole->Childs.rbegin(), hole->Childs.rend());
      if (isFinal(t, BoxOf(outer->Contour))) {
        AppendKeyholedContour(*outer, scale, out);
        continue;
      }
      // A hole that can meet nothing of another tile stays a hole as it is: it need not go through
      // the last call, which fills it, and is joined into the result contour that covers it.
      rest.push_back(outer->Contour);
      const size_t keptBefore = keptHoles.size();
      for (PolyNode const* hole : outer->Childs) {
        if (isFinal(t, BoxOf(hole->Contour), true)) {
          keptHoles.push_back(hole->Contour);
        } else {
          rest.push_back(hole->Contour);
        }
      }
      if (keptHoles.size() > keptBefore) keptGroups.push_back({keptBefore, keptHoles.size()});
    }
  }

  ClipperLib::PolyTree tree;
  {
    ClipperLib::Clipper clipper;
    if (!clipper.AddPaths(rest, ClipperLib::ptSubject, true)) return true;  // nothing left
    if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)) {
      return false;
    }
  }
  MoreHoles moreHoles;
  if (!keptGroups.empty() && !AssignKeptHoles(tree, keptHoles, keptGroups, moreHoles)) {
    // A kept hole whose covering contour no vertex tells for sure: the last call once more,
    // with every hole in it.
    moreHoles.clear();
    rest.insert(rest.end(), std::make_move_iterator(keptHoles.begin()),
                std::make_move_iterator(keptHoles.end()));
    ClipperLib::Clipper clipper;
    clipper.AddPaths(rest, ClipperLib::ptSubject, true);
    if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)) {
      return false;
    }
  }
  Paths().swap(rest);
  AppendKeyholedRings(tree, scale, out, &moreHoles);
  return true;
}

}  // namespace boolengine
