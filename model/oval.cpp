#include "oval.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "box.h"
#include "math_constants.h"
#include "polygon.h"

namespace {

// A point of the oval's own frame (centre at the origin, axis along +u).
struct FramePoint {
  double u, v;
};

// Beyond this magnitude a parameter is reduced with fmod before the stepping loops, which would
// otherwise run for ever on huge values. Below it the loops alone give the result.
constexpr double kLargeParameter = 1e6;
// The approximation that answers the inside test, the distance and the exact box: 129 points,
// 128 of them distinct.
constexpr int kOutlineValues = 258;

// The four arcs of an oval with half axes a and b.
struct OvalArcs {
  double minorRadius;  // r
  double majorRadius;  // R
  double minorCentre;  // a - r
  double majorCentre;  // b - R
  double transition;   // tau
};

// The derived quantities are 0 for a half axis of 0 or less (a NaN one is carried through).
bool IsDegenerate(double a, double b) { return a <= 0.0 || b <= 0.0; }

double MinorRadiusOf(double a, double b) {
  return IsDegenerate(a, b) ? 0.0 : b * (a + b) / (2 * a);
}

double MajorRadiusOf(double a, double b) { return IsDegenerate(a, b) ? 0.0 : a * a / b; }

double MinorCentreOf(double a, double b) {
  return IsDegenerate(a, b) ? 0.0 : a - MinorRadiusOf(a, b);
}

double MajorCentreOf(double a, double b) {
  return IsDegenerate(a, b) ? 0.0 : b - MajorRadiusOf(a, b);
}

double TransitionOf(double a, double b) {
  if (IsDegenerate(a, b)) return 0.0;
  return std::atan2(MajorRadiusOf(a, b) - b, a - MinorRadiusOf(a, b));
}

// The frame point at the normalised parameter s, by the arc that s falls on. Each range
// includes its lower bound and excludes its upper one.
void OutlinePoint(OvalArcs const& arcs, double s, double& u, double& v) {
  const double tau = arcs.transition;
  const double r = arcs.minorRadius;
  const double R = arcs.majorRadius;
  if (s >= 0.0 && s < tau) {  // right minor arc
    u = r * std::cos(s) + arcs.minorCentre;
    v = r * std::sin(s);
  } else if (s >= tau && s < kPi - tau) {  // upper major arc
    u = R * std::cos(s);
    v = R * std::sin(s) + arcs.majorCentre;
  } else if (s >= kPi - tau && s < kPi + tau) {  // left minor arc
    u = r * std::cos(s) - arcs.minorCentre;
    v = r * std::sin(s);
  } else if (s >= kPi + tau && s < kTwoPi - tau) {  // lower major arc
    u = R * std::cos(s);
    v = R * std::sin(s) - arcs.majorCentre;
  } else {  // right minor arc, below the axis
    u = r * std::cos(s) + arcs.minorCentre;
    v = r * std::sin(s);
  }
}

}  // namespace

SVORN2DBaseOval::SVORN2DBaseOval() : SVORN2DBaseEntity(BaseEntityOval) {}

SVORN2DBaseOval::~SVORN2DBaseOval() = default;

unsigned long SVORN2DBaseOval::GetBaseEntity2DFlag() { return VORN_FLAG_OVAL; }

void SVORN2DBaseOval::CopyStaticData(SVORN2DBaseOval const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  halfMajorAxis = other.halfMajorAxis;
  halfMinorAxis = other.halfMinorAxis;
  filled = other.filled;
}

void SVORN2DBaseOval::CopyDynamicData(SVORN2DBaseOval const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseOval::SetHalfMajorAxis(double value) { halfMajorAxis = value; }

void SVORN2DBaseOval::SetHalfMinorAxis(double value) { halfMinorAxis = value; }

void SVORN2DBaseOval::SetFilled(bool value) { filled = value; }

double SVORN2DBaseOval::GetMinorRadius() { return MinorRadiusOf(halfMajorAxis, halfMinorAxis); }

double SVORN2DBaseOval::GetMajorRadius() { return MajorRadiusOf(halfMajorAxis, halfMinorAxis); }

double SVORN2DBaseOval::GetMinorCenter() { return MinorCentreOf(halfMajorAxis, halfMinorAxis); }

double SVORN2DBaseOval::GetMajorCenter() { return MajorCentreOf(halfMajorAxis, halfMinorAxis); }

double SVORN2DBaseOval::GetTransitionAngle() { return TransitionOf(halfMajorAxis, halfMinorAxis); }

double SVORN2DBaseOval::NormalizedParameter(double t) {
  if (std::isinf(t)) return std::numeric_limits<double>::quiet_NaN();
  // fmod is exact, so the reduced value is the same angle; ordinary values skip it and keep the
  // results of the plain loops bit for bit.
  if (std::fabs(t) > kLargeParameter) t = std::fmod(t, kTwoPi);
  while (t >= kTwoPi) t -= kTwoPi;
  while (t < 0.0) t += kTwoPi;
  return t;
}

bool SVORN2DBaseOval::GetPoint(double& x, double& y, double t, T const* tr) {
  if (!std::isfinite(t)) return false;
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  double u, v;
  if (halfMinorAxis > halfMajorAxis) {
    // With b > a the arcs of the table no longer close up (tau falls below -pi/2). A tall oval
    // is the wide oval with the half axes exchanged, turned by +pi/2: its parameter runs a
    // quarter turn behind, and (u', v') turns to (-v', u').
    const double a = halfMinorAxis;
    const double b = halfMajorAxis;
    const OvalArcs arcs{MinorRadiusOf(a, b), MajorRadiusOf(a, b), MinorCentreOf(a, b),
                        MajorCentreOf(a, b), TransitionOf(a, b)};
    double uw, vw;
    OutlinePoint(arcs, NormalizedParameter(t - kPi / 2), uw, vw);
    u = -vw;
    v = uw;
  } else {
    const double s = NormalizedParameter(t);
    const double tau = GetTransitionAngle();
    const double r = GetMinorRadius();
    const double R = GetMajorRadius();
    const OvalArcs arcs{r, R, GetMinorCenter(), GetMajorCenter(), tau};
    OutlinePoint(arcs, s, u, v);
  }
  placement.Place(u, v, tr, x, y);
  return true;
}

bool SVORN2DBaseOval::GetPolylineApproximation(int n, double* out, T* t) {
  return GetPolygonApproximation(n, out, t);
}

bool SVORN2DBaseOval::GetPolygonApproximation(int n, double* out, T* t) {
  if (!out || n < 6 || n % 2 != 0) return false;
  const int numPoints = n / 2;
  const double step = kTwoPi / (numPoints - 1);
  for (int i = 0; i < numPoints - 1; ++i) {
    if (!GetPoint(out[2 * i], out[2 * i + 1], i * step, t)) return false;
  }
  out[n - 2] = out[0];
  out[n - 1] = out[1];
  return true;
}

namespace {

// Stores the oval's untransformed 258-value approximation in polygon. False when the
// approximation fails or the values cannot be stored.
bool FillOutlinePolygon(SVORN2DBaseOval& oval, SVORN2DBasePolygon& polygon) {
  double values[kOutlineValues];
  if (!oval.GetPolygonApproximation(kOutlineValues, values, nullptr)) return false;
  return polygon.SetXYCoords(kOutlineValues, values);
}

}  // namespace

bool SVORN2DBaseOval::IsPointInside(T* t, double x, double y) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  SVORN2DBasePolygon outline;
  if (!FillOutlinePolygon(*this, outline)) return false;
  return outline.IsPointInside(t, x, y);
}

double SVORN2DBaseOval::GetDistanceToPoint(T* t, double x, double y) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return -1.0;
  SVORN2DBasePolygon outline;
  if (!FillOutlinePolygon(*this, outline)) return 0.0;
  // The approximation repeats its first point, so the polygon's open chain is the closed ring.
  return outline.GetDistanceToPoint(t, x, y);
}

bool SVORN2DBaseOval::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                     unsigned long /*flags*/, T const* t) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  SVORN2DBasePolygon outline;
  double bx0, by0, bx1, by1;
  if (!FillOutlinePolygon(*this, outline) || !outline.GetBoundingBox(bx0, by0, bx1, by1, 0, t) ||
      !VORNIsFiniteBox(bx0, by0, bx1, by1))
    return false;
  xmin = bx0;
  ymin = by0;
  xmax = bx1;
  ymax = by1;
  return true;
}

bool SVORN2DBaseOval::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                  double& ymax, T const* t) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  const double a = halfMajorAxis;
  const double b = halfMinorAxis;
  const FramePoint corners[4] = {{-a, -b}, {a, -b}, {a, b}, {-a, b}};
  double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  for (int i = 0; i < 4; ++i) {
    double x, y;
    placement.Place(corners[i].u, corners[i].v, t, x, y);
    if (i == 0 || x < bx0) bx0 = x;
    if (i == 0 || y < by0) by0 = y;
    if (i == 0 || x > bx1) bx1 = x;
    if (i == 0 || y > by1) by1 = y;
  }
  if (!VORNIsFiniteBox(bx0, by0, bx1, by1)) return false;
  xmin = bx0;
  ymin = by0;
  xmax = bx1;
  ymax = by1;
  return true;
}

int SVORN2DBaseOval::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                              double ymax, unsigned long flags) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return 0;
  return VORNCountAxisEndsInside(*this, placement, halfMajorAxis, halfMinorAxis, t, xmin, ymin,
                                 xmax, ymax, flags);
}

bool SVORN2DBaseOval::GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                            double xmin, double ymin, double xmax, double ymax,
                                            unsigned long flags) {
  SVORNAxisPlacement placement;
  if (!placement.Read(*this, halfMajorAxis, halfMinorAxis)) return false;
  return VORNCollectAxisEndsInside(*this, placement, halfMajorAxis, halfMinorAxis, t, fill,
                                   capacity, buffer, xmin, ymin, xmax, ymax, flags);
}
