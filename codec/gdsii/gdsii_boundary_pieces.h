#pragma once

// Cutting a polygon that has more points than one GDSII element can hold into pieces that fit.

#include <cstdint>
#include <vector>

// The polygon of the values xy (x0, y0, x1, y1, ...: file integers, a closing point allowed) as
// rings of at most maxPoints points each, none with a closing point, whose union is the polygon
// (as the polygon Boolean engine fills it: non-zero, every ring positive) and which do not
// overlap. The polygon Boolean engine cuts it at a line x = c or y = c through the median of its
// vertices (whichever leaves the smaller largest piece), and each piece again until it fits. A
// seam point where a cut crosses a slanting edge lies on the integer grid, both pieces sharing
// it; a hole is joined into its outer ring by a zero-width bridge. A polygon without area gives
// no rings. False when the engine fails or a piece does not shrink when cut.
bool GDSIICutPolygon(std::vector<int32_t> const& xy, int maxPoints,
                     std::vector<std::vector<int32_t>>& pieces);
