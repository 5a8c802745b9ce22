#include "polar_system.h"

#include <cmath>
#include <utility>

#include "math_constants.h"

namespace {

// The interval bounds are compared with these exact double values, so that the points on a
// wrapping axis (atan2 gives exactly 0, pi/2, -pi/2 or pi there) land on the documented side.
constexpr double kFourPi = 12.566370614359172;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kMinusHalfPi = -1.5707963267948966;

// Moves an angle of [-pi, pi] into the interval of range (already resolved from 1).
double AngleInRange(double a, int32_t range) {
  switch (range) {
    case PolarAngleRangeUpToZero: return a > 0.0 ? a - kTwoPi : a;
    case PolarAngleRangeUpToHalfPi: return a > kHalfPi ? a - kTwoPi : a;
    case PolarAngleRangeUpTo3HalfPi: return a <= kMinusHalfPi ? a + kTwoPi : a;
    case PolarAngleRangeUpTo2Pi: return a <= 0.0 ? a + kTwoPi : a;
    case PolarAngleRangeUpTo5HalfPi: return a <= kHalfPi ? a + kTwoPi : a;
    case PolarAngleRangeUpTo3Pi: return a + kTwoPi;
    case PolarAngleRangeUpTo7HalfPi: return a <= kMinusHalfPi ? a + kFourPi : a + kTwoPi;
    case PolarAngleRangeUpTo4Pi: return a <= 0.0 ? a + kFourPi : a + kTwoPi;
    default: return a;  // 0, 1 (a stored range of 1), 4 and values outside 0 to 10
  }
}

// Whether the edge (u1, v1) - (u2, v2) meets the half-line u <= 0, v = 0. Every semi-axis is
// tested in this form: the caller turns the coordinates so that its axis becomes the negative
// u axis. The turns only exchange and negate values, which is exact, so each axis gets the
// same answer as a rule written out for it.
bool EdgeMeetsNegativeUAxis(double u1, double v1, double u2, double v2) {
  // Wholly on the far side of the centre, or wholly on one side of the axis line.
  if ((u1 > 0.0 && u2 > 0.0) || (v1 > 0.0 && v2 > 0.0) || (v1 < 0.0 && v2 < 0.0)) return false;
  // The edge spans the axis line and lies on the axis side; or it runs along the axis line
  // (v1 = v2 = 0 here), which also keeps the division below away from zero.
  if ((u1 <= 0.0 && u2 <= 0.0) || v1 == v2) return true;
  const double uc = u2 - (u2 - u1) * v2 / (v2 - v1);  // where the edge's line meets v = 0
  return uc <= 0.0;
}

// Point (x, y), relative to the centre, in the (u, v) frame of the axis.
void ToAxisFrame(enumSingularSemiAxis axis, double x, double y, double& u, double& v) {
  switch (axis) {
    case SingularSemiAxisNegativeY: u = y; v = x; return;
    case SingularSemiAxisPositiveX: u = -x; v = y; return;
    case SingularSemiAxisPositiveY: u = -y; v = x; return;
    default: u = x; v = y; return;
  }
}

}  // namespace

int32_t SVORN2DPolarSystemTransformation::ResolveRange(enumPolarSystemAngleRange range) const {
  // A stored range of 1 is not looked up again: it acts as 0 wherever it is used.
  return range == PolarAngleRangeStored ? angleRange : range;
}

void SVORN2DPolarSystemTransformation::CartesianToPolar(double& x, double& y,
                                                        enumPolarSystemAngleRange range,
                                                        bool swap) const {
  const int32_t effective = ResolveRange(range);
  const double dx = x - centerX;
  const double dy = y - centerY;
  const double radius = std::hypot(dx, dy);
  x = radius;
  y = radius == 0.0 ? 0.0 : AngleInRange(std::atan2(dy, dx), effective);
  if (swap) std::swap(x, y);
}

void SVORN2DPolarSystemTransformation::PolarToCartesian(double& radius, double& angle) const {
  const double x = radius * std::cos(angle) + centerX;
  const double y = radius * std::sin(angle) + centerY;
  radius = x;
  angle = y;
}

enumSingularSemiAxis SVORN2DPolarSystemTransformation::GetSingularSemiAxis(
    enumPolarSystemAngleRange range) const {
  switch (ResolveRange(range)) {
    case PolarAngleRangeUpToZero:
    case PolarAngleRangeUpTo2Pi:
    case PolarAngleRangeUpTo4Pi: return SingularSemiAxisPositiveX;
    case PolarAngleRangeUpToHalfPi:
    case PolarAngleRangeUpTo5HalfPi: return SingularSemiAxisPositiveY;
    case PolarAngleRangeUpTo3HalfPi:
    case PolarAngleRangeUpTo7HalfPi: return SingularSemiAxisNegativeY;
    default: return SingularSemiAxisNegativeX;
  }
}

bool SVORN2DPolarSystemTransformation::DoesSingularSemiAxisIntersectPolygon(
    enumSingularSemiAxis& axis, int n, const double* values,
    enumPolarSystemAngleRange range) const {
  if (!values || n < 6 || n % 2 != 0) {
    axis = SingularSemiAxisNone;
    return false;
  }
  axis = GetSingularSemiAxis(range);
  const int numPoints = n / 2;
  double u1, v1;
  ToAxisFrame(axis, values[0] - centerX, values[1] - centerY, u1, v1);
  for (int k = 1; k < numPoints; ++k) {
    double u2, v2;
    ToAxisFrame(axis, values[2 * k] - centerX, values[2 * k + 1] - centerY, u2, v2);
    if (EdgeMeetsNegativeUAxis(u1, v1, u2, v2)) return true;
    u1 = u2;
    v1 = v2;
  }
  return false;
}
