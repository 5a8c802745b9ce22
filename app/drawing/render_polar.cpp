/*
 * Turns the straight edges of a polyline or polygon into device points along their curved images
 * in the polar view. A caller first learns whether subdivision is needed and how many points it
 * takes, then has a buffer of its own filled. Both passes share one walk over the vertices, which
 * places each vertex and handles one segment at a time. A segment is stepped adaptively, or led
 * through radius zero near the polar centre. No segment emits its end point, so the caller must
 * supply the last one.
 */
#include "render_polar.h"

#include <algorithm>
#include <cmath>

#include "drawer.h"
#include "entity.h"
#include "render_common.h"

SVORNPoint CVORN2DDrawerPolarEntity::DevicePoint(double x, double y,
                                                 SVORNFitTransform const* fit) const {
  ModelToDevice(x, y, fit, nullptr);
  return VORNDevicePoint(x, y);
}

bool CVORN2DDrawerPolarEntity::NeedsPolarSubdivision(int& count, SVORN2DBaseEntity* entity,
                                                     SVORNFitTransform const* fit,
                                                     SVORN2DBaseTransformation* transformation) {
  if (!entity) return false;
  const int plain = (entity->numXYCoords - 2) / 2;
  count = plain;
  const double f = drawer->params.polarTolerance;
  if (!(f > 0)) return false;
  double minX, minY, maxX, maxY;
  if (!entity->GetBoundingBox(minX, minY, maxX, maxY, 0, transformation)) return false;
  const double cx = drawer->params.polarTransformation.centerX;
  const double cy = drawer->params.polarTransformation.centerY;
  const double diag = std::hypot(maxX - minX, maxY - minY);
  double d = std::min(std::min(std::hypot(minX - cx, minY - cy), std::hypot(maxX - cx, minY - cy)),
                      std::min(std::hypot(minX - cx, maxY - cy), std::hypot(maxX - cx, maxY - cy)));
  // A box that spans the centre's x can be nearest at an edge rather than a corner. With the
  // centre at (0, 0) and a box from (-5, 3) to (5, 9), the corners give 5.83 but this line gives
  // 3; with minY = -2 it gives -2.
  if (minX - cx < 0 && 0 < maxX - cx) d = std::min(d, minY - cy);
  if (minY - cy < 0 && 0 < maxY - cy) d = std::min(d, minX - cx);
  // A negative d has no root: such a box is always walked.
  if (std::sqrt(d * f) > diag) return false;
  // Without a point array this only counts. If the sum passes the limit, count keeps the plain
  // value set above.
  const int walked = WalkEntity(entity, fit, transformation, nullptr, kMaxPolarPoints);
  if (walked < 0 || walked > kMaxPolarPoints) return false;
  count = walked;
  return walked != plain;
}

int CVORN2DDrawerPolarEntity::CountPolarPoints(SVORN2DBaseEntity* entity,
                                               SVORNFitTransform const* fit,
                                               SVORN2DBaseTransformation* transformation) {
  if (!entity) return 0;
  return WalkEntity(entity, fit, transformation, nullptr, kMaxPolarPoints);
}

int CVORN2DDrawerPolarEntity::FillPolarPoints(SVORNPoint* points, SVORN2DBaseEntity* entity,
                                              SVORNFitTransform const* fit,
                                              SVORN2DBaseTransformation* transformation) {
  if (!points || !entity) return 0;
  // Filling has no limit, so the buffer must be sized from a count made with the same entity, fit
  // and transformation.
  const int n = WalkEntity(entity, fit, transformation, points, INT64_MAX);
  return n < 0 ? 0 : n;
}

int CVORN2DDrawerPolarEntity::WalkEntity(SVORN2DBaseEntity* entity, SVORNFitTransform const* fit,
                                         SVORN2DBaseTransformation* transformation,
                                         SVORNPoint* points, int64_t limit) {
  const int k = entity->numXYCoords / 2;
  double seg[4];
  if (!entity->GetXYCoords(0, seg[0], seg[1])) return -1;
  VORNApplyTransformation(transformation, seg[0], seg[1]);
  int64_t total = 0;
  for (int i = 1; i < k; ++i) {
    if (!entity->GetXYCoords(2 * i, seg[2], seg[3])) return -1;
    VORNApplyTransformation(transformation, seg[2], seg[3]);
    // The running total is the index where the next segment starts, so the segments follow each
    // other in the buffer without gaps.
    total += points ? FillPolarSegmentPoints(int(total), points, seg, fit)
                    : CountPolarSegmentPoints(seg, fit);
    if (total > limit) return int(std::min<int64_t>(total, INT32_MAX));
    seg[0] = seg[2];
    seg[1] = seg[3];
  }
  return int(total);
}

int CVORN2DDrawerPolarEntity::CountPolarSegmentPoints(double const* segment,
                                                      SVORNFitTransform const* fit) {
  if (IsNearPolarCentre(segment, fit)) return CountCentrePassPoints(segment, fit);
  return WalkSegment(segment, fit, nullptr);
}

int CVORN2DDrawerPolarEntity::FillPolarSegmentPoints(int start, SVORNPoint* points,
                                                     double const* segment,
                                                     SVORNFitTransform const* fit) {
  if (!points || start < 0) return 0;
  // Counting branches on the same test; if the two ever differed, the points written would no
  // longer match the count.
  if (IsNearPolarCentre(segment, fit)) return FillCentrePassPoints(start, points, segment, fit);
  return WalkSegment(segment, fit, points + start);
}

int CVORN2DDrawerPolarEntity::WalkSegment(double const* segment, SVORNFitTransform const* fit,
                                          SVORNPoint* points) {
  double X0 = segment[0], Y0 = segment[1], X1 = segment[2], Y1 = segment[3];
  ModelToDevice(X0, Y0, fit, nullptr);
  ModelToDevice(X1, Y1, fit, nullptr);
  // Equal device x means a single angle, so the image is a straight radial line and its start is
  // enough. Leaving here also avoids a zero divisor in H.
  if (X0 == X1) {
    if (points) points[0] = VORNDevicePoint(X0, Y0);
    return 1;
  }
  double D = std::hypot(segment[2] - segment[0], segment[3] - segment[1]);
  if (!(D > 0)) return 0;
  const double f = drawer->params.polarTolerance;
  const double minStep = D / kMinStepFraction;
  double H = (Y1 - Y0) / (X1 - X0);
  double px = segment[0], py = segment[1];
  double devX = X0, Y = Y0;
  int n = 0;
  for (;;) {
    if (points) points[n] = VORNDevicePoint(devX, Y);
    ++n;
    // With f = 0.5, Y = 100 and H = 0 the step is sqrt(100) = 10 model units; if D is 25, t
    // becomes 0.4 and 15 units remain.
    const double L = std::max(std::sqrt(2 * f * std::sqrt(Y * Y + H * H)), minStep);
    // A remainder no longer than one step needs no more points. The negated comparison also ends
    // the loop when L is not a number.
    if (!(L < D)) break;
    const double t = L / D;
    px = px * (1 - t) + segment[2] * t;
    py = py * (1 - t) + segment[3] * t;
    double x = px, y = py;
    ModelToDevice(x, y, fit, nullptr);
    D -= L;
    if (x != X1) H = (Y1 - y) / (X1 - x);
    devX = x;
    Y = y;
  }
  return n;
}

bool CVORN2DDrawerPolarEntity::IsNearPolarCentre(double const* segment, SVORNFitTransform const*) {
  const double cx = drawer->params.polarTransformation.centerX;
  const double cy = drawer->params.polarTransformation.centerY;
  const double dx = segment[2] - segment[0], dy = segment[3] - segment[1];
  const double len2 = dx * dx + dy * dy;
  if (!(len2 > 0)) return false;
  double t = ((cx - segment[0]) * dx + (cy - segment[1]) * dy) / len2;
  // Limits the nearest point to the segment itself: from (0, 0) to (10, 0) with the centre at (12,
  // 0), t = 1.2 becomes 1 and the distance is 2, not 0.
  t = std::clamp(t, 0.0, 1.0);
  const double dist = std::hypot(segment[0] + t * dx - cx, segment[1] + t * dy - cy);
  return dist < 0.1 * drawer->params.polarTolerance;
}

int CVORN2DDrawerPolarEntity::CountCentrePassPoints(double const*, SVORNFitTransform const*) {
  return 3;
}

int CVORN2DDrawerPolarEntity::FillCentrePassPoints(int start, SVORNPoint* points,
                                                   double const* segment,
                                                   SVORNFitTransform const* fit) {
  if (!points || start < 0) return 0;
  const SVORNPoint p0 = DevicePoint(segment[0], segment[1], fit);
  const SVORNPoint p1 = DevicePoint(segment[2], segment[3], fit);
  const SVORNPoint c = DevicePoint(drawer->params.polarTransformation.centerX,
                                   drawer->params.polarTransformation.centerY, fit);
  points[start] = p0;
  // Only the centre's y, radius zero, is used. The path drops at the start's angle and crosses to
  // the end's angle; the next segment's first point, or the caller's closing point, takes it back
  // out.
  points[start + 1] = {p0.x, c.y};
  points[start + 2] = {p1.x, c.y};
  return 3;
}
