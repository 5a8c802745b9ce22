/*
 * Answers geometric queries for ellipses and elliptic arcs: points, boxes, distance, polylines
 * and, for arcs, vertices. Shapes are computed in a local frame with the centre at the origin and
 * the first half axis along +x, then placed by the frame built from the two stored points, and
 * last mapped by the caller's transformation. The arc reuses the ellipse's calculations and
 * differs mainly in its start and end parameters, which the shared code reads through the two
 * getters. Two free functions at the end turn an arc whose end lies below its start into a
 * counter-clockwise sweep.
 */
#include "ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math_constants.h"
#include "transformation.h"

namespace {


// Tolerance by which a sweep counts as the full turn in the distance.
constexpr double kFullTurnTolerance = 0.001;

// Beyond this magnitude a parameter is first reduced with fmod, so that the loops below run a
// bounded number of times; smaller values go through the loops alone and keep their exact
// results.
constexpr double kLargeParameter = 1e6;

// Brings a finite parameter into [0, 2 pi): steps of 2 pi while the quotient by 2 pi truncates
// to a non-zero integer, then once more when the value is still negative.
double NormalizeSweepParameter(double v) {
  // At 1e17 neighbouring doubles are 16 apart, so subtracting 2 pi would leave v unchanged and the
  // first loop would never end. The sign survives fmod, so negative values still need the last
  // step below.
  if (std::abs(v) > kLargeParameter) v = std::fmod(v, kTwoPi);
  while (std::trunc(v / kTwoPi) > 0.0) v -= kTwoPi;
  while (std::trunc(v / kTwoPi) < 0.0) v += kTwoPi;
  // The loops stop anywhere in (-2 pi, 2 pi), because the quotient then truncates to zero. For v =
  // -7 the second loop gives -0.717 and this step gives 5.566.
  if (v < 0.0) v += kTwoPi;
  return v;
}

// The point (a cos t, b sin t) of the local frame, placed by the frame and then by t.
void FramePoint(SVORN2DBaseTransformation const& frame, double a, double b, double param,
                SVORN2DBaseTransformation const* t, double& x, double& y) {
  x = a * std::cos(param);
  y = b * std::sin(param);
  frame.ApplyTransformationToPoint(x, y);
  VORNApplyTransformation(t, x, y);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseEllipse

SVORN2DBaseEllipse::SVORN2DBaseEllipse() : SVORN2DBaseEntity(BaseEntityEllipse) {}

// Lets the arc hand its own type to the entity base. VORNCounterClockwiseApproximation relies on
// that type before it casts to the arc class.
SVORN2DBaseEllipse::SVORN2DBaseEllipse(enumBaseEntityType type) : SVORN2DBaseEntity(type) {}

SVORN2DBaseEllipse::~SVORN2DBaseEllipse() = default;

unsigned long SVORN2DBaseEllipse::GetBaseEntity2DFlag() { return VORN_FLAG_ELLIPSE; }

void SVORN2DBaseEllipse::CopyStaticData(SVORN2DBaseEllipse const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  subType = other.subType;
  halfMajorAxis = other.halfMajorAxis;
  halfMinorAxis = other.halfMinorAxis;
  filled = other.filled;
}

void SVORN2DBaseEllipse::CopyDynamicData(SVORN2DBaseEllipse const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseEllipse::SetSubType(enum2DBaseEllipseType type) { subType = type; }

// The value is stored unchecked. A half axis that is zero, negative or not a number is only turned
// down later, by the queries that go through GetValidFrame.
void SVORN2DBaseEllipse::SetHalfMajorAxis(double value) { halfMajorAxis = value; }

void SVORN2DBaseEllipse::SetHalfMinorAxis(double value) { halfMinorAxis = value; }

void SVORN2DBaseEllipse::SetFilled(bool value) { filled = value; }

double SVORN2DBaseEllipse::GetStartParameter() { return 0.0; }

double SVORN2DBaseEllipse::GetEndParameter() { return kTwoPi; }

// Needs exactly four stored values: the centre at index 0 and, at index 2, a point that only gives
// the direction of the first axis; its distance from the centre plays no part. Centre (1, 1) and
// second point (1, 5) give theta = pi / 2. The rotation is set up first and the centre then
// written as its translation, so frame points are turned before they are moved.
bool SVORN2DBaseEllipse::GetLocalFrame(SVORN2DBaseTransformation& frame) const {
  double cx, cy, px, py;
  if (numXYCoords != 4 || !GetXYCoords(0, cx, cy) || !GetXYCoords(2, px, py)) return false;
  const double theta = std::atan2(py - cy, px - cx);
  frame = theta == 0.0 ? SVORN2DBaseTransformation{} : VORNRotationTransformation(theta);
  frame.tx = cx;
  frame.ty = cy;
  return true;
}

// Written as "greater than zero" so that a half axis that is not a number fails as well. The half
// axes are tested first, so frame stays untouched when they are refused.
bool SVORN2DBaseEllipse::GetValidFrame(SVORN2DBaseTransformation& frame) const {
  return halfMajorAxis > 0.0 && halfMinorAxis > 0.0 && GetLocalFrame(frame);
}

// t is the ellipse parameter, not the polar angle: with half axes 2 and 1, t = pi / 4 gives the
// frame point (1.414, 0.707), which lies at about 26.6 degrees. On failure x and y keep their
// values.
bool SVORN2DBaseEllipse::GetPoint(double& x, double& y, double t, T const* transform) {
  SVORN2DBaseTransformation frame;
  if (!std::isfinite(t) || !GetValidFrame(frame)) return false;
  FramePoint(frame, halfMajorAxis, halfMinorAxis, t, transform, x, y);
  return true;
}

// Bounds the placed and mapped corners of the rectangle around the whole ellipse, not the curve
// itself, so the result can be larger than the tightest box. Half axes 2 and 1 turned by 45
// degrees give a half width of 2.12, while the curve reaches only 1.58. Start and end parameters
// are not consulted, so an arc gets the box of its full ellipse.
bool SVORN2DBaseEllipse::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                        unsigned long /*flags*/, T const* t) {
  SVORN2DBaseTransformation frame;
  if (!GetValidFrame(frame)) return false;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  double cx[4] = {-a, a, a, -a};
  double cy[4] = {-b, -b, b, b};
  for (int i = 0; i < 4; ++i) {
    frame.ApplyTransformationToPoint(cx[i], cy[i]);
    VORNApplyTransformation(t, cx[i], cy[i]);
  }
  xmin = *std::min_element(cx, cx + 4);
  xmax = *std::max_element(cx, cx + 4);
  ymin = *std::min_element(cy, cy + 4);
  ymax = *std::max_element(cy, cy + 4);
  return true;
}

bool SVORN2DBaseEllipse::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                     double& ymax, T const* t) {
  return SVORN2DBaseEllipse::GetBoundingBox(xmin, ymin, xmax, ymax, 0, t);
}

int SVORN2DBaseEllipse::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                                 double ymax, unsigned long flags) {
  return SVORN2DBaseEntity::GetNumVerticesInsideRect(t, xmin, ymin, xmax, ymax, flags);
}

bool SVORN2DBaseEllipse::GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                               double xmin, double ymin, double xmax,
                                               double ymax, unsigned long flags) {
  return SVORN2DBaseEntity::GetVerticesInsideRect(t, fill, capacity, buffer, xmin, ymin, xmax,
                                                  ymax, flags);
}

// Returns -1 when the shape has no valid frame or a sweep end is not finite, so callers must test
// for a negative result before comparing distances. Otherwise the point is turned into an ellipse
// parameter: inside the sweep the radial gap is returned, outside it the distance to the nearer
// end.
double SVORN2DBaseEllipse::GetDistanceToPoint(T* t, double x, double y) {
  SVORN2DBaseTransformation frame;
  if (!GetValidFrame(frame)) return -1.0;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  const double rawStart = GetStartParameter();
  const double rawEnd = GetEndParameter();
  if (!std::isfinite(rawStart) || !std::isfinite(rawEnd)) return -1.0;

  // The two half axes and the centre, placed and mapped.
  double ax = a, ay = 0.0, bx = 0.0, by = b, cx = 0.0, cy = 0.0;
  frame.ApplyTransformationToPoint(ax, ay);
  frame.ApplyTransformationToPoint(bx, by);
  frame.ApplyTransformationToPoint(cx, cy);
  VORNApplyTransformation(t, ax, ay);
  VORNApplyTransformation(t, bx, by);
  VORNApplyTransformation(t, cx, cy);

  // Parameter of the outline point on the ray from the centre through (x, y). It is measured
  // from the first axis towards the second; a mirroring transformation puts the second axis
  // clockwise of the first, so the parameter then runs the other way.
  const double phi = std::atan2(ay - cy, ax - cx);
  const double psi = std::atan2(y - cy, x - cx);
  // The half axes convert a polar angle into a parameter. With a = 2, b = 1 and a point 45 degrees
  // from the first axis this is atan2(2, 1), about 63.4 degrees, whose outline point (0.894,
  // 0.894) does lie on the 45 degree ray.
  double param = std::atan2(a * std::sin(psi - phi), b * std::cos(psi - phi));
  if (VORNDeterminantOf(t) < 0.0) param = -param;
  if (param < 0.0) param += kTwoPi;

  // Both ends are reduced to one turn, and sweepEnd is then raised by 2 pi when the sweep passes
  // parameter 0. Start 5 and end 1 give sweepEnd = 7.283, and a param of 0.5 is later raised to
  // 6.783, inside the sweep. A full ellipse reduces to s = e = 0, so only the raw difference can
  // tell it from an empty sweep.
  const double s = NormalizeSweepParameter(rawStart);
  const double e = NormalizeSweepParameter(rawEnd);
  double sweepEnd;
  if (s <= e) {
    sweepEnd = e;
    if (s == e && std::abs(std::abs(rawEnd - rawStart) - kTwoPi) < kFullTurnTolerance)
      sweepEnd = e + kTwoPi;
  } else {
    sweepEnd = e + kTwoPi;
  }
  if (param < s) param += kTwoPi;

  const bool fullTurn =
      std::abs(s) < kFullTurnTolerance && std::abs(sweepEnd - kTwoPi) < kFullTurnTolerance;
  // A parameter exactly at an end counts as outside, which measures straight to that end point.
  // The ends are taken at the raw parameters because GetPoint needs no reduction.
  if (!fullTurn && (param <= s || param >= sweepEnd)) {
    double sx, sy, ex, ey;
    if (GetPoint(sx, sy, rawStart, t) && GetPoint(ex, ey, rawEnd, t))
      return std::min(std::hypot(x - sx, y - sy), std::hypot(x - ex, y - ey));
  }
  // The radial gap to the outline point on the ray, not the perpendicular distance.
  const double qx = cx + std::cos(param) * (ax - cx) + std::sin(param) * (bx - cx);
  const double qy = cy + std::cos(param) * (ay - cy) + std::sin(param) * (by - cy);
  // The absolute value makes the gap positive on both sides: for a circle of radius 5, points 7
  // and 3 away from the centre both give 2.
  return std::abs(std::hypot(x - cx, y - cy) - std::hypot(qx - cx, qy - cy));
}

// n counts values, not points, and must be even and at least 4, so there are two or more points
// and step never divides by zero. With n = 10 a full ellipse gets 5 points spaced pi / 2 apart.
// Only GetLocalFrame is asked, so half axes of zero or less are not refused here.
bool SVORN2DBaseEllipse::GetPolylineApproximation(int n, double* out, T* t) {
  SVORN2DBaseTransformation frame;
  if (!out || n <= 3 || n % 2 != 0 || !GetLocalFrame(frame)) return false;
  const double s = GetStartParameter();
  const double e = GetEndParameter();
  const int points = n / 2;
  const double step = (e - s) / (points - 1);
  for (int i = 0; i < points; ++i)
    FramePoint(frame, halfMajorAxis, halfMinorAxis, s + i * step, t, out[2 * i], out[2 * i + 1]);
  // Sine and cosine of the rounded 2 pi need not reproduce the first point exactly, so it is
  // copied to close the outline without a gap.
  if (s == 0.0 && e == kTwoPi) {
    out[2 * points - 2] = out[0];
    out[2 * points - 1] = out[1];
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseEllipticArc

SVORN2DBaseEllipticArc::SVORN2DBaseEllipticArc() : SVORN2DBaseEllipse(BaseEntityEllipticArc) {}

SVORN2DBaseEllipticArc::~SVORN2DBaseEllipticArc() = default;

unsigned long SVORN2DBaseEllipticArc::GetBaseEntity2DFlag() { return VORN_FLAG_ELLIPTIC_ARC; }

void SVORN2DBaseEllipticArc::CopyStaticData(SVORN2DBaseEllipticArc const& other) {
  SVORN2DBaseEllipse::CopyStaticData(other);
  startParameter = other.startParameter;
  endParameter = other.endParameter;
}

void SVORN2DBaseEllipticArc::CopyDynamicData(SVORN2DBaseEllipticArc const& other) {
  SVORN2DBaseEllipse::CopyDynamicData(other);
}

void SVORN2DBaseEllipticArc::SetStartParameter(double value) { startParameter = value; }

void SVORN2DBaseEllipticArc::SetEndParameter(double value) { endParameter = value; }

double SVORN2DBaseEllipticArc::GetStartParameter() { return startParameter; }

double SVORN2DBaseEllipticArc::GetEndParameter() { return endParameter; }

bool SVORN2DBaseEllipticArc::GetStartPoint(double& x, double& y, T const* t) {
  return GetPoint(x, y, GetStartParameter(), t);
}

bool SVORN2DBaseEllipticArc::GetEndPoint(double& x, double& y, T const* t) {
  return GetPoint(x, y, GetEndParameter(), t);
}

bool SVORN2DBaseEllipticArc::GetBoundingBox(double& xmin, double& ymin, double& xmax,
                                            double& ymax, unsigned long flags, T const* t) {
  return SVORN2DBaseEllipse::GetBoundingBox(xmin, ymin, xmax, ymax, flags, t);
}

bool SVORN2DBaseEllipticArc::GetBoundingBoxApproximation(double& xmin, double& ymin,
                                                         double& xmax, double& ymax,
                                                         T const* t) {
  return SVORN2DBaseEllipse::GetBoundingBoxApproximation(xmin, ymin, xmax, ymax, t);
}

double SVORN2DBaseEllipticArc::GetDistanceToPoint(T* t, double x, double y) {
  return SVORN2DBaseEllipse::GetDistanceToPoint(t, x, y);
}

// Fills centre, start point and end point, in that order and without a transformation;
// ArcReportValues maps them afterwards, so passing one here would apply it twice.
bool SVORN2DBaseEllipticArc::GetArcVertices(double (&points)[6]) {
  SVORN2DBaseTransformation frame;
  if (!GetValidFrame(frame) || !GetXYCoords(0, points[0], points[1])) return false;
  return GetStartPoint(points[2], points[3], nullptr) && GetEndPoint(points[4], points[5], nullptr);
}

namespace {

constexpr unsigned long kVerticesFlag = 0x1;
constexpr unsigned long kBoxCentreFlag = 0x4;

// The values an elliptic arc reports for the flags: its three points mapped through t (flags 0
// or bit 0x1) and the centre of their box (bit 0x4). Returns the number of values written.
int ArcReportValues(double (&points)[6], SVORN2DBaseTransformation const* t, unsigned long flags,
                    double (&values)[8]) {
  for (int k = 0; k < 3; ++k) VORNApplyTransformation(t, points[2 * k], points[2 * k + 1]);
  int n = 0;
  if (flags == 0 || (flags & kVerticesFlag)) {
    std::copy(points, points + 6, values);
    n = 6;
  }
  // The centre follows the vertices when both are asked for: flags 0 write 6 values, 0x4 writes 2
  // and 0x5 writes 8, the full size of values. It comes from the box of the three mapped points,
  // not from GetBoundingBox: (0, 0), (2, 0) and (0, 1) give (1, 0.5).
  if (flags & kBoxCentreFlag) {
    const auto [x0, x1] = std::minmax({points[0], points[2], points[4]});
    const auto [y0, y1] = std::minmax({points[1], points[3], points[5]});
    values[n] = (x0 + x1) / 2;
    values[n + 1] = (y0 + y1) / 2;
    n += 2;
  }
  return n;
}

}  // namespace

// Both vertex queries hand the reported values to the entity base's list forms, untransformed
// and without flags, so that the inside test and the room check are the base's own.
int SVORN2DBaseEllipticArc::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                                     double ymax, unsigned long flags) {
  double points[6];
  if (!GetArcVertices(points)) return 0;
  double values[8];
  const int n = ArcReportValues(points, t, flags, values);
  if (n == 0) return 0;
  return SVORN2DBaseEntity::GetNumVerticesInsideRect(nullptr, xmin, ymin, xmax, ymax, n, values,
                                                     0);
}

bool SVORN2DBaseEllipticArc::GetVerticesInsideRect(T* t, int& fill, int capacity,
                                                   double*& buffer, double xmin, double ymin,
                                                   double xmax, double ymax,
                                                   unsigned long flags) {
  double points[6];
  if (!GetArcVertices(points)) return false;
  double values[8];
  const int n = ArcReportValues(points, t, flags, values);
  // Flags that select nothing are a success with nothing appended, whereas an arc without valid
  // vertices returned false above.
  if (n == 0) return true;
  return SVORN2DBaseEntity::GetVerticesInsideRect(nullptr, fill, capacity, buffer, xmin, ymin,
                                                  xmax, ymax, n, values, 0);
}

// Returns an end that is not below start, by whole turns if needed; an end already in order or a
// value that is not finite comes back unchanged. Start 5 and end 1 give 7.283 after one turn. For
// start 10 and end 1 one turn is too little, so the remainder of -9 by 2 pi, -2.717, becomes a
// sweep of 3.566 and the result is 13.566.
double VORNCounterClockwiseEndParameter(double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end) || !(end < start)) return end;
  const double raised = end + kTwoPi;
  if (raised >= start) return raised;
  double sweep = std::fmod(end - start, kTwoPi);
  if (sweep <= 0.0) sweep += kTwoPi;
  return start + sweep;
}

bool VORNCounterClockwiseApproximation(SVORN2DBaseEllipse& ellipse, int n, double* out,
                                       SVORN2DBaseTransformation* t) {
  if (ellipse.GetBaseEntityType() != BaseEntityEllipticArc)
    return ellipse.GetPolylineApproximation(n, out, t);
  auto& arc = static_cast<SVORN2DBaseEllipticArc&>(ellipse);
  const double start = arc.GetStartParameter(), end = arc.GetEndParameter();
  const double sweepEnd = VORNCounterClockwiseEndParameter(start, end);
  if (sweepEnd == end) return arc.GetPolylineApproximation(n, out, t);
  // The raised end goes into a temporary copy, so the caller's arc keeps its own parameters. It
  // must be set after CopyStaticData, which overwrites the end parameter with the arc's.
  SVORN2DBaseEllipticArc turned;
  turned.CopyStaticData(arc);
  turned.CopyDynamicData(arc);
  turned.SetEndParameter(sweepEnd);
  return turned.GetPolylineApproximation(n, out, t);
}
