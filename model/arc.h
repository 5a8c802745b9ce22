#pragma once

#include <atomic>
#include <cstdint>

#include "entity.h"
#include "vorn_export.h"
#include "vorn_types.h"

// A circular arc: point 0 the centre, point 1 the start point, point 2 the end point (exactly
// six coordinate values). The arc runs counter-clockwise from the start point to the end point;
// equal start and end points away from the centre make the full circle.
//
// A radius that is not positive is derived on the first box, distance or approximation query
// as the mean distance from the centre to the two end points and stored through SetRadius.
// Several threads may query one arc at once, so the radius is written and read only through
// atomic (relaxed) accesses: SetRadius, GetRadius and the queries themselves. Code outside the
// class reads it with GetRadius, never through the field.
//
// Attribute bit 0x200 selects the width-factor rule for the pen (see VORNHalfWidth).
class VORN_EXPORT SVORN2DBaseArc : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseArc();
  ~SVORN2DBaseArc() override;

  unsigned long GetBaseEntity2DFlag() override;
  // Exact box of the stroke under t, widened by the half pen width. flags are not read.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                      unsigned long flags, T const* t) override;
  // The whole circle under t, without the pen.
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  // Distance from (x, y), in the space of t, to the stroke; -1 on failure.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // subType, radius, penWidth, attribute and the static data of the entity base.
  virtual void CopyStaticData(SVORN2DBaseArc const& other);
  // The coordinates.
  virtual void CopyDynamicData(SVORN2DBaseArc const& other);
  virtual void SetSubType(enum2DBaseArcType type);
  virtual void SetRadius(double value);
  virtual void SetPenWidth(double width);
  virtual void SetAttribute(unsigned short value);
  // Angle of the start (end) point about the centre in (-pi, pi]; 0 (2 pi) when the three
  // points cannot be read.
  virtual double GetStartAngle();
  virtual double GetEndAngle();
  // n / 2 untransformed points from the start point to the end point, both exact; false for a
  // null buffer, n <= 3, an odd n, or an arc that cannot be read.
  virtual bool GetPolylineApproximation(int n, double* out);

  // The radius as stored (0 until it is set or derived), read atomically.
  double GetRadius() const;

  int32_t subType = Arc2DTypeNone;
  alignas(std::atomic_ref<double>::required_alignment) double radius = 0.0;
  double penWidth = 0.0;
  uint16_t attribute = 0;

 private:
  // Reads centre, start and end point; false unless the arc holds exactly six values.
  bool ReadPoints(double& cx, double& cy, double& sx, double& sy, double& ex, double& ey) const;
  // The radius to use: the stored one when positive, else derived and stored. False when it
  // is not positive and cannot be derived.
  bool EnsureRadius(double& r);
};

// The radius an arc from its centre and end points takes when none is stored: the mean of the
// two ends' distances from the centre.
VORN_EXPORT double VORNArcMeanRadius(double cx, double cy, double sx, double sy, double ex,
                                     double ey);
// The points (points >= 2) of SVORN2DBaseArc::GetPolylineApproximation for an arc of centre c,
// start s, end e and radius r, into out[0 .. 2 points): the ends exactly, between them points
// at equal angles on the counter-clockwise run from s to e.
VORN_EXPORT void VORNArcPoints(double cx, double cy, double sx, double sy, double ex, double ey,
                               double r, int points, double* out);

// A circle given by its centre (exactly two coordinate values) and radius. filled marks a disc
// rather than a ring; it is read by drawing and conversion, not by the geometry here.
class VORN_EXPORT SVORN2DBaseCircle : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseCircle();
  ~SVORN2DBaseCircle() override;

  unsigned long GetBaseEntity2DFlag() override;
  // Both boxes are the transformed centre plus and minus the radius and the half pen.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                      unsigned long flags, T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  // Distance to the nearer pen edge; a point inside the circle counts half its distance to
  // the inner edge, so that the containing circle wins a pick. -1 on failure.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // subType, radius, penWidth, filled, attribute and the static data of the entity base.
  virtual void CopyStaticData(SVORN2DBaseCircle const& other);
  // The coordinates.
  virtual void CopyDynamicData(SVORN2DBaseCircle const& other);
  virtual void SetSubType(enum2DBaseCircleType type);
  virtual void SetRadius(double value);
  virtual void SetPenWidth(double width);
  virtual void SetFilled(bool value);
  virtual void SetAttribute(unsigned short value);
  // Same closed ring as GetPolygonApproximation.
  virtual bool GetPolylineApproximation(int n, double* out, T* t);
  // n / 2 points: a closed ring starting at angle 0, counter-clockwise, whose last point is a
  // copy of the first, mapped through t. False unless n >= 6 and even, out is given, the
  // radius is positive and the centre can be read.
  virtual bool GetPolygonApproximation(int n, double* out, T* t);

  int32_t subType = Circle2DTypeNone;
  double radius = 0.0;
  double penWidth = 0.0;
  bool filled = true;
  uint16_t attribute = 0;

 private:
  // Reads the centre; false unless the circle holds exactly two values and a positive radius.
  bool ReadCentre(double& cx, double& cy) const;
};
