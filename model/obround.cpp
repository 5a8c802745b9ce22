#include "box.h"
#include "math_constants.h"
#include "obround.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "arc.h"
#include "polygon.h"

namespace {

// Fewer values than this cannot hold two end arcs of at least three points each and the copy.
constexpr int kMinApproximationValues = 14;

struct FramePoint {
  double u, v;
};

// An end half circle, counter-clockwise from start to end about centre; startAngle is the
// angle of start about centre.
struct EndArc {
  FramePoint centre, start, end;
  double startAngle;
};

// The outline of an obround that is not a circle, in its own frame: the two end arcs in the
// order of the outline, the two straight sides between them, and the end-circle radius. a = b
// falls into the second form with centres and sides collapsed onto the origin.
struct Stadium {
  EndArc arcs[2];
  FramePoint sides[2][2];
  double radius;
};

Stadium StadiumOf(double a, double b) {
  if (a > b) {
    const double c = a - b;
    return {{{{c, 0}, {c, -b}, {c, b}, -kPi / 2}, {{-c, 0}, {-c, b}, {-c, -b}, kPi / 2}},
            {{{c, b}, {-c, b}}, {{c, -b}, {-c, -b}}},
            b};
  }
  const double c = b - a;
  return {{{{0, c}, {a, c}, {-a, c}, 0.0}, {{0, -c}, {-a, -c}, {a, -c}, kPi}},
          {{{a, c}, {a, -c}}, {{-a, c}, {-a, -c}}},
          a};
}

// A distance that is at least 0 replaces d when d has none yet (below 0) or is larger.
void TakeIfCloser(double& d, double candidate) {
  if (candidate >= 0.0 && (d < 0.0 || candidate < d)) d = candidate;
}

// Distance from (x, y) to the inner part of the segment P-Q (0 < t < 1, both strict: the ends
// belong to the arcs); -1 when the foot point falls outside it.
double InnerSegmentDistance(double px, double py, double qx, double qy, double x, double y) {
  const double dx = qx - px;
  const double dy = qy - py;
  const double t = ((x - px) * dx + (y - py) * dy) / (dx * dx + dy * dy);
  if (!(t > 0.0 && t < 1.0)) return -1.0;
  return std::hypot(x - (px + t * dx), y - (py + t * dy));
}

// Writes k points of the end arc with the given radius into out (2k values): the start point
// exactly, k - 2 points at equal steps of pi / (k - 1), the end point exactly.
void WriteArcPoints(EndArc const& arc, double radius, int k, double* out) {
  out[0] = arc.start.u;
  out[1] = arc.start.v;
  const double step = kPi / (k - 1);
  for (int i = 1; i < k - 1; ++i) {
    const double angle = arc.startAngle + i * step;
    out[2 * i] = arc.centre.u + radius * std::cos(angle);
    out[2 * i + 1] = arc.centre.v + radius * std::sin(angle);
  }
  out[2 * k - 2] = arc.end.u;
  out[2 * k - 1] = arc.end.v;
}

}  // namespace

SVORN2DBaseObround::SVORN2DBaseObround() : SVORN2DBaseEntity(BaseEntityObround) {}

SVORN2DBaseObround::~SVORN2DBaseObround() = default;

unsigned long SVORN2DBaseObround::GetBaseEntity2DFlag() { return VORN_FLAG_OBROUND; }

void SVORN2DBaseObround::CopyStaticData(SVORN2DBaseObround const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  halfMajorAxis = other.halfMajorAxis;
  halfMinorAxis = other.halfMinorAxis;
  filled = other.filled;
}

void SVORN2DBaseObround::CopyDynamicData(SVORN2DBaseObround const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseObround::SetHalfMajorAxis(double value) { halfMajorAxis = value; }

void SVORN2DBaseObround::SetHalfMinorAxis(double value) { halfMinorAxis = value; }

void SVORN2DBaseObround::SetFilled(bool value) { filled = value; }

bool SVORN2DBaseObround::IsPointInside(T* t, double x, double y) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  const Stadium stadium = StadiumOf(a, b);
  const double radius = stadium.radius * VORNScaleOf(t);
  for (EndArc const& arc : stadium.arcs) {
    double cx, cy;
    placement.Place(arc.centre.u, arc.centre.v, t, cx, cy);
    if (radius > std::hypot(x - cx, y - cy)) return true;
  }
  // The rectangle between the two end circles, as a closed ring.
  const double cw = a - b;
  const double ct = b - a;
  const double wide[10] = {cw, -b, cw, b, -cw, b, -cw, -b, cw, -b};
  const double tall[10] = {a, ct, -a, ct, -a, -ct, a, -ct, a, ct};
  double ring[10];
  std::copy_n(a > b ? wide : tall, 10, ring);
  SVORN2DBasePolygon rectangle;
  if (!rectangle.SetXYCoords(10, ring)) return false;
  T composed = placement.Composed(t);
  return rectangle.IsPointInside(&composed, x, y);
}

bool SVORN2DBaseObround::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                        unsigned long /*flags*/, T const* t) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  const double scale = VORNScaleOf(t);
  double bx0, by0, bx1, by1;
  if (a == b) {
    double cx, cy;
    placement.Place(0.0, 0.0, t, cx, cy);
    const double h = a * scale;
    bx0 = cx - h;
    by0 = cy - h;
    bx1 = cx + h;
    by1 = cy + h;
  } else {
    const Stadium stadium = StadiumOf(a, b);
    const double h = stadium.radius * scale;
    double c0x, c0y, c1x, c1y;
    placement.Place(stadium.arcs[0].centre.u, stadium.arcs[0].centre.v, t, c0x, c0y);
    placement.Place(stadium.arcs[1].centre.u, stadium.arcs[1].centre.v, t, c1x, c1y);
    bx0 = std::min(c0x, c1x) - h;
    by0 = std::min(c0y, c1y) - h;
    bx1 = std::max(c0x, c1x) + h;
    by1 = std::max(c0y, c1y) + h;
  }
  if (!VORNIsFiniteBox(bx0, by0, bx1, by1)) return false;
  xmin = bx0;
  ymin = by0;
  xmax = bx1;
  ymax = by1;
  return true;
}

bool SVORN2DBaseObround::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                     double& ymax, T const* t) {
  return SVORN2DBaseObround::GetBoundingBox(xmin, ymin, xmax, ymax, 0, t);
}

double SVORN2DBaseObround::GetDistanceToPoint(T* t, double x, double y) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return -1.0;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  T composed = placement.Composed(t);
  if (a == b) {
    // The circle's own rule answers, halving inside included.
    SVORN2DBaseCircle circle;
    double centre[2] = {0.0, 0.0};
    if (!circle.SetXYCoords(2, centre)) return 0.0;
    circle.SetRadius(a);
    circle.SetPenWidth(0.0);
    circle.SetAttribute(0);
    circle.SetFilled(true);
    return circle.GetDistanceToPoint(&composed, x, y);
  }
  const Stadium stadium = StadiumOf(a, b);
  double d = -1.0;
  for (int i = 0; i < 2; ++i) {
    EndArc const& end = stadium.arcs[i];
    // Radius 0: the arc takes the mean of its centre-to-start and centre-to-end distances.
    SVORN2DBaseArc arc;
    double points[6] = {end.centre.u, end.centre.v, end.start.u,
                        end.start.v,  end.end.u,    end.end.v};
    if (!arc.SetXYCoords(6, points)) return -1.0;
    arc.SetRadius(0.0);
    arc.SetPenWidth(0.0);
    const double arcDistance = arc.GetDistanceToPoint(&composed, x, y);
    if (i == 0)
      d = arcDistance;
    else
      TakeIfCloser(d, arcDistance);
  }
  for (auto const& side : stadium.sides) {
    double px = side[0].u, py = side[0].v;
    double qx = side[1].u, qy = side[1].v;
    composed.ApplyTransformationToPoint(px, py);
    composed.ApplyTransformationToPoint(qx, qy);
    TakeIfCloser(d, InnerSegmentDistance(px, py, qx, qy, x, y));
  }
  if (std::isnan(d)) return -1.0;  // a NaN half axis or query point measures nothing
  if (d > 0.0 && IsPointInside(t, x, y)) d /= 2;
  return d;
}

bool SVORN2DBaseObround::GetPolylineApproximation(int n, double* out, T* t) {
  return GetPolygonApproximation(n, out, t);
}

bool SVORN2DBaseObround::GetPolygonApproximation(int n, double* out, T* t) {
  if (!out || n < kMinApproximationValues || n % 2 != 0) return false;
  SVORNAxisPlacement placement;
  if (!placement.ReadPoints(*this)) return false;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  const int numPoints = n / 2;
  if (a == b) {
    const double step = kTwoPi / (numPoints - 1);
    for (int i = 0; i < numPoints - 1; ++i) {
      out[2 * i] = a * std::cos(i * step);
      out[2 * i + 1] = a * std::sin(i * step);
    }
  } else {
    const Stadium stadium = StadiumOf(a, b);
    const int first = numPoints / 2;
    const int second = numPoints - 1 - first;
    WriteArcPoints(stadium.arcs[0], stadium.radius, first, out);
    WriteArcPoints(stadium.arcs[1], stadium.radius, second, out + 2 * first);
  }
  out[n - 2] = out[0];
  out[n - 1] = out[1];
  for (int i = 0; i < numPoints; ++i)
    placement.Place(out[2 * i], out[2 * i + 1], t, out[2 * i], out[2 * i + 1]);
  return true;
}

int SVORN2DBaseObround::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                                 double ymax, unsigned long flags) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return 0;
  return VORNCountAxisEndsInside(*this, placement, halfMajorAxis, halfMinorAxis, t, xmin, ymin,
                                 xmax, ymax, flags);
}

bool SVORN2DBaseObround::GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                               double xmin, double ymin, double xmax,
                                               double ymax, unsigned long flags) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  return VORNCollectAxisEndsInside(*this, placement, halfMajorAxis, halfMinorAxis, t, fill,
                                   capacity, buffer, xmin, ymin, xmax, ymax, flags);
}
