/*
 * Checks conversion between Cartesian points and polar coordinates about a stored centre, and the
 * half axis on which the reported angle jumps by a whole turn. Both conversions overwrite their
 * two arguments, so the checks load local variables and compare those afterwards. A range argument
 * picks the interval for the angle, and range 1 hands the choice to the stored angleRange. The
 * same rule picks the half axis, which is checked first alone and then against the edges of a
 * polygon given as a flat x, y list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "polar_system.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-12;

// Casts without a check, so the tests can also pass numbers such as -1, 11 and 12, which are
// expected to act as range 0.
enumPolarSystemAngleRange Range(int32_t value) {
  return static_cast<enumPolarSystemAngleRange>(value);
}

SVORN2DPolarSystemTransformation System(int32_t angleRange, double cx, double cy) {
  SVORN2DPolarSystemTransformation polar;
  polar.angleRange = Range(angleRange);
  polar.centerX = cx;
  polar.centerY = cy;
  return polar;
}

// A sentinel the crossing test must overwrite.
constexpr auto kUnsetAxis = static_cast<enumSingularSemiAxis>(42);

}  // namespace

TEST(PolarSystem, DefaultsAreZero) {
  SVORN2DPolarSystemTransformation polar;
  EXPECT_EQ(polar.angleRange, 0);
  EXPECT_EQ(polar.centerX, 0.0);
  EXPECT_EQ(polar.centerY, 0.0);
}

// For ranges 2 to 10 the expected angles fit an interval one turn wide, open below and closed
// above, with its upper end at (range - 2) * pi/2. Range 6 ends at 2pi, so the atan2 angle 0 moves
// up a turn while pi stays. Range 9 ends at 7pi/2, so -pi/2 gains two turns: -pi/2 + 4pi = 7pi/2.
TEST(PolarSystem, CartesianToPolar) {
  struct Case {
    const char* id;
    int32_t angleRange;
    int32_t range;
    double cx, cy;
    double x, y;
    bool swap;
    double radius, angle;  // expected, in swapped order when swap is set
  };
  // The second row is radius sqrt(1 + 1e-6), about 1.0000005, and angle 2pi - atan(0.001), about
  // 6.2821853: a small negative angle gains a whole turn.
  const Case cases[] = {
      {"range 6: (-1, 0) -> (1, pi)", 0, 6, 0, 0, -1, 0, false, 1, kPi},
      {"range 6: (1, -0.001) just below 2pi", 0, 6, 0, 0, 1, -0.001, false, 1.0000004999998750,
       6.282185307512919},
      {"range 6: (1, 0) moves 0 up to 2pi", 0, 6, 0, 0, 1, 0, false, 1, 2 * kPi},
      {"range 2: (0, 1) -> -3pi/2", 0, 2, 0, 0, 0, 1, false, 1, -1.5 * kPi},
      {"range 10: (1, 0) -> 4pi", 0, 10, 0, 0, 1, 0, false, 1, 4 * kPi},
      {"range 10: (0, 1) -> pi/2 + 2pi", 0, 10, 0, 0, 0, 1, false, 1, 2.5 * kPi},
      // The upper bound of each interval belongs to it, the lower one does not.
      {"range 3 keeps pi/2", 0, 3, 0, 0, 0, 1, false, 1, kPi / 2},
      {"range 5 moves -pi/2 to 3pi/2", 0, 5, 0, 0, 0, -1, false, 1, 1.5 * kPi},
      {"range 2 moves pi to -pi", 0, 2, 0, 0, -1, 0, false, 1, -kPi},
      {"range 9 moves -pi/2 to 7pi/2", 0, 9, 0, 0, 0, -1, false, 1, 3.5 * kPi},
      {"range 8 moves 0 to 2pi", 0, 8, 0, 0, 1, 0, false, 1, 2 * kPi},
      {"range 7 moves pi/2 to 5pi/2", 0, 7, 0, 0, 0, 1, false, 1, 2.5 * kPi},
      {"range 4 leaves pi", 0, 4, 0, 0, -1, 0, false, 1, kPi},
      {"range 0 leaves -pi/2", 0, 0, 0, 0, 0, -1, false, 1, -kPi / 2},
      {"range 1 with angleRange 6 acts as 6", 6, 1, 0, 0, 1, 0, false, 1, 2 * kPi},
      {"range 1 with angleRange 1 acts as 0", 1, 1, 0, 0, 0, -1, false, 1, -kPi / 2},
      {"range -1 acts as 0", 0, -1, 0, 0, 0, -1, false, 1, -kPi / 2},
      {"range 11 acts as 0", 0, 11, 0, 0, 0, -1, false, 1, -kPi / 2},
      {"range 1 with angleRange 11 acts as 0", 11, 1, 0, 0, 0, -1, false, 1, -kPi / 2},
      {"about the centre (10, 20)", 0, 0, 10, 20, 10, 22, false, 2, kPi / 2},
      {"swap gives (angle, radius)", 0, 6, 0, 0, -3, 0, true, kPi, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SVORN2DPolarSystemTransformation polar = System(c.angleRange, c.cx, c.cy);
    double x = c.x, y = c.y;
    polar.CartesianToPolar(x, y, Range(c.range), c.swap);
    // With swap set the row holds its expected pair as angle, radius, so the same two comparisons
    // serve both orders.
    EXPECT_NEAR(x, c.radius, kTol);
    EXPECT_NEAR(y, c.angle, kTol);
  }
}

// At the centre the angle has no meaning, and 0 is expected even where the interval excludes it:
// range 6 turns an angle of 0 into 2pi for other points, but not here. The comparison is exact
// because equal coordinates subtract to exactly 0.
TEST(PolarSystem, CentreMapsToOriginForEveryRange) {
  for (int32_t angleRange : {0, 1, 6, 10}) {
    const SVORN2DPolarSystemTransformation polar = System(angleRange, -3.5, 7.25);
    for (int32_t range = -1; range <= 12; ++range) {
      for (bool swap : {false, true}) {
        SCOPED_TRACE(testing::Message() << "angleRange " << angleRange << " range " << range
                                        << " swap " << swap);
        double x = -3.5, y = 7.25;
        polar.CartesianToPolar(x, y, Range(range), swap);
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
      }
    }
  }
}

// No range is passed, since sine and cosine repeat each turn: 4pi + pi/2 at radius 2 lands on (0,
// 2) just as pi/2 does. At radius 0 the angle drops out and the centre comes back.
TEST(PolarSystem, PolarToCartesian) {
  struct Case {
    const char* id;
    double cx, cy;
    double radius, angle;
    double x, y;
  };
  const Case cases[] = {
      {"(2, pi/2) about (10, 20)", 10, 20, 2, kPi / 2, 10 + 2 * std::cos(kPi / 2), 22},
      {"(1, pi) about the origin", 0, 0, 1, kPi, -1, 0},
      {"radius 0 gives the centre", 3, 4, 0, 1.234, 3, 4},
      {"angles beyond 2pi wrap", 0, 0, 2, 4 * kPi + kPi / 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SVORN2DPolarSystemTransformation polar = System(0, c.cx, c.cy);
    double a = c.radius, b = c.angle;
    polar.PolarToCartesian(a, b);
    EXPECT_NEAR(a, c.x, kTol);
    EXPECT_NEAR(b, c.y, kTol);
  }
}

// Whatever interval a range reports in, mapping back gives the point: the interval differs from
// atan2 only by whole turns.
TEST(PolarSystem, PolarToCartesianUndoesCartesianToPolar) {
  const SVORN2DPolarSystemTransformation polar = System(9, 1, -2);
  // Relative to the centre (1, -2), the second point is (-4, 0) at angle pi and the third is (0,
  // -5) at -pi/2. They lie where ranges 4 and 8, and ranges 5 and 9, make their jump.
  const double points[][2] = {{4, 2}, {-3, -2}, {1, -7}, {0.5, -2}, {-1e6, 3e5}};
  for (int32_t range = -1; range <= 11; ++range) {
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << "range " << range << " point " << p[0] << ", " << p[1]);
      double r = p[0], a = p[1];
      polar.CartesianToPolar(r, a, Range(range), false);
      polar.PolarToCartesian(r, a);
      // The tolerance grows with the coordinate, so -1e6 may be off by 1e-3, while max keeps it at
      // 1e-9 for coordinates smaller than 1, where it would otherwise shrink towards 0.
      EXPECT_NEAR(r, p[0], 1e-9 * std::max(1.0, std::fabs(p[0])));
      EXPECT_NEAR(a, p[1], 1e-9 * std::max(1.0, std::fabs(p[1])));
    }
  }
}

// The half axis is the direction in which the interval ends. From range 2 to 10 it moves a quarter
// turn each step, +x, +y, -x, -y, and repeats; 0 and the numbers outside 1 to 10 give -x. The row
// {6, 5} shows an explicit range winning over the stored one.
TEST(PolarSystem, GetSingularSemiAxis) {
  struct Case {
    int32_t angleRange;
    int32_t range;
    enumSingularSemiAxis axis;
  };
  const Case cases[] = {
      {0, -1, SingularSemiAxisNegativeX}, {0, 0, SingularSemiAxisNegativeX},
      {0, 1, SingularSemiAxisNegativeX},  {0, 2, SingularSemiAxisPositiveX},
      {0, 3, SingularSemiAxisPositiveY},  {0, 4, SingularSemiAxisNegativeX},
      {0, 5, SingularSemiAxisNegativeY},  {0, 6, SingularSemiAxisPositiveX},
      {0, 7, SingularSemiAxisPositiveY},  {0, 8, SingularSemiAxisNegativeX},
      {0, 9, SingularSemiAxisNegativeY},  {0, 10, SingularSemiAxisPositiveX},
      {0, 11, SingularSemiAxisNegativeX}, {0, 12, SingularSemiAxisNegativeX},
      // Range 1 stands for the stored angleRange; a stored 1 acts as 0.
      {7, 1, SingularSemiAxisPositiveY},  {9, 1, SingularSemiAxisNegativeY},
      {6, 1, SingularSemiAxisPositiveX},  {1, 1, SingularSemiAxisNegativeX},
      {12, 1, SingularSemiAxisNegativeX}, {6, 5, SingularSemiAxisNegativeY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angleRange " << c.angleRange << " range " << c.range);
    EXPECT_EQ(System(c.angleRange, 0, 0).GetSingularSemiAxis(Range(c.range)), c.axis);
  }
}

// Fewer than six values or an odd count is refused and sets the axis to None. Otherwise the axis
// is reported even when no edge meets it, so the axis alone does not mean a hit.
TEST(PolarSystem, DoesSingularSemiAxisIntersectPolygon) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* id;
    std::vector<double> values;
    int n;  // -1: the number of values
    int32_t range;
    int32_t angleRange;
    double cx, cy;
    bool crosses;
    enumSingularSemiAxis axis;
  };
  const std::vector<double> triangle = {1, 1, -1, 1, -1, -1};
  // The repeated first vertex supplies the edge from (1, -1) to (1, 1), the only one to reach +x.
  // A count of 8 drops that edge and must turn the answer to false.
  const std::vector<double> closedSquare = {1, 1, -1, 1, -1, -1, 1, -1, 1, 1};
  // For slanted edges the crossing point decides, not the end points. From (-1, 1) to (1, -3) y
  // falls by 2 per unit of x and is 0 at x = -0.5, a hit for -x and a miss for +x. From (-1, -1)
  // to (3, 1) it rises by 0.5 and is 0 at x = 1, the reverse.
  const Case cases[] = {
      {"triangle as six values meets -x", triangle, -1, 0, 0, 0, 0, true,
       SingularSemiAxisNegativeX},
      {"triangle as five values", triangle, 5, 0, 0, 0, 0, false, SingularSemiAxisNone},
      {"four values are too few", triangle, 4, 0, 0, 0, 0, false, SingularSemiAxisNone},
      {"an odd count", closedSquare, 7, 0, 0, 0, 0, false, SingularSemiAxisNone},
      {"closed square, range 6: the last edge meets +x", closedSquare, -1, 6, 0, 0, 0, true,
       SingularSemiAxisPositiveX},
      {"open square, range 6: not closed by the test", closedSquare, 8, 6, 0, 0, 0, false,
       SingularSemiAxisPositiveX},
      {"range 0: edge line meets the x axis at -0.5", {-1, 1, 1, -3, 2, -3}, -1, 0, 0, 0, 0, true,
       SingularSemiAxisNegativeX},
      {"range 0: edge line meets the x axis at 1", {-1, -1, 3, 1, 3, 5}, -1, 0, 0, 0, 0, false,
       SingularSemiAxisNegativeX},
      {"range 6: the same edge at -0.5 misses +x", {-1, 1, 1, -3, 2, -3}, -1, 6, 0, 0, 0, false,
       SingularSemiAxisPositiveX},
      {"range 6: the same edge at 1 meets +x", {-1, -1, 3, 1, 3, 5}, -1, 6, 0, 0, 0, true,
       SingularSemiAxisPositiveX},
      {"range 5: edge line meets the y axis at -1", {-1, -3, 1, 1, 2, 1}, -1, 5, 0, 0, 0, true,
       SingularSemiAxisNegativeY},
      {"range 5: edge line meets the y axis at 1", {-1, -1, 1, 3, 2, 3}, -1, 5, 0, 0, 0, false,
       SingularSemiAxisNegativeY},
      {"range 5: an edge below the centre", {-1, -1, 1, -1, 1, -5}, -1, 5, 0, 0, 0, true,
       SingularSemiAxisNegativeY},
      {"range 3: edge line meets the y axis at 1", {-1, 3, 1, -1, 2, -1}, -1, 3, 0, 0, 0, true,
       SingularSemiAxisPositiveY},
      {"range 3: edge line meets the y axis at -1", {-1, 1, 1, -3, 2, -3}, -1, 3, 0, 0, 0, false,
       SingularSemiAxisPositiveY},
      {"range 7: an edge along +y", {0, 1, 0, 4, 3, 4}, -1, 7, 0, 0, 0, true,
       SingularSemiAxisPositiveY},
      {"touching the centre counts", {0, 0, 1, 1, 1, 2}, -1, 0, 0, 0, 0, true,
       SingularSemiAxisNegativeX},
      {"an edge along the axis line, no division by zero", {-1, 0, 1, 0, 1, 5}, -1, 0, 0, 0, 0,
       true, SingularSemiAxisNegativeX},
      {"an edge along +x only touches -x at no point", {1, 0, 3, 0, 3, 5}, -1, 0, 0, 0, 0, false,
       SingularSemiAxisNegativeX},
      {"coordinates are taken about the centre", {11, 21, 9, 21, 9, 19}, -1, 0, 0, 10, 20, true,
       SingularSemiAxisNegativeX},
      {"the same triangle about the origin", {11, 21, 9, 21, 9, 19}, -1, 0, 0, 0, 0, false,
       SingularSemiAxisNegativeX},
      {"range 1 uses angleRange 6", closedSquare, -1, 1, 6, 0, 0, true,
       SingularSemiAxisPositiveX},
      {"a NaN vertex crosses nothing", {nan, 0, 1, 1, 2, 2}, -1, 0, 0, 0, 0, false,
       SingularSemiAxisNegativeX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SVORN2DPolarSystemTransformation polar = System(c.angleRange, c.cx, c.cy);
    const int n = c.n < 0 ? static_cast<int>(c.values.size()) : c.n;
    enumSingularSemiAxis axis = kUnsetAxis;
    EXPECT_EQ(polar.DoesSingularSemiAxisIntersectPolygon(axis, n, c.values.data(), Range(c.range)),
              c.crosses);
    EXPECT_EQ(axis, c.axis);
  }
}

// Six values are enough for a real array, so only the null pointer can cause the refusal, and the
// axis must still be overwritten.
TEST(PolarSystem, CrossingTestRefusesANullArray) {
  const SVORN2DPolarSystemTransformation polar;
  enumSingularSemiAxis axis = kUnsetAxis;
  EXPECT_FALSE(polar.DoesSingularSemiAxisIntersectPolygon(axis, 6, nullptr, Range(6)));
  EXPECT_EQ(axis, SingularSemiAxisNone);
}

TEST(PolarSystem, NonFiniteInputGivesNonFiniteResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SVORN2DPolarSystemTransformation polar = System(0, 0, 0);
  for (int32_t range : {0, 6, 10}) {
    SCOPED_TRACE(testing::Message() << "range " << range);
    double x = nan, y = 1;
    polar.CartesianToPolar(x, y, Range(range), false);
    EXPECT_TRUE(std::isnan(x));
    EXPECT_TRUE(std::isnan(y));
    // The angle of (inf, 0) is 0, which range 6 moves to 2pi and range 10 to 4pi, so it stays
    // finite although the radius is infinite.
    x = inf;
    y = 0;
    polar.CartesianToPolar(x, y, Range(range), false);
    EXPECT_EQ(x, inf);
    EXPECT_TRUE(std::isfinite(y));
  }
  // Sine and cosine of an infinite angle are NaN, so both coordinates are lost even with a finite
  // radius.
  double r = 1, a = inf;
  polar.PolarToCartesian(r, a);
  EXPECT_TRUE(std::isnan(r));
  EXPECT_TRUE(std::isnan(a));
}
