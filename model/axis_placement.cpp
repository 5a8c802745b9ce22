/*
 * Turns a shape's two stored points into a frame, with a centre and a direction, and tests the
 * ends of the shape's axes against a rectangle. Read or ReadPoints has to succeed before Place or
 * Composed is used, because they fill the centre, angle, sine and cosine those rely on. Counting
 * and collecting place the same ends in the same order, and both can add the centre of the shape's
 * exact box on request.
 */
#include "axis_placement.h"

#include <cmath>

#include "box.h"

// ---------------------------------------------------------------------------------------------
// Placement and axis ends, shared with the obround

bool SVORNAxisPlacement::Read(SVORN2DBaseEntity const& entity, double a, double b) {
  // Rewriting this as a > 0 && b > 0 would also turn away NaN, which the negated form lets
  // through.
  return !(a <= 0.0 || b <= 0.0) && ReadPoints(entity);
}

bool SVORNAxisPlacement::ReadPoints(SVORN2DBaseEntity const& entity) {
  if (entity.numXYCoords != 4) return false;
  double x1, y1;
  // The centre is written before the second point is read, so a failed read can leave the frame
  // partly changed.
  if (!entity.GetXYCoords(0, centreX, centreY) || !entity.GetXYCoords(2, x1, y1)) return false;
  // Only the direction of the second point counts, not its distance: centre (1, 1) and point (3,
  // 3) give pi/4. Coinciding points give 0, an unrotated frame.
  angle = std::atan2(y1 - centreY, x1 - centreX);
  cosAngle = std::cos(angle);
  sinAngle = std::sin(angle);
  return true;
}

void SVORNAxisPlacement::Place(double u, double v, SVORN2DBaseTransformation const* t,
                               double& x, double& y) const {
  if (angle == 0.0) {
    x = u + centreX;
    y = v + centreY;
  } else {
    // Rotates about the frame's origin first, then moves to the centre. With a quarter turn and
    // centre (10, 5), the frame point (2, 0) lands on (10, 7), up to rounding.
    x = u * cosAngle - v * sinAngle + centreX;
    y = u * sinAngle + v * cosAngle + centreY;
  }
  VORNApplyTransformation(t, x, y);
}

SVORN2DBaseTransformation SVORNAxisPlacement::Composed(SVORN2DBaseTransformation const* t) const {
  SVORN2DBaseTransformation placement;
  if (angle != 0.0) placement = VORNRotationTransformation(angle);
  // The translation must be set after the rotation, whose assignment replaces the whole object.
  placement.tx = centreX;
  placement.ty = centreY;
  if (t) placement.MultiplyLeft(*t, true);
  return placement;
}

namespace {

// Request bit for the box centre, a possible fifth point besides the axis ends.
constexpr unsigned long kBoxCentreFlag = 0x4;

struct FramePoint {
  double u, v;
};

// The four axis ends of the frame in their reporting order.
void AxisEnds(double a, double b, FramePoint (&ends)[4]) {
  ends[0] = {a, 0.0};
  ends[1] = {0.0, b};
  ends[2] = {-a, 0.0};
  ends[3] = {0.0, -b};
}

// The centre of the shape's exact box under t, when the box can be had.
bool ExactBoxCentre(SVORN2DBaseEntity& shape, SVORN2DBaseTransformation const* t, double& cx,
                    double& cy) {
  double xmin, ymin, xmax, ymax;
  // The box comes from the shape itself under t, so pen width or anything else the shape includes
  // in its box can influence this centre.
  if (!shape.GetBoundingBox(xmin, ymin, xmax, ymax, 0, t)) return false;
  cx = (xmin + xmax) / 2;
  cy = (ymin + ymax) / 2;
  return true;
}

}  // namespace

int VORNCountAxisEndsInside(SVORN2DBaseEntity& shape, SVORNAxisPlacement const& placement,
                            double a, double b, SVORN2DBaseTransformation* t, double xmin,
                            double ymin, double xmax, double ymax, unsigned long flags) {
  FramePoint ends[4];
  AxisEnds(a, b, ends);
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    double x, y;
    placement.Place(ends[i].u, ends[i].v, t, x, y);
    if (VORNIsPointInRect(x, y, xmin, ymin, xmax, ymax)) ++count;
  }
  double cx, cy;
  // The flag is tested first, so the box is computed only on request. A box that cannot be had
  // adds nothing and is not an error.
  if ((flags & kBoxCentreFlag) && ExactBoxCentre(shape, t, cx, cy) &&
      VORNIsPointInRect(cx, cy, xmin, ymin, xmax, ymax))
    ++count;
  return count;
}

bool VORNCollectAxisEndsInside(SVORN2DBaseEntity& shape, SVORNAxisPlacement const& placement,
                               double a, double b, SVORN2DBaseTransformation* t, int& fill,
                               int capacity, double* buffer, double xmin, double ymin,
                               double xmax, double ymax, unsigned long flags) {
  FramePoint ends[4];
  AxisEnds(a, b, ends);
  bool fitted = true;
  // Stops at the first point that does not fit; points appended before it stay in the buffer and
  // in fill.
  for (int i = 0; i < 4 && fitted; ++i) {
    double x, y;
    placement.Place(ends[i].u, ends[i].v, t, x, y);
    if (VORNIsPointInRect(x, y, xmin, ymin, xmax, ymax))
      fitted = VORNAppendPoint(fill, capacity, buffer, x, y);
  }
  double cx, cy;
  // Only a failed append makes the result false here; a missing box or a centre outside the
  // rectangle leaves it as the axis ends set it.
  if ((flags & kBoxCentreFlag) && ExactBoxCentre(shape, t, cx, cy) &&
      VORNIsPointInRect(cx, cy, xmin, ymin, xmax, ymax) &&
      !VORNAppendPoint(fill, capacity, buffer, cx, cy))
    fitted = false;
  return fitted;
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseOval
