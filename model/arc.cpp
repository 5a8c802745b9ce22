/*
 * Computes boxes, pick distances and point approximations for arcs and circles straight from their
 * stored coordinates and radius. Arc queries first settle the radius through EnsureRadius, which
 * may store a derived one, and then read the three points; circle queries pass through ReadCentre,
 * which also demands a positive radius. Placement is applied to the points, while radii are
 * multiplied by a single scale factor, so a placed arc is still treated as circular. The arc code
 * relies on a counter-clockwise run, which is why start and end are swapped under a mirroring
 * placement before angles or quadrants are compared.
 */
#include "arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math_constants.h"
#include "transformation.h"

namespace {


// The radius is the one value a query may write, and drawing threads may query one arc at
// once; relaxed order is enough, since every writer stores the same value.
double LoadRadius(double const& r) {
  // The atomic_ref is built over a non-const double, hence the cast; only a load follows, so const
  // callers such as GetRadius change nothing.
  return std::atomic_ref<double>(const_cast<double&>(r)).load(std::memory_order_relaxed);
}

void StoreRadius(double& r, double value) {
  std::atomic_ref<double>(r).store(value, std::memory_order_relaxed);
}

// A mirroring placement reverses the sense of rotation: the counter-clockwise run from the
// transformed start to the transformed end would then describe the complementary arc.
bool IsMirroring(SVORN2DBaseTransformation const* t) { return VORNDeterminantOf(t) < 0.0; }

// Quadrant 1 to 4 of (x, y) about (cx, cy); points on an axis belong to the quadrant that
// follows it counter-clockwise from the positive x axis.
int Quadrant(double x, double y, double cx, double cy) {
  // A point straight above the centre counts as quadrant 1, straight left as 2, straight below as
  // 4. The box walk tolerates this choice, because the end points are already in the box before
  // the walk starts.
  if (x >= cx) return y >= cy ? 1 : 4;
  return y >= cy ? 2 : 3;
}

// Start angle a0 and end angle a1 of the counter-clockwise run from s to e about c; a1 lies
// in [a0, a0 + 2 pi]. Equal end points away from the centre give the full turn; three equal
// points, or distinct end points at the same angle, give a zero sweep.
void Sweep(double cx, double cy, double sx, double sy, double ex, double ey, double& a0,
           double& a1) {
  // Both angles come from atan2 and so differ by at most one turn; adding 2 pi once is enough to
  // put the end after the start. A start at pi/2 and an end at -pi/2 give a1 = 3 pi/2, a half turn
  // over the left side.
  a0 = std::atan2(sy - cy, sx - cx);
  a1 = std::atan2(ey - cy, ex - cx);
  if (a1 < a0) {
    a1 += kTwoPi;
  } else if (a1 == a0 && sx == ex && sy == ey && (sx != cx || sy != cy)) {
    // Without this turn a closed circle would look like an arc of no length. The test compares
    // coordinates as well as angles, so two different points on one ray do not become a full
    // circle.
    a1 += kTwoPi;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseArc

SVORN2DBaseArc::SVORN2DBaseArc() : SVORN2DBaseEntity(BaseEntityArc) {}

SVORN2DBaseArc::~SVORN2DBaseArc() = default;

unsigned long SVORN2DBaseArc::GetBaseEntity2DFlag() { return VORN_FLAG_ARC; }

void SVORN2DBaseArc::CopyStaticData(SVORN2DBaseArc const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  subType = other.subType;
  // Read atomically because another thread may be deriving the source's radius at this moment. If
  // it is still zero, the copy takes the zero and derives its own radius from its own points
  // later.
  StoreRadius(radius, other.GetRadius());
  penWidth = other.penWidth;
  attribute = other.attribute;
}

void SVORN2DBaseArc::CopyDynamicData(SVORN2DBaseArc const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseArc::SetSubType(enum2DBaseArcType type) { subType = type; }

void SVORN2DBaseArc::SetRadius(double value) { StoreRadius(radius, value); }

void SVORN2DBaseArc::SetPenWidth(double width) { penWidth = width; }

void SVORN2DBaseArc::SetAttribute(unsigned short value) { attribute = value; }

double SVORN2DBaseArc::GetRadius() const { return LoadRadius(radius); }

bool SVORN2DBaseArc::ReadPoints(double& cx, double& cy, double& sx, double& sy, double& ex,
                                double& ey) const {
  // Evaluation stops at the first failure, so on false some outputs may be unset and callers must
  // not use them.
  return numXYCoords == 6 && GetXYCoords(0, cx, cy) && GetXYCoords(2, sx, sy) &&
         GetXYCoords(4, ex, ey);
}

// A positive stored radius is used as it stands, even if the coordinates have changed since it was
// stored; setting it to zero makes the next query derive it again. When all three points coincide
// the derived radius is 0 and the result is still true.
bool SVORN2DBaseArc::EnsureRadius(double& r) {
  r = LoadRadius(radius);
  if (r > 0.0) return true;
  double cx, cy, sx, sy, ex, ey;
  if (!ReadPoints(cx, cy, sx, sy, ex, ey)) return false;
  r = VORNArcMeanRadius(cx, cy, sx, sy, ex, ey);
  SetRadius(r);
  return true;
}

double SVORN2DBaseArc::GetStartAngle() {
  double cx, cy, sx, sy, ex, ey;
  if (!ReadPoints(cx, cy, sx, sy, ex, ey)) return 0.0;
  return std::atan2(sy - cy, sx - cx);
}

double SVORN2DBaseArc::GetEndAngle() {
  double cx, cy, sx, sy, ex, ey;
  if (!ReadPoints(cx, cy, sx, sy, ex, ey)) return kTwoPi;
  return std::atan2(ey - cy, ex - cx);
}

bool SVORN2DBaseArc::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                    unsigned long /*flags*/, T const* t) {
  double r;
  double cx, cy, sx, sy, ex, ey;
  if (!EnsureRadius(r) || !ReadPoints(cx, cy, sx, sy, ex, ey)) return false;
  // Compared before the placement is applied, on the stored values. The closed case needs its own
  // branch: equal ends share a quadrant and an angle, so the walk below would add no extremes.
  const bool fullCircle = sx == ex && sy == ey;
  VORNApplyTransformation(t, cx, cy);
  const double pen = VORNHalfWidth(penWidth, attribute, t);
  const double R = r * VORNScaleOf(t);
  if (fullCircle) {
    const double h = R + pen;
    xmin = cx - h;
    ymin = cy - h;
    xmax = cx + h;
    ymax = cy + h;
    return true;
  }
  VORNApplyTransformation(t, sx, sy);
  VORNApplyTransformation(t, ex, ey);
  // The box starts from the two end points, and the walk only widens it. Minimum and maximum do
  // not depend on order, so the swap for mirroring can follow.
  double bx0 = std::min(sx, ex), by0 = std::min(sy, ey);
  double bx1 = std::max(sx, ex), by1 = std::max(sy, ey);
  if (IsMirroring(t)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  // Walk the quadrants from the start point to the end point; leaving quadrant q crosses the
  // axis extreme that ends it.
  const int qs = Quadrant(sx, sy, cx, cy);
  int qe = Quadrant(ex, ey, cx, cy);
  // Numbering the end quadrant past 4 keeps the walk going forward through the positive x axis. A
  // start in quadrant 4 and an end in 2 make qe 6: i = 4 adds the right extreme, i = 5 the top
  // one.
  if (qe < qs) {
    qe += 4;
  } else if (qe == qs && std::atan2(ey - cy, ex - cx) < std::atan2(sy - cy, sx - cx)) {
    qe += 4;  // the long way round
  }
  for (int i = qs; i < qe; ++i) {
    switch (i % 4) {
      case 1: by1 = std::max(by1, cy + R); break;
      case 2: bx0 = std::min(bx0, cx - R); break;
      case 3: by0 = std::min(by0, cy - R); break;
      default: bx1 = std::max(bx1, cx + R); break;
    }
  }
  // The half pen width is added once at the end, to each side, so the extremes above are those of
  // the centre line.
  xmin = bx0 - pen;
  ymin = by0 - pen;
  xmax = bx1 + pen;
  ymax = by1 + pen;
  return true;
}

// Cheaper than the exact box, since the sweep is not examined. The pen is left out, so a wide
// stroke can reach past this box.
bool SVORN2DBaseArc::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                 double& ymax, T const* t) {
  double r;
  double cx, cy, sx, sy, ex, ey;
  if (!EnsureRadius(r) || !ReadPoints(cx, cy, sx, sy, ex, ey)) return false;
  VORNApplyTransformation(t, cx, cy);
  const double R = r * VORNScaleOf(t);
  xmin = cx - R;
  ymin = cy - R;
  xmax = cx + R;
  ymax = cy + R;
  return true;
}

// Works on angles: a point within the sweep is measured radially, one outside it to an end point.
// Successful results are not negative, so -1 cannot be mistaken for a distance.
double SVORN2DBaseArc::GetDistanceToPoint(T* t, double x, double y) {
  double r;
  double cx, cy, sx, sy, ex, ey;
  if (!EnsureRadius(r) || !ReadPoints(cx, cy, sx, sy, ex, ey)) return -1.0;
  VORNApplyTransformation(t, cx, cy);
  VORNApplyTransformation(t, sx, sy);
  VORNApplyTransformation(t, ex, ey);
  if (IsMirroring(t)) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  double a0, a1;
  Sweep(cx, cy, sx, sy, ex, ey, a0, a1);
  double ap = std::atan2(y - cy, x - cx);
  // Brings the point's angle into the turn that begins at a0, so it can be compared with a1. For a
  // sweep from 0.75 pi to 1.25 pi, a point at -0.9 pi becomes 1.1 pi and is found inside.
  if (ap < a0) ap += kTwoPi;
  double u;
  // The angle opposite the middle of the sweep divides the two ends. For a sweep from 0 to pi/2
  // the middle is pi/4: a point at pi is 0.75 pi past it and goes to the end, one at 1.75 pi is
  // 1.5 pi past it and goes to the start.
  if (ap >= a1) {
    // Outside the sweep: the nearer end is the one on the shorter way round.
    u = ap - (a0 + a1) / 2.0 <= std::numbers::pi ? std::hypot(x - ex, y - ey)
                                                  : std::hypot(x - sx, y - sy);
  } else {
    u = std::abs(std::hypot(x - cx, y - cy) - r * VORNScaleOf(t));
  }
  // With a half width of 4, a point 1 from the centre line answers 1, one at 3 answers 1 (the edge
  // is nearer), and one at 6 answers 2. The two rules meet at half of v.
  const double v = VORNHalfWidth(penWidth, attribute, t);
  // Near the centre line the centre line counts; further out, the nearer stroke edge.
  return u <= v / 2.0 ? u : std::abs(u - v);
}

// n counts doubles, not points. The radius is settled before the arguments are checked, so even a
// refused call may store a derived radius.
bool SVORN2DBaseArc::GetPolylineApproximation(int n, double* out) {
  double r;
  if (!EnsureRadius(r)) return false;
  double cx, cy, sx, sy, ex, ey;
  if (!out || n <= 3 || n % 2 != 0 || !ReadPoints(cx, cy, sx, sy, ex, ey)) return false;
  VORNArcPoints(cx, cy, sx, sy, ex, ey, r, n / 2, out);
  return true;
}

// Ends at distances 3 and 5 give 4, a circle on which neither end lies.
double VORNArcMeanRadius(double cx, double cy, double sx, double sy, double ex, double ey) {
  return (std::hypot(sx - cx, sy - cy) + std::hypot(ex - cx, ey - cy)) / 2.0;
}

void VORNArcPoints(double cx, double cy, double sx, double sy, double ex, double ey, double r,
                   int points, double* out) {
  double a0, a1;
  Sweep(cx, cy, sx, sy, ex, ey, a0, a1);
  // There is one interval fewer than points, so fewer than two points would divide by zero. A
  // quarter turn with 3 points has a step of pi/4 and one computed point between the ends.
  const double step = (a1 - a0) / (points - 1);
  out[0] = sx;
  out[1] = sy;
  for (int i = 1; i < points - 1; ++i) {
    const double a = a0 + i * step;
    out[2 * i] = cx + r * std::cos(a);
    out[2 * i + 1] = cy + r * std::sin(a);
  }
  // The ends are copied, not computed from r, so they match the stored coordinates even when the
  // radius is a mean or was set to another value.
  out[2 * points - 2] = ex;
  out[2 * points - 1] = ey;
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseCircle

SVORN2DBaseCircle::SVORN2DBaseCircle() : SVORN2DBaseEntity(BaseEntityCircle) {}

SVORN2DBaseCircle::~SVORN2DBaseCircle() = default;

unsigned long SVORN2DBaseCircle::GetBaseEntity2DFlag() { return VORN_FLAG_CIRCLE; }

void SVORN2DBaseCircle::CopyStaticData(SVORN2DBaseCircle const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  subType = other.subType;
  // A plain copy is enough here, unlike in the arc: the circle's queries do not write its radius.
  radius = other.radius;
  penWidth = other.penWidth;
  filled = other.filled;
  attribute = other.attribute;
}

void SVORN2DBaseCircle::CopyDynamicData(SVORN2DBaseCircle const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseCircle::SetSubType(enum2DBaseCircleType type) { subType = type; }

void SVORN2DBaseCircle::SetRadius(double value) { radius = value; }

void SVORN2DBaseCircle::SetPenWidth(double width) { penWidth = width; }

void SVORN2DBaseCircle::SetFilled(bool value) { filled = value; }

void SVORN2DBaseCircle::SetAttribute(unsigned short value) { attribute = value; }

bool SVORN2DBaseCircle::ReadCentre(double& cx, double& cy) const {
  // The shared gate of the circle's queries: with a radius of zero or less, boxes, distance and
  // ring all fail, since nothing is derived for a circle.
  return numXYCoords == 2 && radius > 0.0 && GetXYCoords(0, cx, cy);
}

bool SVORN2DBaseCircle::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                       unsigned long /*flags*/, T const* t) {
  double cx, cy;
  if (!ReadCentre(cx, cy)) return false;
  VORNApplyTransformation(t, cx, cy);
  double h = radius * VORNScaleOf(t);
  if (penWidth > 0.0) h += VORNHalfWidth(penWidth, attribute, t);
  xmin = cx - h;
  ymin = cy - h;
  xmax = cx + h;
  ymax = cy + h;
  return true;
}

bool SVORN2DBaseCircle::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                    double& ymax, T const* t) {
  // The qualified name bypasses virtual dispatch, so a subclass that overrides the exact box does
  // not change this one.
  return SVORN2DBaseCircle::GetBoundingBox(xmin, ymin, xmax, ymax, 0, t);
}

double SVORN2DBaseCircle::GetDistanceToPoint(T* t, double x, double y) {
  double cx, cy;
  if (!ReadCentre(cx, cy)) return -1.0;
  VORNApplyTransformation(t, cx, cy);
  const double d = std::hypot(x - cx, y - cy);
  const double R = radius * VORNScaleOf(t);
  const double pen = VORNHalfWidth(penWidth, attribute, t);
  // Halving favours the circle around the point. With R = 10 and a half pen of 1, a point 5 from
  // the centre answers 2, while one at 12 answers 1.
  if (d < R) return 0.5 * std::abs(d - (R - pen));
  return std::abs(d - (R + pen));
}

bool SVORN2DBaseCircle::GetPolylineApproximation(int n, double* out, T* t) {
  // A virtual call, so overriding the polygon form changes this one too.
  return GetPolygonApproximation(n, out, t);
}

bool SVORN2DBaseCircle::GetPolygonApproximation(int n, double* out, T* t) {
  double cx, cy;
  if (!out || n < 6 || n % 2 != 0 || !ReadCentre(cx, cy)) return false;
  const int points = n / 2;
  // The closing copy takes one of the points: n = 10 gives 5 points, four of them a quarter turn
  // apart and the fifth equal to the first.
  const double step = kTwoPi / (points - 1);
  for (int i = 0; i < points - 1; ++i) {
    const double a = step * i;
    double x = cx + radius * std::cos(a);
    double y = cy + radius * std::sin(a);
    VORNApplyTransformation(t, x, y);
    out[2 * i] = x;
    out[2 * i + 1] = y;
  }
  // Copied instead of computed at 2 pi, where rounding in the sine could leave the ring slightly
  // open.
  out[2 * points - 2] = out[0];
  out[2 * points - 1] = out[1];
  return true;
}
