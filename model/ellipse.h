#pragma once

#include <cstdint>

#include "entity.h"
#include "vorn_export.h"
#include "vorn_types.h"

// A rotated ellipse: point 0 the centre C, point 1 the axis point P (exactly four coordinate
// values). Only the direction of P from C matters: it is the direction of the first half axis
// a (halfMajorAxis); b (halfMinorAxis) lies perpendicular to it. Nothing requires a >= b.
//
// The point of parameter t is C + a cos t * u + b sin t * v in the frame (u along C -> P, v a
// quarter turn counter-clockwise from u), then mapped through the query's transformation. The
// full ellipse runs over the parameters 0 to 2 pi. filled is read by drawing and conversion,
// not by the geometry here.
class VORN_EXPORT SVORN2DBaseEllipse : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseEllipse();
  ~SVORN2DBaseEllipse() override;

  unsigned long GetBaseEntity2DFlag() override;
  // Both boxes: the box of the mapped corners of the a x b rectangle of the local frame. It is
  // exact when the mapped axes are parallel to the coordinate axes and larger otherwise.
  // False unless four values, a > 0, b > 0 and both points readable. flags are not read.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                      unsigned long flags, T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  // The stored points C and P and, with flag bit 0x4, the centre of the ellipse's box.
  int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                               unsigned long flags) override;
  bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer, double xmin,
                             double ymin, double xmax, double ymax,
                             unsigned long flags) override;
  // Radial gap between (x, y) and the outline point on the ray from the centre; outside the
  // sweep of an elliptic arc, the distance to the nearer end point. -1 on failure, also when
  // a parameter is not finite.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // subType, both half axes, filled and the static data of the entity base.
  virtual void CopyStaticData(SVORN2DBaseEllipse const& other);
  // The coordinates.
  virtual void CopyDynamicData(SVORN2DBaseEllipse const& other);
  virtual void SetSubType(enum2DBaseEllipseType type);
  virtual void SetHalfMajorAxis(double value);
  virtual void SetHalfMinorAxis(double value);
  virtual void SetFilled(bool value);
  // The parameter range of the outline: 0 and 2 pi for the full ellipse.
  virtual double GetStartParameter();
  virtual double GetEndParameter();
  // The point of parameter t mapped through the transformation. False unless four values,
  // a > 0, b > 0, both points readable and t finite.
  virtual bool GetPoint(double& x, double& y, double t, T const* transform);
  // n / 2 points from the start to the end parameter at equal parameter steps, mapped through
  // t; the full ellipse closes on an exact copy of its first point. False for a null buffer,
  // n <= 3, an odd n, or unreadable points; the half axes are not tested.
  virtual bool GetPolylineApproximation(int n, double* out, T* t);

  int32_t subType = Ellipse2DTypeNone;
  double halfMajorAxis = 0.0;
  double halfMinorAxis = 0.0;
  bool filled = true;

 protected:
  // For derived classes, which carry their own type code.
  explicit SVORN2DBaseEllipse(enumBaseEntityType type);

  // The local frame: rotation by the axis angle, then translation to C; a pure translation
  // when the angle is exactly 0. False unless four values and both points readable.
  bool GetLocalFrame(SVORN2DBaseTransformation& frame) const;
  // The local frame of an ellipse whose half axes are both positive.
  bool GetValidFrame(SVORN2DBaseTransformation& frame) const;
};

// The part of an ellipse from startParameter to endParameter (radians, counter-clockwise in
// the ellipse's own frame). Boxes and distances are the ellipse's; the parameters of an arc
// that never had them set are both 0.
class VORN_EXPORT SVORN2DBaseEllipticArc : public SVORN2DBaseEllipse {
 public:
  SVORN2DBaseEllipticArc();
  ~SVORN2DBaseEllipticArc() override;

  unsigned long GetBaseEntity2DFlag() override;
  // The ellipse's box; the parameters are not used.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                      unsigned long flags, T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  // The centre, the start point and the end point (never the axis point) and, with flag bit
  // 0x4, the centre of the box of those three mapped points. False (0) unless the arc is
  // valid and both end points can be computed.
  int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                               unsigned long flags) override;
  bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer, double xmin,
                             double ymin, double xmax, double ymax,
                             unsigned long flags) override;
  // The ellipse's distance, which reads the parameters through the virtual getters.
  double GetDistanceToPoint(T* t, double x, double y) override;
  double GetStartParameter() override;
  double GetEndParameter() override;

  using SVORN2DBaseEllipse::CopyDynamicData;
  using SVORN2DBaseEllipse::CopyStaticData;
  // The ellipse's static data and both parameters.
  virtual void CopyStaticData(SVORN2DBaseEllipticArc const& other);
  // The coordinates.
  virtual void CopyDynamicData(SVORN2DBaseEllipticArc const& other);
  virtual void SetStartParameter(double value);
  virtual void SetEndParameter(double value);
  // GetPoint at the start (end) parameter.
  virtual bool GetStartPoint(double& x, double& y, T const* t);
  virtual bool GetEndPoint(double& x, double& y, T const* t);

  double startParameter = 0.0;
  double endParameter = 0.0;

 private:
  // Centre, start point and end point (untransformed) as three x, y pairs.
  bool GetArcVertices(double (&points)[6]);
};

// The end parameter of an arc that runs counter-clockwise from start, as DXF sweeps its
// elliptic arcs: end raised by 2 pi when it lies below start, and by whole turns to within one
// turn above start when that is not enough; end itself otherwise (and when either is not finite).
VORN_EXPORT double VORNCounterClockwiseEndParameter(double start, double end);

// GetPolylineApproximation of the ellipse, for an elliptic arc swept counter-clockwise from its
// start parameter to VORNCounterClockwiseEndParameter of its end.
VORN_EXPORT bool VORNCounterClockwiseApproximation(SVORN2DBaseEllipse& ellipse, int n, double* out,
                                                   SVORN2DBaseTransformation* t);
