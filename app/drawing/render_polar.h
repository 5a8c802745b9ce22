#pragma once

#include <cstdint>

#include "drawer_entity.h"

struct SVORNPoint;

// The base of the renderers that walk the straight edges of a polyline or polygon in the
// polar view. There a device x stands for an angle and a device y for a radius about the polar
// centre, so a straight model segment becomes a curve; each segment is walked in model steps of
// sqrt(2 f sqrt(Y^2 + H^2)), f being the polar tolerance, Y the current device y and H the
// slope of the rest of the segment's image, and a segment that passes within 0.1 f of the
// centre goes through radius zero instead.
//
// Bounds: with f <= 0 nothing is subdivided; a step is never shorter than 1/4096 of the
// segment's model length, so one segment gives at most 4097 points; and an entity that would
// need more than kMaxPolarPoints points is drawn vertex by vertex. Counting and filling walk
// the same code, so a count always equals what is written.
class CVORN2DDrawerPolarEntity : public CVORN2DDrawerEntity {
 public:
  static constexpr int kMaxPolarPoints = 1 << 20;
  static constexpr int kMinStepFraction = 4096;

  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  // Whether the polar image needs more points than the vertices; count gets the number of
  // points without the last vertex (vertex count - 1 when false).
  virtual bool NeedsPolarSubdivision(int& count, SVORN2DBaseEntity* entity,
                                     SVORNFitTransform const* fit,
                                     SVORN2DBaseTransformation* transformation);
  // The points of all segments, each without its end point; -1 for an unreadable vertex, 0
  // for null. Stops counting once the sum passes kMaxPolarPoints.
  virtual int CountPolarPoints(SVORN2DBaseEntity* entity, SVORNFitTransform const* fit,
                               SVORN2DBaseTransformation* transformation);
  // A segment (x0, y0, x1, y1, placed model values) contributes this many points.
  virtual int CountPolarSegmentPoints(double const* segment, SVORNFitTransform const* fit);
  // Writes the points CountPolarPoints counts from index 0 on; their number, or 0.
  virtual int FillPolarPoints(SVORNPoint* points, SVORN2DBaseEntity* entity,
                              SVORNFitTransform const* fit,
                              SVORN2DBaseTransformation* transformation);
  virtual int FillPolarSegmentPoints(int start, SVORNPoint* points, double const* segment,
                                     SVORNFitTransform const* fit);
  // Whether the segment passes closer than 0.1 f to the polar centre; a zero-length segment
  // never does.
  virtual bool IsNearPolarCentre(double const* segment, SVORNFitTransform const* fit);
  virtual int CountCentrePassPoints(double const* segment, SVORNFitTransform const* fit);
  // Start, start's angle at radius zero, end's angle at radius zero: 3.
  virtual int FillCentrePassPoints(int start, SVORNPoint* points, double const* segment,
                                   SVORNFitTransform const* fit);

 private:
  // Counts the points of one segment and, with points, writes them from points[0] on.
  int WalkSegment(double const* segment, SVORNFitTransform const* fit, SVORNPoint* points);
  // Counts, and with points writes, the points of every segment; -1 for an unreadable vertex.
  // Counting stops once the sum passes limit.
  int WalkEntity(SVORN2DBaseEntity* entity, SVORNFitTransform const* fit,
                 SVORN2DBaseTransformation* transformation, SVORNPoint* points, int64_t limit);
  // The model point to a device point, polar mapping and fit only.
  SVORNPoint DevicePoint(double x, double y, SVORNFitTransform const* fit) const;
};
