#pragma once

#include <cstdint>

#include "entity.h"
#include "polar_system.h"
#include "vorn_export.h"
#include "vorn_types.h"

// A filled area bounded by a closed ring of vertices (type code 14): GDSII boundaries and
// boxes, DXF solids, Gerber regions and aperture shapes, and the output of conversion and
// polygon Booleans. The coordinates are the vertices in order, two values each, used as
// stored: a source that repeats the first vertex at the end keeps the repetition. The inside
// test, the outline and the polar test need at least three vertices (six values).
//
// The bounding boxes are those of the stored points. Static data is the four own fields and
// the base's; dynamic data is the coordinates.
class VORN_EXPORT SVORN2DBasePolygon : public SVORN2DBaseEntity {
 public:
  SVORN2DBasePolygon();
  ~SVORN2DBasePolygon() override;

  unsigned long GetBaseEntity2DFlag() override;  // VORN_FLAG_POLYGON

  using SVORN2DBaseEntity::GetNumVerticesInsideRect;
  using SVORN2DBaseEntity::GetVerticesInsideRect;
  // Vertex queries with the polygon's flags: bit 0x8 reports the centre of the exact box under
  // t first, flags 0 or bit 0x1 the vertices, bit 0x4 the box centre again, last. Only points
  // inside the inclusive rectangle count. With fewer than two values only the 0x8 centre is
  // considered, and the collect form answers false. Collecting appends x, y pairs at fill into
  // the caller's buffer of capacity values and answers false once a point does not fit.
  int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                               unsigned long flags) override;
  bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer, double xmin,
                             double ymin, double xmax, double ymax, unsigned long flags) override;
  // Distance from (x, y) to the open chain of vertices under t (the ring is not closed back to
  // the first vertex), halved when it is above 0 and the point lies inside, so that the
  // containing polygon wins a pick. -1 with fewer than two values or when the distance is NaN.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // The base's static data plus subType, polarity, dataType and attribute.
  virtual void CopyStaticData(SVORN2DBasePolygon const& other);
  // The coordinates (and the children-layer list), as the 2D base copies them.
  virtual void CopyDynamicData(SVORN2DBasePolygon const& other);
  virtual void SetSubType(enum2DBasePolygonType type);
  virtual void SetPolarity(bool value);
  virtual void SetAttribute(unsigned short value);
  // Whether (x, y) lies inside the polygon placed by t: the total turning angle of the ring
  // seen from the point is at least 0.1 in magnitude (non-zero winding, either orientation;
  // areas wound twice count as inside). False with fewer than six values.
  virtual bool IsPointInside(T* t, double x, double y);
  // A polygon never counts as a circle.
  virtual bool IsCircle(double tolerance, int numPoints);
  // The number of values of the outline: numXYCoords, or -1 with fewer than six.
  virtual int GetNumCoordsPolygonOutline();
  // Writes the stored values, vertices mapped through t, into out. False unless n equals
  // GetNumCoordsPolygonOutline() (so at least six values) and out is not null. A stray odd
  // trailing value is written as stored.
  virtual bool GetPolygonOutline(int n, double* out, T* t);
  // When the exact box under t is a square (sides equal within a relative 1e-10, both above
  // 0), its centre goes to (cx, cy) and the result is the diameter of the circle filling it;
  // otherwise -1 and (cx, cy) untouched.
  virtual double GetCircleFromBoundingBox(double& cx, double& cy, T* t);
  // The outline under t: GetPolygonOutline with the same arguments.
  virtual bool CreateTransformedPolygonCoords(int n, double* out, T* t);
  // Whether the exact box under t reaches the x axis (ymin <= 0 <= ymax), or the y axis.
  virtual bool IsIntersectingXAxis(T const* t);
  virtual bool IsIntersectingYAxis(T const* t);
  // Whether the outline under t crosses the singular semi-axis of range in the polar system
  // (polar.DoesSingularSemiAxisIntersectPolygon on the transformed values). With fewer than
  // six values, or when no scratch buffer can be had, axis becomes -1 and the result is false;
  // when the outline cannot be written, false with axis untouched.
  virtual bool DoesSingularPolarSemiAxisIntersectPolygon(
      enumSingularSemiAxis& axis, SVORN2DPolarSystemTransformation const& polar,
      enumPolarSystemAngleRange range, T* t);

  enum2DBasePolygonType subType = Polygon2DTypeNone;
  bool polarity = true;
  int16_t dataType = 0;
  uint16_t attribute = 0;
};
