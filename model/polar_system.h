#pragma once

#include <cstdint>

#include "vorn_export.h"

// Which interval of length 2*pi a polar angle is reported in. The angle a = atan2(dy, dx) lies
// in [-pi, pi]; the values 2 to 10 move it into (U - 2*pi, U] with U = (value - 2) * pi / 2.
// 1 asks for the system's own angleRange; 0, 4 and any value outside 0 to 10 leave a as it is.
enum enumPolarSystemAngleRange : int32_t {
  PolarAngleRangePlain = 0,          // [-pi, pi]
  PolarAngleRangeStored = 1,         // the system's angleRange (which, if itself 1, acts as 0)
  PolarAngleRangeUpToZero = 2,       // (-2pi, 0]
  PolarAngleRangeUpToHalfPi = 3,     // (-3pi/2, pi/2]
  PolarAngleRangeUpToPi = 4,         // [-pi, pi]
  PolarAngleRangeUpTo3HalfPi = 5,    // (-pi/2, 3pi/2]
  PolarAngleRangeUpTo2Pi = 6,        // (0, 2pi]
  PolarAngleRangeUpTo5HalfPi = 7,    // (pi/2, 5pi/2]
  PolarAngleRangeUpTo3Pi = 8,        // (pi, 3pi]
  PolarAngleRangeUpTo7HalfPi = 9,    // (3pi/2, 7pi/2]
  PolarAngleRangeUpTo4Pi = 10,       // (2pi, 4pi]
};

// The half-line from the centre on which an angle range wraps (its angle jumps by 2*pi there).
enum enumSingularSemiAxis : int32_t {
  SingularSemiAxisNone = -1,       // only from the crossing test, for unusable input
  SingularSemiAxisNegativeX = 0,   // angle pi
  SingularSemiAxisNegativeY = 1,   // angle -pi/2
  SingularSemiAxisPositiveX = 2,   // angle 0
  SingularSemiAxisPositiveY = 3,   // angle pi/2
};

// The polar coordinate system of the polar view: a centre in model coordinates and the angle
// range in which angles are reported. A plain value, copied by value inside the drawing
// parameters; it is polymorphic but has no virtual destructor and is never deleted through a
// pointer. The order of the virtual operations is part of the interface.
class VORN_EXPORT SVORN2DPolarSystemTransformation {
 public:
  // (x, y) becomes (radius, angle) about the centre, the angle in the interval of range; the
  // centre itself gives (0, 0). With swap the two results change places: (angle, radius).
  virtual void CartesianToPolar(double& x, double& y, enumPolarSystemAngleRange range,
                                bool swap) const;
  // (radius, angle) becomes (x, y) = (radius * cos(angle) + centerX, radius * sin(angle) +
  // centerY). No range, no swap.
  virtual void PolarToCartesian(double& radius, double& angle) const;
  // The semi-axis on which range wraps: 2, 6, 10 the positive x axis; 3, 7 the positive y
  // axis; 5, 9 the negative y axis; every other value the negative x axis.
  virtual enumSingularSemiAxis GetSingularSemiAxis(enumPolarSystemAngleRange range) const;
  // Whether an edge of the chain of n values (x0, y0, x1, y1, ...) meets or touches the
  // singular semi-axis of range; the last point is not joined back to the first. axis gets the
  // semi-axis tested. A null array, fewer than six values or an odd count give axis -1, false.
  virtual bool DoesSingularSemiAxisIntersectPolygon(enumSingularSemiAxis& axis, int n,
                                                    const double* values,
                                                    enumPolarSystemAngleRange range) const;

  enumPolarSystemAngleRange angleRange = PolarAngleRangePlain;
  double centerX = 0.0;
  double centerY = 0.0;

 private:
  // range, or angleRange when range is 1.
  int32_t ResolveRange(enumPolarSystemAngleRange range) const;
};
