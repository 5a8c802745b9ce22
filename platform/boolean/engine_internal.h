#pragma once

// Inner pieces of Bool_Engine. Private to this folder: only the engine's own sources include
// this header, and with it <clipper.hpp>.

#include <clipper.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace boolengine {

// Result rings in user units: ring i holds the points starts[i] .. starts[i + 1] - 1 of x and y.
struct Rings {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<size_t> starts{0};

  size_t Count() const { return starts.size() - 1; }
  size_t Size(size_t ring) const { return starts[ring + 1] - starts[ring]; }
  void Clear() {
    x.clear();
    y.clear();
    starts.assign(1, 0);
  }
};

// Appends one ring per outer contour of tree to out, each hole of the contour joined in by a
// zero-width bridge; islands inside holes are outer contours and get rings of their own.
// Grid coordinates are divided by scale. Throws std::bad_alloc when memory runs out.
void AppendKeyholedRings(ClipperLib::PolyTree const& tree, double scale, Rings& out);

// Appends one contour as a ring, without repeated points or a closing point.
void AppendContour(ClipperLib::Path const& contour, double scale, Rings& out);

// Appends the ring of one outer contour with the given holes joined in by zero-width bridges.
void AppendKeyholedContour(ClipperLib::Path const& outer,
                           std::vector<ClipperLib::Path const*> const& holes, double scale,
                           Rings& out);

// The union of rings (each positive, at least three points) in passes over tiles, appended to
// out as AppendKeyholedRings gives it (see tiled_union.cpp): the rings are bucketed by the
// centre of their box into tiles and each tile is united; its contours and holes that can meet
// nothing of another tile are final, the rest goes to the next pass on fewer tiles, the last
// pass having one. The point set is that of a single union of all rings, and contours that
// touch are joined as a single union joins them. False when a union fails; Clipper's
// exceptions and std::bad_alloc pass through.
bool UniteTiled(ClipperLib::Paths const& rings, double scale, Rings& out);

// The number of tiles per side UniteTiled uses for n rings: about sqrt(n / 500), at least 2.
int TilesPerSide(size_t n);

}  // namespace boolengine
