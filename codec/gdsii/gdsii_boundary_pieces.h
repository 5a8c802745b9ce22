#pragma once

// Cutting a polygon that has more points than one GDSII element can hold into pieces that fit.

#include <cstdint>
#include <vector>

// The polygon of the values xy (x0, y0, x1, y1, ...: file integers, a closing point allowed) as
// rings of at most maxPoints points each, none with a closing point, whose union is the polygon
// (as the polygon Boolean engine fills it: non-zero, every ring positive). It is cut at a line
// x = c or y = c next to the median of its vertices (whichever leaves the smaller largest
// piece), and each piece again until it fits. The polygon Boolean engine makes the pieces,
// disjoint, a hole joined into its outer ring by a zero-width bridge. A ring that crosses
// itself so much that the engine's work would explode (points times the edges one line
// crosses, along x and along y) is cut by following it instead: where its crossings with the
// cut line pair up as the spans it fills there (a tightly wound spiral), its runs on each side
// are joined along those spans into pieces of their own, which are cut again as any polygon;
// otherwise it and its pieces are cut by following alone, the pieces' signed areas adding up to
// the ring's, the parts of a side joined along the cut line by zero-width edges. A seam point where a cut crosses a slanting edge lies on the integer
// grid, both pieces sharing it. A polygon without area gives no rings. False when the engine
// fails, a cut does not make the largest piece smaller (a star whose every edge passes its
// centre) or the pieces make many more points than the polygon has; bounded work either way.
bool GDSIICutPolygon(std::vector<int32_t> const& xy, int maxPoints,
                     std::vector<std::vector<int32_t>>& pieces);
