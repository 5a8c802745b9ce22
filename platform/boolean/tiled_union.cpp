#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine_internal.h"
#include "saturate.h"

// A single sweep over many rings spends its time on the long active edge lists of the whole
// plane. The rings are bucketed into tiles by the centre of their box and each tile is united
// alone, which keeps those lists short. A result contour of a tile whose box meets no other
// tile's reach (the box of every input ring of that tile) touches nothing of any other tile: it
// is final as it is, with its holes. The other contours, those near a tile's edge or within
// another tile's reach, are united in one last call; each winds +1 inside and 0 outside with its
// holes, so the non-zero union of them covers exactly the points some input ring of theirs
// covers. Closed boxes are compared, so contours that touch across tiles are joined.

namespace boolengine {

namespace {

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;
using ClipperLib::PolyNode;

constexpr int kMaxTilesPerSide = 1024;
// The bound of the reach lists: cells listed per tile, on average.
constexpr size_t kMaxReachCellsPerTile = 64;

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

  // Counting sort of the ring indices by tile, and the reach of each tile.
  const size_t tileCount = static_cast<size_t>(tiles) * static_cast<size_t>(tiles);
  std::vector<size_t> tileOfRing(rings.size());
  std::vector<size_t> tileStart(tileCount + 1, 0);
  std::vector<Box> reach(tileCount);
  for (size_t i = 0; i < rings.size(); ++i) {
    const Centre c = CentreOf(boxes[i]);
    const size_t t = static_cast<size_t>(TileOf(c.y, minY, maxY, tiles)) * tiles +
                     static_cast<size_t>(TileOf(c.x, minX, maxX, tiles));
    tileOfRing[i] = t;
    ++tileStart[t + 1];
    reach[t].Include(boxes[i]);
  }
  for (size_t t = 0; t < tileCount; ++t) tileStart[t + 1] += tileStart[t];
  std::vector<size_t> order(rings.size());
  {
    std::vector<size_t> fill(tileStart.begin(), tileStart.end() - 1);
    for (size_t i = 0; i < rings.size(); ++i) order[fill[tileOfRing[i]]++] = i;
  }
  std::vector<Box>().swap(boxes);

  // The tiles whose reach covers each cell of the tile grid: a contour of tile t can only meet
  // the reach of the other tiles listed in the cells its box covers. Reaches far beyond their
  // tile (huge input rings) could make the lists quadratic in the tiles: beyond a bound every
  // contour goes to the last call, as with a single union.
  const auto cellRange = [&](Box const& box, int& x0, int& y0, int& x1, int& y1) {
    x0 = TileOf(static_cast<double>(box.minX), minX, maxX, tiles);
    x1 = TileOf(static_cast<double>(box.maxX), minX, maxX, tiles);
    y0 = TileOf(static_cast<double>(box.minY), minY, maxY, tiles);
    y1 = TileOf(static_cast<double>(box.maxY), minY, maxY, tiles);
  };
  std::vector<size_t> cellStart(tileCount + 1, 0);
  size_t listed = 0;
  for (size_t u = 0; u < tileCount; ++u) {
    if (reach[u].IsEmpty()) continue;
    int x0, y0, x1, y1;
    cellRange(reach[u], x0, y0, x1, y1);
    listed += static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) ++cellStart[static_cast<size_t>(y) * tiles + x + 1];
  }
  const bool keepFinal = listed <= kMaxReachCellsPerTile * tileCount;
  std::vector<size_t> cellTiles;
  if (keepFinal) {
    for (size_t c = 0; c < tileCount; ++c) cellStart[c + 1] += cellStart[c];
    cellTiles.resize(listed);
    std::vector<size_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (size_t u = 0; u < tileCount; ++u) {
      if (reach[u].IsEmpty()) continue;
      int x0, y0, x1, y1;
      cellRange(reach[u], x0, y0, x1, y1);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cellTiles[fill[static_cast<size_t>(y) * tiles + x]++] = u;
    }
  }
  // Whether a contour of tile t with this box meets no other tile's reach.
  const auto isFinal = [&](size_t t, Box const& box) {
    if (!keepFinal) return false;
    int x0, y0, x1, y1;
    cellRange(box, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const size_t c = static_cast<size_t>(y) * tiles + x;
        for (size_t k = cellStart[c]; k < cellStart[c + 1]; ++k) {
          const size_t u = cellTiles[k];
          if (u != t && box.Meets(reach[u])) return false;
        }
      }
    }
    return true;
  };

  Paths rest;
  std::vector<PolyNode const*> stack;
  for (size_t t = 0; t < tileCount; ++t) {
    const size_t begin = tileStart[t], end = tileStart[t + 1];
    if (begin == end) continue;
    ClipperLib::Clipper clipper;
    bool added = false;
    for (size_t k = begin; k < end; ++k) {
      added = clipper.AddPath(rings[order[k]], ClipperLib::ptSubject, true) || added;
    }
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
      rest.push_back(outer->Contour);
      for (PolyNode const* hole : outer->Childs) rest.push_back(hole->Contour);
    }
  }

  ClipperLib::Clipper clipper;
  if (!clipper.AddPaths(rest, ClipperLib::ptSubject, true)) return true;  // nothing left
  Paths().swap(rest);  // the clipper holds its own edges now
  ClipperLib::PolyTree tree;
  if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
    return false;
  AppendKeyholedRings(tree, scale, out);
  return true;
}

}  // namespace boolengine
