#include "polygon.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "box.h"

namespace {

constexpr unsigned long kLeadingCentreFlag = 0x8;
constexpr int kMinRingValues = 6;
// A simple ring turns by 2*pi about an inside point and by 0 about an outside one; anything
// from 0.1 up counts as wound around the point.
constexpr double kMinWindingAngle = 0.1;
// Relative tolerance of the square test of GetCircleFromBoundingBox.
constexpr double kSquareTolerance = 1e-10;

// The change of direction from angle h to angle a, folded into [-pi, pi].
double TurnBetween(double h, double a) {
  double d = a - h;
  if (d > std::numbers::pi) {
    d -= 2.0 * std::numbers::pi;
  } else if (d < -std::numbers::pi) {
    d += 2.0 * std::numbers::pi;
  }
  return d;
}

}  // namespace

// A large layout is mostly polygons: their fields fill the end of the 2D part without a gap.
static_assert(sizeof(void*) != 8 || sizeof(SVORN2DBasePolygon) == 80);

SVORN2DBasePolygon::SVORN2DBasePolygon() : SVORN2DBaseEntity(BaseEntityPolygon) {}

SVORN2DBasePolygon::~SVORN2DBasePolygon() = default;

unsigned long SVORN2DBasePolygon::GetBaseEntity2DFlag() { return VORN_FLAG_POLYGON; }

void SVORN2DBasePolygon::CopyStaticData(SVORN2DBasePolygon const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  subType = other.subType;
  polarity = other.polarity;
  dataType = other.dataType;
  attribute = other.attribute;
}

void SVORN2DBasePolygon::CopyDynamicData(SVORN2DBasePolygon const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBasePolygon::SetSubType(enum2DBasePolygonType type) { subType = type; }

void SVORN2DBasePolygon::SetPolarity(bool value) { polarity = value; }

void SVORN2DBasePolygon::SetAttribute(unsigned short value) { attribute = value; }

int SVORN2DBasePolygon::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                                 double ymax, unsigned long flags) {
  int count = 0;
  if (flags & kLeadingCentreFlag) {
    double bx0, by0, bx1, by1;
    if (GetBoundingBox(bx0, by0, bx1, by1, 0, t) &&
        VORNIsPointInRect((bx0 + bx1) / 2, (by0 + by1) / 2, xmin, ymin, xmax, ymax))
      ++count;
  }
  // The vertices (flags 0 or 0x1) and the trailing centre (0x4) follow the generic rule.
  return count + SVORN2DBaseEntity::GetNumVerticesInsideRect(t, xmin, ymin, xmax, ymax, flags);
}

bool SVORN2DBasePolygon::GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                               double xmin, double ymin, double xmax,
                                               double ymax, unsigned long flags) {
  if (flags & kLeadingCentreFlag) {
    double bx0, by0, bx1, by1;
    if (GetBoundingBox(bx0, by0, bx1, by1, 0, t)) {
      const double cx = (bx0 + bx1) / 2;
      const double cy = (by0 + by1) / 2;
      if (VORNIsPointInRect(cx, cy, xmin, ymin, xmax, ymax) &&
          !VORNAppendPoint(fill, capacity, buffer, cx, cy))
        return false;
    }
  }
  return SVORN2DBaseEntity::GetVerticesInsideRect(t, fill, capacity, buffer, xmin, ymin, xmax,
                                                  ymax, flags);
}

double SVORN2DBasePolygon::GetDistanceToPoint(T* t, double x, double y) {
  // The chain is measured open, as the generic distance does: a ring that does not repeat its
  // first vertex gets no closing edge.
  const double distance = SVORN2DBaseEntity::GetDistanceToPoint(t, x, y);
  if (std::isnan(distance)) return -1.0;  // a NaN vertex or query point measures nothing
  if (distance > 0.0 && IsPointInside(t, x, y)) return distance / 2;
  return distance;
}

bool SVORN2DBasePolygon::IsPointInside(T* t, double x, double y) {
  if (numXYCoords < kMinRingValues) return false;
  double px, py;
  if (!GetXYCoords(0, px, py)) return false;
  VORNApplyTransformation(t, px, py);
  const double first = std::atan2(py - y, px - x);
  double heading = first;
  double turned = 0.0;
  for (int k = 1; k < numXYCoords / 2; ++k) {
    double vx, vy;
    if (!GetXYCoords(2 * k, vx, vy)) continue;
    VORNApplyTransformation(t, vx, vy);
    const double a = std::atan2(vy - y, vx - x);
    turned += TurnBetween(heading, a);
    heading = a;
  }
  turned += TurnBetween(heading, first);  // back to the first vertex
  return std::fabs(turned) >= kMinWindingAngle;
}

bool SVORN2DBasePolygon::IsCircle(double /*tolerance*/, int /*numPoints*/) { return false; }

int SVORN2DBasePolygon::GetNumCoordsPolygonOutline() {
  return numXYCoords < kMinRingValues ? -1 : numXYCoords;
}

bool SVORN2DBasePolygon::GetPolygonOutline(int n, double* out, T* t) {
  if (numXYCoords < kMinRingValues || !out || n != GetNumCoordsPolygonOutline()) return false;
  if (n != numXYCoords) return false;  // the loop below writes exactly numXYCoords values
  const int numPoints = numXYCoords / 2;
  for (int k = 0; k < numPoints; ++k) {
    double x, y;
    if (!GetXYCoords(2 * k, x, y)) return false;
    VORNApplyTransformation(t, x, y);
    out[2 * k] = x;
    out[2 * k + 1] = y;
  }
  // n is numXYCoords here, so at most one value is left: the stray one of an odd store.
  if (2 * numPoints < n) out[n - 1] = GetXYCoord(n - 1);
  return true;
}

double SVORN2DBasePolygon::GetCircleFromBoundingBox(double& cx, double& cy, T* t) {
  double xmin, ymin, xmax, ymax;
  if (!GetBoundingBox(xmin, ymin, xmax, ymax, 0, t)) return -1.0;
  const double w = std::fabs(xmax - xmin);
  const double h = std::fabs(ymax - ymin);
  // Written so that NaN sides, and infinite ones (whose ratio is NaN or infinite), fail too.
  if (!(w > 0.0) || !(h > 0.0) || !(std::fabs(w / h - 1.0) <= kSquareTolerance)) return -1.0;
  cx = (xmin + xmax) / 2;
  cy = (ymin + ymax) / 2;
  return (w + h) / 2;
}

bool SVORN2DBasePolygon::CreateTransformedPolygonCoords(int n, double* out, T* t) {
  return GetPolygonOutline(n, out, t);
}

bool SVORN2DBasePolygon::IsIntersectingXAxis(T const* t) {
  double xmin, ymin, xmax, ymax;
  return GetBoundingBox(xmin, ymin, xmax, ymax, 0, t) && ymin <= 0.0 && 0.0 <= ymax;
}

bool SVORN2DBasePolygon::IsIntersectingYAxis(T const* t) {
  double xmin, ymin, xmax, ymax;
  return GetBoundingBox(xmin, ymin, xmax, ymax, 0, t) && xmin <= 0.0 && 0.0 <= xmax;
}

bool SVORN2DBasePolygon::DoesSingularPolarSemiAxisIntersectPolygon(
    enumSingularSemiAxis& axis, SVORN2DPolarSystemTransformation const& polar,
    enumPolarSystemAngleRange range, T* t) {
  const int n = GetNumCoordsPolygonOutline();
  std::unique_ptr<double[]> coords;
  if (n >= kMinRingValues) coords.reset(new (std::nothrow) double[n]);
  if (!coords) {
    axis = SingularSemiAxisNone;
    return false;
  }
  if (!CreateTransformedPolygonCoords(n, coords.get(), t)) return false;
  return polar.DoesSingularSemiAxisIntersectPolygon(axis, n, coords.get(), range);
}
