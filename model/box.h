#pragma once

#include <cmath>
#include <cstdint>

#include "transformation.h"
#include "vorn_export.h"

// A box as the entity model passes it: xmin, ymin, xmax, ymax.
struct SVORNBox {
  double xmin = 0.0;
  double ymin = 0.0;
  double xmax = 0.0;
  double ymax = 0.0;
};

// The union that containers build from their children's boxes. A box of exactly (0, 0, 0, 0)
// counts as none: while the union is that box, the next child's box replaces it. A tool's union
// (countsOrigin set) takes its first box whatever it is: a flash or a drill hit at the origin
// is a real point of the drawing, and the tool's aperture grows it afterwards.
struct SVORNBoxUnion {
  SVORNBox box;
  bool countsOrigin = false;
  bool any = false;

  void Add(double xmin, double ymin, double xmax, double ymax) {
    const bool empty = countsOrigin ? !any : box.xmin == 0.0 && box.ymin == 0.0 &&
                                                 box.xmax == 0.0 && box.ymax == 0.0;
    any = true;
    if (empty) {
      box = {xmin, ymin, xmax, ymax};
      return;
    }
    if (xmin < box.xmin) box.xmin = xmin;
    if (ymin < box.ymin) box.ymin = ymin;
    if (xmax > box.xmax) box.xmax = xmax;
    if (ymax > box.ymax) box.ymax = ymax;
  }
};

// Whether (x, y) lies in the rectangle; the bounds count as inside.
inline bool VORNIsPointInRect(double x, double y, double xmin, double ymin, double xmax,
                              double ymax) {
  return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
}

// Appends the point (x, y) at fill to a caller's vertex buffer of capacity values and adds 2 to
// fill. False, nothing written, when the buffer is null or fewer than two places are free.
inline bool VORNAppendPoint(int& fill, int capacity, double* buffer, double x, double y) {
  // The room test is done in 64 bits so that a capacity near INT_MIN cannot wrap around.
  if (!buffer || fill < 0 || static_cast<int64_t>(fill) > static_cast<int64_t>(capacity) - 2)
    return false;
  buffer[fill] = x;
  buffer[fill + 1] = y;
  fill += 2;
  return true;
}

// True when no bound of the box is NaN or infinite.
inline bool VORNIsFiniteBox(double xmin, double ymin, double xmax, double ymax) {
  return std::isfinite(xmin) && std::isfinite(ymin) && std::isfinite(xmax) && std::isfinite(ymax);
}

// The corner rule of every cached untransformed box: the box of its four corners mapped through
// T. Without T the box itself.
VORN_EXPORT void VORNMapBoxCorners(double bx0, double by0, double bx1, double by1,
                                   SVORN2DBaseTransformation const* T, double& xmin, double& ymin,
                                   double& xmax, double& ymax);
