#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine_internal.h"
#include "saturate.h"

// A single sweep over many rings spends its time on the long active edge lists of the whole
// plane. Uniting small neighbourhoods first keeps those lists short, and the tile results are
// far fewer rings than the input for overlapping data; the final call then only joins them.
// Each tile result winds +1 inside and 0 outside, so a non-zero union of all tile results
// covers exactly the points some input ring covers.

namespace boolengine {

namespace {

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr int kMaxTilesPerSide = 1024;

struct Centre {
  double x;
  double y;
};

Centre BoxCentre(Path const& ring) {
  cInt minX = ring[0].X, maxX = ring[0].X, minY = ring[0].Y, maxY = ring[0].Y;
  for (auto const& p : ring) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  // Halving each bound first keeps the sum within range for coordinates near the grid limit.
  return {static_cast<double>(minX) * 0.5 + static_cast<double>(maxX) * 0.5,
          static_cast<double>(minY) * 0.5 + static_cast<double>(maxY) * 0.5};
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

bool UniteTiled(Paths const& rings, ClipperLib::PolyTree& tree) {
  const int tiles = TilesPerSide(rings.size());
  std::vector<Centre> centres;
  centres.reserve(rings.size());
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
  double minY = minX, maxY = -minX;
  for (auto const& ring : rings) {
    const Centre c = BoxCentre(ring);
    centres.push_back(c);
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
    const size_t t = static_cast<size_t>(TileOf(centres[i].y, minY, maxY, tiles)) * tiles +
                     static_cast<size_t>(TileOf(centres[i].x, minX, maxX, tiles));
    tileOfRing[i] = t;
    ++tileStart[t + 1];
  }
  for (size_t t = 0; t < tileCount; ++t) tileStart[t + 1] += tileStart[t];
  std::vector<size_t> order(rings.size());
  {
    std::vector<size_t> fill(tileStart.begin(), tileStart.end() - 1);
    for (size_t i = 0; i < rings.size(); ++i) order[fill[tileOfRing[i]]++] = i;
  }

  Paths united;
  for (size_t t = 0; t < tileCount; ++t) {
    const size_t begin = tileStart[t], end = tileStart[t + 1];
    if (begin == end) continue;
    if (end - begin == 1) {
      united.push_back(rings[order[begin]]);
      continue;
    }
    ClipperLib::Clipper clipper;
    bool added = false;
    for (size_t k = begin; k < end; ++k) {
      added = clipper.AddPath(rings[order[k]], ClipperLib::ptSubject, true) || added;
    }
    // Clipper's Execute fails on no edges at all (rings of zero area only): nothing to unite.
    if (!added) continue;
    Paths part;
    if (!clipper.Execute(ClipperLib::ctUnion, part, ClipperLib::pftNonZero,
                         ClipperLib::pftNonZero)) {
      return false;
    }
    united.insert(united.end(), std::make_move_iterator(part.begin()),
                  std::make_move_iterator(part.end()));
  }

  ClipperLib::Clipper clipper;
  if (!clipper.AddPaths(united, ClipperLib::ptSubject, true)) return true;  // empty union
  Paths().swap(united);  // the clipper holds its own edges now
  return clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
}

}  // namespace boolengine
