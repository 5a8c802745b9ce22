#pragma once

#include "axis_placement.h"
#include "entity.h"
#include "vorn_export.h"
#include "vorn_types.h"

// The oval (type code 17): a closed smooth shape of four circular arcs of two radii that passes
// through the four ends of its axes like an ellipse with the same half axes a (along the axis)
// and b (across it), consecutive arcs sharing their tangent. Placement and validity are those of
// SVORNAxisPlacement. Z values are not used.
//
// The outline is parametrised by the angle phi at the centre of the arc in use, counter-clockwise
// from the +u end of the major axis (phi = 0 gives (a, 0), pi/2 gives (0, b)). An oval taller
// than wide (b > a) is the oval with the half axes exchanged, turned by +pi/2, so that its
// outline keeps the same start and sense. Every geometric question is answered from the
// approximation of 258 values (128 distinct points), except the fast box (the a x b rectangle
// placed and transformed) and the vertex queries (the axis ends).
//
// Static data: a, b, filled and the base's. Dynamic data: the coordinates.
class VORN_EXPORT SVORN2DBaseOval : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseOval();
  ~SVORN2DBaseOval() override;

  unsigned long GetBaseEntity2DFlag() override;  // VORN_FLAG_OVAL
  // The box of the 258-value approximation under t; false for an invalid oval or a box that is
  // not finite. The flags are not used.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  // The box of the corners (+-a, +-b) of the frame, placed and transformed: larger than the exact
  // box for a turned oval. False for an invalid oval or a box that is not finite.
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  using SVORN2DBaseEntity::GetNumVerticesInsideRect;
  using SVORN2DBaseEntity::GetVerticesInsideRect;
  // The axis ends (and the exact box centre for bit 0x4), see VORNCountAxisEndsInside; 0 or
  // false for an invalid oval.
  int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                               unsigned long flags) override;
  bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer, double xmin,
                             double ymin, double xmax, double ymax, unsigned long flags) override;
  // Distance to the 128 segments of the approximation under t, halved when above 0 and the point
  // is inside. -1 for an invalid oval or an outline that measures nothing (not a number); 0 when
  // the temporary outline cannot be stored.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // a, b, filled and the base's static data; the coordinates are left alone.
  virtual void CopyStaticData(SVORN2DBaseOval const& other);
  // The coordinate stores, as the 2D base copies them.
  virtual void CopyDynamicData(SVORN2DBaseOval const& other);
  // Store the value, unchecked.
  virtual void SetHalfMajorAxis(double value);
  virtual void SetHalfMinorAxis(double value);
  virtual void SetFilled(bool value);
  // r = b (a + b) / (2a): radius of the arcs through the ends of the major axis. 0 when a or b
  // is 0 or less, as for the four below.
  virtual double GetMinorRadius();
  // R = a^2 / b: radius of the arcs through the ends of the minor axis.
  virtual double GetMajorRadius();
  // a - r: u of the centre of the right minor arc (the left one is at -(a - r)).
  virtual double GetMinorCenter();
  // b - R: v of the centre of the upper major arc (the lower one is at -(b - R)).
  virtual double GetMajorCenter();
  // tau = atan2(R - b, a - r): where, seen from the arc centres, a minor arc hands over to a
  // major arc; 0 for a circle.
  virtual double GetTransitionAngle();
  // t brought into [0, 2pi) by steps of 2pi; a value beyond 1e6 in magnitude is first reduced
  // with fmod. Infinities give NaN; NaN passes unchanged.
  virtual double NormalizedParameter(double t);
  // The outline point for the parameter t, placed and then transformed by tr (when given).
  // False for an invalid oval or a parameter that is not finite.
  virtual bool GetPoint(double& x, double& y, double t, T const* tr);
  // The same as GetPolygonApproximation.
  virtual bool GetPolylineApproximation(int n, double* out, T* t);
  // n values: n / 2 - 1 outline points at parameters i * 2pi / (n / 2 - 1) from 0, each through
  // GetPoint with t, then a copy of the first. False for a null array, n < 6, an odd n or an
  // invalid oval.
  virtual bool GetPolygonApproximation(int n, double* out, T* t);
  // Whether (x, y) lies inside the 258-value approximation under t (the polygon winding rule).
  // False for an invalid oval.
  virtual bool IsPointInside(T* t, double x, double y);

  double halfMajorAxis = 0.0;
  double halfMinorAxis = 0.0;
  bool filled = true;
};
