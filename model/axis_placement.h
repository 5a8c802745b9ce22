#pragma once

// The placement shared by ovals and obrounds (a centre and the direction of an axis) and their
// vertex queries at the ends of the axes.

#include "entity.h"
#include "vorn_export.h"
#include "vorn_types.h"

// Where an oval or an obround sits. Both keep exactly two points: point 0 is the centre, point 1
// only gives the direction of the axis, theta = atan2(y1 - y0, x1 - x0). A point (u, v) of the
// shape's own frame (centre at the origin, axis along +u) is turned counter-clockwise by theta
// and moved to the centre; when theta is exactly 0 the move alone is applied.
struct VORN_EXPORT SVORNAxisPlacement {
  double centreX = 0.0;
  double centreY = 0.0;
  double angle = 0.0;
  double cosAngle = 1.0;
  double sinAngle = 0.0;

  // Reads the placement of a shape with half axes a and b. False unless the entity holds exactly
  // four values, both points can be read and neither half axis is 0 or less (a half axis that
  // is not a number passes).
  bool Read(SVORN2DBaseEntity const& entity, double a, double b);
  // The same without looking at the half axes.
  bool ReadPoints(SVORN2DBaseEntity const& entity);
  // Places the frame point (u, v), then applies t (when given).
  void Place(double u, double v, SVORN2DBaseTransformation const* t, double& x, double& y) const;
  // The placement as a transformation with t (when given) composed after it, so that a frame
  // point is first placed and then transformed.
  SVORN2DBaseTransformation Composed(SVORN2DBaseTransformation const* t) const;
};

// The vertex queries of ovals and obrounds: the four ends of the axes, (a, 0), (0, b), (-a, 0),
// (0, -b) of the frame, placed and transformed, in that order, whatever bit 0x1 of the flags;
// with bit 0x4 the centre of the shape's exact box under t (its virtual GetBoundingBox, flags 0)
// follows. Only points inside the inclusive rectangle count. Collecting appends x, y pairs at
// fill into the caller's buffer of capacity values; the result is false once a point finds no
// room (the ends after it are not written).
VORN_EXPORT int VORNCountAxisEndsInside(SVORN2DBaseEntity& shape,
                                        SVORNAxisPlacement const& placement, double a, double b,
                                        SVORN2DBaseTransformation* t, double xmin, double ymin,
                                        double xmax, double ymax, unsigned long flags);
VORN_EXPORT bool VORNCollectAxisEndsInside(SVORN2DBaseEntity& shape,
                                           SVORNAxisPlacement const& placement, double a,
                                           double b, SVORN2DBaseTransformation* t, int& fill,
                                           int capacity, double* buffer, double xmin, double ymin,
                                           double xmax, double ymax, unsigned long flags);
