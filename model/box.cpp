/*
 * Maps the four corners of a box through a transformation and takes the smallest and largest
 * coordinates, since after a rotation or mirroring a different corner may supply each bound.
 */
#include "box.h"

#include <algorithm>

void VORNMapBoxCorners(double bx0, double by0, double bx1, double by1,
                       SVORN2DBaseTransformation const* T, double& xmin, double& ymin,
                       double& xmax, double& ymax) {
  if (!T) {
    xmin = bx0;
    ymin = by0;
    xmax = bx1;
    ymax = by1;
    return;
  }
  double cx[4] = {bx0, bx1, bx1, bx0};
  double cy[4] = {by0, by0, by1, by1};
  for (int i = 0; i < 4; ++i) T->ApplyTransformationToPoint(cx[i], cy[i]);
  xmin = *std::min_element(cx, cx + 4);
  xmax = *std::max_element(cx, cx + 4);
  ymin = *std::min_element(cy, cy + 4);
  ymax = *std::max_element(cy, cy + 4);
}
