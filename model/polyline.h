#pragma once

#include <cstdint>

#include "arc.h"
#include "entity.h"
#include "vorn_export.h"
#include "vorn_types.h"

// The open path of the entity model (type code 15): vertices in path order, drawn as straight
// segments or, where a segment carries a bulge, as a circular arc, optionally with a width. It
// stands for GDSII paths, Gerber draws and DXF polylines; wide polylines become polygons
// through their outlines.
//
// Bulges: bulge i belongs to the segment from vertex i (P) to vertex i + 1 (Q); the last entry
// belongs to no segment. 0 is straight; otherwise the segment is the arc of included angle
// 4 atan(b), counter-clockwise from P to Q for b > 0 (the arc lies right of P->Q), clockwise for
// b < 0. |b| = 1 is a half circle. A bulged segment whose two vertices are equal is straight.
// Boxes, the distance and the outline count a polyline as bulged by IsBulges(true), so an array
// of zeros is straight there; the length with bulges and the approximations look only at
// whether an array is held.
//
// Attribute bits: 0x1 flush ends, 0x2 rounded ends and joins, 0x4 square ends extended by half
// the width, 0x8 square ends extended by beginExtension / endExtension (tested in the order
// 0x1, 0x4, 0x2, 0x8; none of them is flush), 0x100 passed on to bulge arcs, 0x200 the
// width-factor rule (the width is multiplied by the transformation's widthScale).
//
// Outline buffers belong to the caller: ask GetNumCoordsPolygonOutline(arcPoints) for the count,
// provide that many doubles, then GetPolygonOutline with the same count and arcPoints. Every
// caller passes 33 points per bulge arc.
//
// Joining (Attach) keeps room at the end of the coordinate array, so that a chain of pieces
// joined one after the other costs time in proportion to its length. The store stays a normal
// store of its kind: it decodes, copies and frees as every other.
//
// Static data: subType, lineStyle, width, attribute, dataType, the extensions and the entity
// base's static data. Dynamic data: the bulges, the end normals and the coordinates.
class VORN_EXPORT SVORN2DBasePolyline : public SVORN2DBaseEntity {
 public:
  SVORN2DBasePolyline();
  ~SVORN2DBasePolyline() override;

  unsigned long GetBaseEntity2DFlag() override;  // VORN_FLAG_POLYLINE
  // Empties the store as the base does and forgets the room Attach kept in it.
  void DeleteXYCoords() override;
  // Box of the vertices under t, each side widened by the full width (not half of it); with
  // bit 0x200 by width * widthScale when t has a positive factor, else not at all. A bulged
  // polyline answers GetBoundingBoxWithBulges. False with fewer than two values. flags are not
  // read.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                      unsigned long flags, T const* t) override;
  // GetBoundingBox with flags 0.
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  // Distance from (x, y), in the space of t, to the nearer of the centre line and the stroke
  // edge; bulged polylines measure their approximation. -1 with fewer than two vertices.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  virtual void CopyStaticData(SVORN2DBasePolyline const& other);
  // Bulges, end normals, then the coordinates and children layers of the 2D base.
  virtual void CopyDynamicData(SVORN2DBasePolyline const& other);
  virtual void SetSubType(enum2DBasePolylineType type);
  virtual void SetLineStyle(enumLineStyle style);
  virtual void SetWidth(double value);
  virtual void SetAttribute(unsigned short value);
  virtual void DeleteBulges();
  // False without an array; with nonZeroOnly, true only when an entry is not 0 (NaN is not 0).
  virtual bool IsBulges(bool nonZeroOnly);
  // Replaces the bulges with a copy of count values (not compared with the vertex count).
  // False, no bulges held, for count <= 0, a null array or a failed allocation.
  virtual bool SetBulges(int count, double* values);
  // Bulge index; 0 without an array or outside it.
  virtual double GetBulge(int index);
  virtual void DeleteEndXYNormals();
  // Copies four values: the unit normals (nx0, ny0) of the start cut and (nx1, ny1) of the end
  // cut, pointing away from the path; (0, 0) counts as none. False for null or no memory.
  virtual bool SetEndXYNormals(double* normals);
  // Box of the vertices and of a rectangle around every bulge arc (not the tight box), widened
  // as GetBoundingBox. Without a bulge array the vertices alone, not widened. False with fewer
  // than two vertices.
  virtual bool GetBoundingBoxWithBulges(double& xmin, double& ymin, double& xmax, double& ymax,
                                        unsigned long flags, T const* t);
  // Sum of the chord lengths; 0 with fewer than two vertices.
  virtual double GetXYLength();
  // Sum of the arc lengths of bulged segments and chord lengths of the others.
  virtual double GetXYLengthWithBulge();
  // Values of the straight-segment approximation: numXYCoords without a bulge array; otherwise
  // two per point, arcPoints - 1 points per bulged segment and one per other segment, plus
  // vertex 0. -1 with a bulge array when arcPoints is below 2 or the count passes INT_MAX.
  virtual int GetNumCoordsPolylineApproximationWithBulge(int arcPoints);
  // Fills count values of the approximation (count as announced), starting with vertex 0; every
  // bulged segment runs along its arc with arcPoints points, both ends exact.
  virtual bool GetPolylineApproximationWithBulge(int count, double* out, int arcPoints);
  // The number N of vertices the outlines keep: the two ends and every interior vertex k except
  // one equal to vertex k - 1 (for the last interior vertex: equal to the last vertex). -1 when
  // numXYCoords is below 4 or odd.
  virtual int GetNumVericesWithoutRepetitions();
  // Values of the outline, or -1 when there is none: 4N + 2 for square ends (-1 with bit 0x1 or
  // 0x4 when the length is 0), 20N - 2 for rounded ends (34, a dot, when the length is 0); for a
  // bulged polyline the count of its approximation's outline, or 2 * arcPoints for a full disc.
  virtual int GetNumCoordsPolygonOutline(int arcPoints);
  // Fills the outline by the bulges and the end type, every point mapped through t. False unless
  // count is the announced count and out is given.
  virtual bool GetPolygonOutline(int count, double* out, T* t, int arcPoints);
  // The square-end outlines: 2N + 1 points, the left side from start to end, the right side
  // back, and the first point again (clockwise in the polyline's own coordinates). Mitre joins
  // without a limit. Flush ends follow the end normals when they point away from the path.
  virtual bool GetPolygonOutlineEndTypeSquared(int count, double* out, T* t);
  virtual bool GetPolygonOutlineEndTypeSquaredExtended(int count, double* out, T* t);
  // Half circles at the ends and circular arcs on the outer side of every bend, 9 points each;
  // the inner side cut where the offset lines meet. 10N - 1 points, counter-clockwise in the
  // polyline's own coordinates; a path of length 0 is a 16-sided dot.
  virtual bool GetPolygonOutlineEndTypeRoundedExtended(int count, double* out, T* t);
  virtual bool GetPolygonOutlineEndTypeSquaredUserDefined(int count, double* out, T* t);
  // Outline of a bulged polyline: the outline of its approximation, or the ring of the disc
  // that two half circles of diameter width cover.
  virtual bool GetPolygonOutlineWithBulge(int count, double* out, T* t, int arcPoints);
  // Joins other onto this polyline when they share an end vertex and agree in type, layer,
  // colour, subType, lineStyle, width, attribute and dataType, the path does not turn straight
  // back, and the wide outline's inner corner stays on the two segments. True when joined or
  // when other has length 0 (nothing changes then); other is never changed. False, nothing
  // changed, for a refusal, for other being this polyline, or when this is an integer store
  // and a value of other is not finite or lies outside the int32 range.
  virtual bool Attach(SVORN2DBasePolyline& other);
  // Straight two-vertex piece of ends (x1, y1, x2, y2) with this polyline's static data; null
  // when bulge is not 0. Returned even when its coordinates could not be stored.
  virtual SVORN2DBasePolyline* CreateBulgeLine(double* ends, double bulge);
  virtual void DeleteBulgeLine(SVORN2DBasePolyline*& line);
  // Arc of the segment (x1, y1)-(x2, y2) with the given bulge, running counter-clockwise from
  // its start to its end, with the polyline's width as pen and its attribute bits 0x1, 0x2,
  // 0x100 and 0x200; markup subtypes 6 to 8 give arc subtype 1. Null for bulge 0 or equal ends.
  virtual SVORN2DBaseArc* CreateBulgeArc(double* ends, double bulge);
  virtual void DeleteBulgeArc(SVORN2DBaseArc*& arc);
  // New polyline without bulges that approximates this one (a full copy without a bulge
  // array), with end normals along the true arc tangents when an end segment is bulged.
  virtual SVORN2DBasePolyline* CreatePolylineApproximationWithBulge(int arcPoints);
  virtual void DeletePolylineApproximationWithBulge(SVORN2DBasePolyline*& approximation);

  // Small fields first, so that they fill the end of the base part.
  enum2DBasePolylineType subType = Polyline2DTypeNone;
  enumLineStyle lineStyle = LineStyleNone;
  uint16_t attribute = 0;
  int16_t dataType = 0;
  int32_t beginExtension = 0;
  int32_t endExtension = 0;
  int32_t numBulges = 0;
  double width = 0.0;
  double* bulges = nullptr;
  double* endXYNormals = nullptr;

 private:
  // Vertex k as GetXYCoord decodes it (0 for what cannot be read).
  void ReadVertex(int k, double& x, double& y) const;
  bool VerticesEqual(int a, int b) const;
  // The vector from vertex start to the first vertex that differs from it, walking by step (+1
  // towards the end, -1 towards the start); (0, 0) when every vertex that way is equal.
  void VectorToNextDistinctVertex(int start, int step, double& dx, double& dy) const;
  // Whether the outlines skip interior vertex k (the rule of GetNumVericesWithoutRepetitions).
  bool IsSkippedVertex(int k) const;
  // Whether GetXYLength() would be other than 0: some segment has a length other than 0.
  // Stops at the first such segment.
  bool HasNonZeroLength() const;
  // The full-disc case of a bulged outline: three vertices, the first equal to the last, two
  // half circles of the same sense whose chord equals the width.
  bool IsDiscOutline();
  // The stroke width of the outlines: width, times t's widthScale under bit 0x200 when it is
  // positive, taken as its absolute value.
  double OutlineWidth(T const* t) const;
  // Common guards of the end-type outlines; needed is the layout's own number of values.
  bool IsOutlineRequestValid(int count, double const* out, int64_t needed);
  // The square-end outlines; ends is the attribute bit of the end type (0x1, 0x4 or 0x8).
  bool BuildSquareOutline(int count, double* out, T const* t, unsigned short ends);

  // Parts of Attach.
  bool StoreJoinedXY(int joint, SVORN2DBasePolyline& other);
  bool AppendXYInPlace(int joint, SVORN2DBasePolyline& other);
  bool StoreJoinedZ(int joint, SVORN2DBasePolyline& other);
  bool StoreJoinedBulges(int joint, SVORN2DBasePolyline& other, int p, int q);
  bool StoreJoinedNormals(int joint, SVORN2DBasePolyline& other);
  // Moves the XY array into one with room for capacity elements.
  bool ReserveXY(int64_t capacity);

  // Elements allocated in xyData when Attach keeps room for further values at the end of the
  // array (the kinds and the offset rule are unchanged); 0 when the array holds exactly what
  // numXYCoords needs. Emptying the store, and so every replacement, resets it to 0.
  int32_t xyCapacity = 0;
  // Box of the integer store kept while Attach appends in place; valid while xyCapacity > 0.
  int32_t joinBoxXMin = 0;
  int32_t joinBoxYMin = 0;
  int32_t joinBoxXMax = 0;
  int32_t joinBoxYMax = 0;
};
