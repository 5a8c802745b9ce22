#pragma once

#include "entity.h"
#include "oval.h"
#include "vorn_export.h"
#include "vorn_types.h"

// The obround (type code 16), the stadium shape: a rectangle whose two short sides are half
// circles. Placement and validity are those of the oval (SVORNAxisPlacement): point 0 the
// centre, point 1 the axis direction, half axes a (along the axis) and b (across it) above 0.
// In the shape's own frame:
//   a > b: end circles of radius b about (+-(a - b), 0), straight sides v = +-b;
//   a < b: end circles of radius a about (0, +-(b - a)), straight sides u = +-a;
//   a = b: one circle of radius a about the origin.
// The inside test and the boxes scale the end-circle radius by the scale of the transformation
// (sqrt(m00^2 + m01^2)). Z values are not used.
//
// Static data: a, b, filled and the base's. Dynamic data: the coordinates.
class VORN_EXPORT SVORN2DBaseObround : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseObround();
  ~SVORN2DBaseObround() override;

  unsigned long GetBaseEntity2DFlag() override;  // VORN_FLAG_OBROUND
  // The box of the end circles, placed and transformed (the box of the transformed centre for
  // a = b), each widened by its radius times the scale of t. False for an invalid obround or a
  // box that is not finite. The flags are not used.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  // The same as GetBoundingBox.
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  using SVORN2DBaseEntity::GetNumVerticesInsideRect;
  using SVORN2DBaseEntity::GetVerticesInsideRect;
  // The axis ends (and the box centre for bit 0x4), as for the oval (VORNCountAxisEndsInside);
  // 0 or false for an invalid obround.
  int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                               unsigned long flags) override;
  bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer, double xmin,
                             double ymin, double xmax, double ymax, unsigned long flags) override;
  // Distance from (x, y), in the space of t, to the outline: the two end arcs and the inner
  // parts of the straight sides (a circle for a = b), halved when above 0 and the point lies
  // inside. -1 for an invalid obround or an outline that measures nothing (not a number); when
  // a temporary shape cannot be stored, -1 (0 for a = b).
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // a, b, filled and the base's static data; the coordinates are left alone.
  virtual void CopyStaticData(SVORN2DBaseObround const& other);
  // The coordinate stores, as the 2D base copies them.
  virtual void CopyDynamicData(SVORN2DBaseObround const& other);
  // Store the value, unchecked.
  virtual void SetHalfMajorAxis(double value);
  virtual void SetHalfMinorAxis(double value);
  virtual void SetFilled(bool value);
  // The same as GetPolygonApproximation.
  virtual bool GetPolylineApproximation(int n, double* out, T* t);
  // n values as a closed ring, counter-clockwise in the own frame, placed and transformed by t.
  // a = b: n / 2 - 1 circle points from angle 0 and a copy of the first. Otherwise the first end
  // arc in (n / 2) / 2 points and the second in the rest but one, each from its start point to
  // its end point exactly, then a copy of the first point; for a > b the first arc runs from
  // (a - b, -b) round the +u end to (a - b, b), for a < b from (a, b - a) round the +v end to
  // (-a, b - a). False for a null array, n < 14, an odd n, or an obround without exactly two
  // readable points; the half axes are not tested.
  virtual bool GetPolygonApproximation(int n, double* out, T* t);
  // Whether (x, y) lies strictly inside one of the end circles, or inside the rectangle between
  // them by the polygon winding rule. False for an invalid obround.
  virtual bool IsPointInside(T* t, double x, double y);

  double halfMajorAxis = 0.0;
  double halfMinorAxis = 0.0;
  bool filled = true;
};
