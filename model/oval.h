#pragma once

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
