/*
 * Tests the oval, an outline of four circular arcs given by half axes a and b, a centre and a
 * second point that sets the axis direction. The first tests pin the derived radii, arc centres
 * and hand-over angle, then the parameter reduction and the outline points built on them. The
 * later ones compare the polygon, inside, distance, box and vertex queries with that outline.
 * Table rows go through Build into a fresh oval and may carry a transformation, which applies
 * after the oval's own placement. Zero or negative half axes and any point count but two are
 * refused, whereas a NaN half axis still yields outline points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "oval.h"
#include "axis_shape_fixtures.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using Transformation = SVORN2DBaseTransformation;
using Values = std::vector<double>;

constexpr double kPi = std::numbers::pi;
// The default tolerance; checks on larger numbers or longer calculations pass a wider one of their
// own.
constexpr double kTol = 1e-12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Centre at the origin, axis along +x.
const Values kAlongX = {0, 0, 1, 0};
// Centre at the origin, second point straight above: the axis runs along +y.
const Values kAlongY = {0, 0, 0, 7};

}  // namespace

TEST(Oval, NewOvalAndCopies) {
  SVORN2DBaseOval source;
  EXPECT_EQ(source.GetBaseEntityType(), BaseEntityOval);
  EXPECT_EQ(source.GetBaseEntity2DFlag(), VORN_FLAG_OVAL);
  EXPECT_EQ(source.halfMajorAxis, 0.0);
  EXPECT_EQ(source.halfMinorAxis, 0.0);
  EXPECT_TRUE(source.filled);

  Build(source, {3, 2, {5, 6, 7, 8}});
  source.SetFilled(false);
  source.SetLayer(4);
  source.SetRGBColor(9, 8, 7);

  // The static step copies the half axes, fill flag, layer and colour, and leaves the copy without
  // points until the dynamic step brings them.
  SVORN2DBaseOval copy;
  copy.CopyStaticData(source);
  EXPECT_EQ(copy.halfMajorAxis, 3.0);
  EXPECT_EQ(copy.halfMinorAxis, 2.0);
  EXPECT_FALSE(copy.filled);
  EXPECT_EQ(copy.layer, 4);
  EXPECT_EQ(copy.blue, 7);
  EXPECT_EQ(copy.numXYCoords, 0);  // coordinates are dynamic data

  copy.CopyDynamicData(source);
  ASSERT_EQ(copy.numXYCoords, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetXYCoord(i), source.GetXYCoord(i));
}

// The major radius belongs to the flat arcs above and below, the minor radius to the arcs at the
// ends of the axis. Each centre is an offset along its own half axis: minor centre a - r, major
// centre b - R.
TEST(Oval, DerivedQuantities) {
  struct Case {
    const char* id;
    double a, b;
    double majorRadius, minorRadius, majorCentre, minorCentre, transition;
  };
  // For a = 2, b = 1 the values fit R = a * a / b = 4 and r = b * (a + b) / (2 * a) = 0.75, so the
  // centres are 1 - 4 = -3 and 2 - 0.75 = 1.25. A half axis of 0 or below gives 0 throughout, but
  // NaN passes into every result.
  Case cases[] = {
      {"circle", 3, 3, 3, 3, 0, 0, 0},
      {"two by one", 2, 1, 4, 0.75, -3, 1.25, std::atan2(3, 1.25)},
      // A tall oval keeps the formulas; only its outline is drawn from the exchanged axes.
      {"tall: the formulas as they are", 1, 2, 0.5, 3, 1.5, -2, std::atan2(-1.5, -2)},
      {"a of 0", 0, 1, 0, 0, 0, 0, 0},
      {"negative b", 2, -1, 0, 0, 0, 0, 0},
      {"NaN a is carried through", kNaN, 1, kNaN, kNaN, kNaN, kNaN, kNaN},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, {c.a, c.b, kAlongX});
    // NaN compares unequal to everything, itself included, so an expected NaN needs a test of its
    // own.
    auto expectValue = [](double actual, double expected) {
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual));
      else
        EXPECT_NEAR(actual, expected, kTol);
    };
    expectValue(oval.GetMajorRadius(), c.majorRadius);
    expectValue(oval.GetMinorRadius(), c.minorRadius);
    expectValue(oval.GetMajorCenter(), c.majorCentre);
    expectValue(oval.GetMinorCenter(), c.minorCentre);
    expectValue(oval.GetTransitionAngle(), c.transition);
  }
}

// For a = 2, b = 1 the centres (1.25, 0) and (0, -3) are hypot(1.25, 3) = 3.25 apart, which equals
// 4 - 0.75. Without this the outline would have a corner or a gap at each hand-over.
TEST(Oval, ArcsAreTangentWhereTheyMeet) {
  // Consecutive arcs share their tangent when the line through their centres meets the outline:
  // the centres are R - r apart, and the arcs hand over at the angle tau of that line.
  const double sizes[][2] = {{2, 1}, {5, 1}, {1.1, 1}, {100, 3}};
  for (auto const& size : sizes) {
    SCOPED_TRACE(testing::Message() << "a = " << size[0] << ", b = " << size[1]);
    SVORN2DBaseOval oval;
    Build(oval, {size[0], size[1], kAlongX});
    const double gap = std::hypot(oval.GetMinorCenter(), oval.GetMajorCenter());
    // The 100 x 3 oval has a major radius of 10000 / 3, so subtracting leaves fewer exact digits
    // and the tolerance is wider than for the angle.
    EXPECT_NEAR(gap, oval.GetMajorRadius() - oval.GetMinorRadius(), 1e-9);
    EXPECT_NEAR(std::atan2(-oval.GetMajorCenter(), oval.GetMinorCenter()),
                oval.GetTransitionAngle(), 1e-12);
  }
}

// The parameter is brought into [0, 2 pi), with 2 pi itself mapping to 0. Infinite input has no
// remainder and becomes NaN, which GetPoint then refuses.
TEST(Oval, NormalizedParameter) {
  struct Case {
    const char* id;
    double t;
    double expected;  // NaN: the result must be NaN
  };
  const double twoPi = 2 * kPi;
  // fmod keeps the sign of its first argument, so negative input needs one more turn added: -pi/2
  // becomes 3 pi/2. For 1e6 + 1, 159155 whole turns come off and about 0.64 remains.
  Case cases[] = {
      {"-pi/2", -kPi / 2, 3 * kPi / 2},
      {"2 pi", twoPi, 0},
      {"inside the range", 3, 3},
      {"several turns", 7 * twoPi + 1, 1},
      {"just above 1e6 is reduced first", 1e6 + 1, 1e6 + 1 - 159155 * twoPi},
      {"1e300 is reduced first", 1e300, std::fmod(1e300, twoPi)},
      {"-1e300", -1e300, std::fmod(-1e300, twoPi) + twoPi},
      {"+infinity", kInf, kNaN},
      {"-infinity", -kInf, kNaN},
      {"NaN passes", kNaN, kNaN},
  };
  // Left without half axes or points on purpose: the reduction must not depend on the shape.
  SVORN2DBaseOval oval;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const double s = oval.NormalizedParameter(c.t);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(s));
      continue;
    }
    EXPECT_GE(s, 0.0);
    EXPECT_LT(s, twoPi);
    EXPECT_NEAR(s, c.expected, 1e-9);
  }
}

// The parameter is the angle about the centre of the arc it falls on, not about the middle of the
// oval. Results are checked through the whole chain: arc point, turn onto the axis, shift to the
// centre, then the transformation.
TEST(Oval, GetPoint) {
  struct Case {
    const char* id;
    AxisShape oval;
    OptionalT t;
    double parameter;
    bool result;
    double x, y;
  };
  // For a = 2, b = 1 the arcs hand over at atan2(3, 1.25), about 1.18. So 0.5 is on the right arc,
  // radius 0.75 about (1.25, 0), and 1.5 on the upper one, radius 4 about (0, -3). Turned upwards
  // about (10, 20), the +u end becomes (10, 22) and the +v end (9, 20).
  Case cases[] = {
      {"+u end of the major axis", {2, 1, kAlongX}, {}, 0, true, 2, 0},
      {"+v end of the minor axis", {2, 1, kAlongX}, {}, kPi / 2, true, 0, 1},
      {"-u end", {2, 1, kAlongX}, {}, kPi, true, -2, 0},
      {"-v end", {2, 1, kAlongX}, {}, 3 * kPi / 2, true, 0, -1},
      {"circle at 45 degrees", {3, 3, kAlongX}, {}, kPi / 4, true, 3 / std::numbers::sqrt2,
       3 / std::numbers::sqrt2},
      {"on the right minor arc", {2, 1, kAlongX}, {}, 0.5, true, 0.75 * std::cos(0.5) + 1.25,
       0.75 * std::sin(0.5)},
      {"on the upper major arc", {2, 1, kAlongX}, {}, 1.5, true, 4 * std::cos(1.5),
       4 * std::sin(1.5) - 3},
      {"a turn more is the same point", {2, 1, kAlongX}, {}, 2 * kPi + kPi / 2, true, 0, 1},
      {"second point above the centre turns by pi/2", {2, 1, {10, 20, 10, 25}}, {}, 0, true, 10,
       22},
      {"turned, minor axis end", {2, 1, {10, 20, 10, 25}}, {}, kPi / 2, true, 9, 20},
      {"transformed after the placement", {2, 1, {1, 1, 2, 1}}, {Translation(5, 5)}, 0, true, 8,
       6},
      {"scaled", {2, 1, kAlongX}, {Scaling(3)}, kPi / 2, true, 0, 3},
      // Taller than wide: the wide oval with the half axes exchanged, turned by +pi/2, so the
      // outline still starts at the +u end and runs counter-clockwise.
      {"tall, 0", {1, 2, kAlongX}, {}, 0, true, 1, 0},
      {"tall, pi/2", {1, 2, kAlongX}, {}, kPi / 2, true, 0, 2},
      {"tall, pi", {1, 2, kAlongX}, {}, kPi, true, -1, 0},
      {"tall, 3 pi/2", {1, 2, kAlongX}, {}, 3 * kPi / 2, true, 0, -2},
      {"tall and turned", {1, 2, kAlongY}, {}, kPi / 2, true, -2, 0},
      {"huge parameter still answers", {2, 1, kAlongX}, {}, 4 * kPi * 1e7, true, 2, 0},
      {"+infinity", {2, 1, kAlongX}, {}, kInf, false, 0, 0},
      {"-infinity", {2, 1, kAlongX}, {}, -kInf, false, 0, 0},
      {"NaN parameter", {2, 1, kAlongX}, {}, kNaN, false, 0, 0},
      {"a of 0", {0, 1, kAlongX}, {}, 0, false, 0, 0},
      {"negative b", {2, -1, kAlongX}, {}, 0, false, 0, 0},
      {"one point only", {2, 1, {0, 0}}, {}, 0, false, 0, 0},
      {"three points", {2, 1, {0, 0, 1, 0, 2, 0}}, {}, 0, false, 0, 0},
      {"no points", {2, 1, {}}, {}, 0, false, 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    double x = -99, y = -99;
    ASSERT_EQ(oval.GetPoint(x, y, c.parameter, c.t.get()), c.result);
    // Refused rows list 0, 0 only to fill the fields; the outputs are not looked at after a
    // failure.
    if (!c.result) continue;
    // The huge parameter loses its low digits to the representation of 4 pi 1e7.
    const double tol = std::fabs(c.parameter) > 1e6 ? 1e-6 : kTol;
    EXPECT_NEAR(x, c.x, tol);
    EXPECT_NEAR(y, c.y, tol);
  }
}

TEST(Oval, NaNHalfAxisStaysValid) {
  SVORN2DBaseOval oval;
  Build(oval, {kNaN, 1, kAlongX});
  double x, y;
  // NaN is neither 0 nor negative, so the oval counts as valid and the point query succeeds with a
  // NaN coordinate. Callers cannot take true as a promise of finite output.
  EXPECT_TRUE(oval.GetPoint(x, y, 0.3, nullptr));
  EXPECT_TRUE(std::isnan(x));
  // Nothing measurable comes out of it, and every query answers cleanly.
  double box[4];
  EXPECT_FALSE(oval.GetBoundingBox(box[0], box[1], box[2], box[3], 0, nullptr));
  EXPECT_FALSE(oval.GetBoundingBoxApproximation(box[0], box[1], box[2], box[3], nullptr));
  EXPECT_FALSE(oval.IsPointInside(nullptr, 0, 0));
  EXPECT_EQ(oval.GetDistanceToPoint(nullptr, 0, 0), -1.0);
  // The flags also ask for the box centre, but there is no box, so only the two ends that depend
  // on b alone are counted. The ends on the axis have NaN coordinates and do not lie in the
  // rectangle.
  EXPECT_EQ(oval.GetNumVerticesInsideRect(nullptr, -10, -10, 10, 10, 0x5), 2);  // (0, +-1)
}

// Catches a wrong centre, radius or hand-over angle that the tables, with their few fixed
// parameters, could miss.
TEST(Oval, OutlineIsClosedAndSmooth) {
  // Walking the parameter in small steps never jumps and never leaves the a x b rectangle,
  // across all four hand-overs between arcs, wide or tall.
  const double sizes[][2] = {{2, 1}, {1, 2}, {5, 1}, {1, 5}, {1.01, 1}, {3, 3}};
  constexpr int kSteps = 20000;
  for (auto const& size : sizes) {
    const double a = size[0];
    const double b = size[1];
    SCOPED_TRACE(testing::Message() << "a = " << a << ", b = " << b);
    SVORN2DBaseOval oval;
    Build(oval, {a, b, kAlongX});
    const double step = 2 * kPi / kSteps;
    // The largest radius of the four arcs bounds the length of every step.
    const double maxRadius = std::max(a, b) * std::max(a, b) / std::min(a, b);
    double px, py;
    ASSERT_TRUE(oval.GetPoint(px, py, 0, nullptr));
    double worstJump = 0;
    // The last step, i = kSteps, is a full turn and reduces to the start again, so the closing
    // step is measured like the others.
    for (int i = 1; i <= kSteps; ++i) {
      double x, y;
      ASSERT_TRUE(oval.GetPoint(x, y, i * step, nullptr));
      EXPECT_LE(std::fabs(x), a + 1e-12);
      EXPECT_LE(std::fabs(y), b + 1e-12);
      worstJump = std::max(worstJump, std::hypot(x - px, y - py));
      px = x;
      py = y;
    }
    // A step of angle s on radius R moves at most R * s, also when it crosses a hand-over. For 2 x
    // 1 that is 4 * 2 pi / 20000, about 0.00126; the factor leaves room for rounding.
    EXPECT_LE(worstJump, maxRadius * step * 1.0001);
  }
}

// n counts doubles: n / 2 points, the last a copy of the first, the others at even parameter
// steps. So n = 6 steps by pi, n = 10 by pi / 2, and 6 is the smallest size accepted.
TEST(Oval, PolygonApproximation) {
  struct Case {
    const char* id;
    AxisShape oval;
    int n;
    bool nullArray;
    bool result;
    std::vector<Point> points;  // expected, when given
  };
  Case cases[] = {
      {"n = 6: phi 0, phi pi and the copy", {2, 1, kAlongX}, 6, false, true,
       {{2, 0}, {-2, 0}, {2, 0}}},
      {"n = 10: the four axis ends and the copy", {2, 1, kAlongX}, 10, false, true,
       {{2, 0}, {0, 1}, {-2, 0}, {0, -1}, {2, 0}}},
      {"tall, n = 10", {1, 2, kAlongX}, 10, false, true,
       {{1, 0}, {0, 2}, {-1, 0}, {0, -2}, {1, 0}}},
      {"n = 5", {2, 1, kAlongX}, 5, false, false, {}},
      {"n = 4", {2, 1, kAlongX}, 4, false, false, {}},
      {"odd n", {2, 1, kAlongX}, 9, false, false, {}},
      {"negative n", {2, 1, kAlongX}, -6, false, false, {}},
      {"null array", {2, 1, kAlongX}, 258, true, false, {}},
      {"invalid oval", {2, 0, kAlongX}, 258, false, false, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    // Rows with a negative n still need a real array, so that the refusal comes from n and not
    // from the pointer.
    std::vector<double> values(c.n > 0 ? c.n : 1, -99.0);
    double* out = c.nullArray ? nullptr : values.data();
    EXPECT_EQ(oval.GetPolygonApproximation(c.n, out, nullptr), c.result);
    // Both forms share one array, so the comparison below sees what it holds after the second
    // call.
    EXPECT_EQ(oval.GetPolylineApproximation(c.n, out, nullptr), c.result);
    if (!c.result) continue;
    ASSERT_EQ(static_cast<int>(c.points.size()) * 2, c.n);
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(values[2 * i], c.points[i].x, kTol) << "point " << i;
      EXPECT_NEAR(values[2 * i + 1], c.points[i].y, kTol) << "point " << i;
    }
  }
}

// Ties the polygon to GetPoint: its vertices are outline points, under the same placement and
// transformation.
TEST(Oval, ApproximationOf258Values) {
  struct Case {
    const char* id;
    AxisShape oval;
    OptionalT t;
  };
  Case cases[] = {
      {"wide", {2, 1, kAlongX}, {}},
      {"turned and moved", {3, 1, {4, 5, 5, 6}}, {}},
      {"transformed", {2, 1, kAlongX}, {Scaling(2)}},
      {"tall", {1, 3, kAlongX}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    const std::vector<Point> points = Approximation(oval, 258, c.t.get());
    ASSERT_EQ(points.size(), 129u);
    // 128 points at parameter steps of 2 pi / 128, then the copy of the first.
    for (int i = 0; i < 128; ++i) {
      double x, y;
      ASSERT_TRUE(oval.GetPoint(x, y, i * (2 * kPi / 128), c.t.get()));
      // Equality holds only while both sides compute the parameter as i * (2 pi / 128) and run the
      // same steps after it; reordering that arithmetic can change the last digit and fail here.
      EXPECT_EQ(points[i].x, x) << "point " << i;
      EXPECT_EQ(points[i].y, y) << "point " << i;
      if (i > 0) {
        // No two neighbours may coincide, which would happen if an arc repeated the point where
        // the one before it ended.
        EXPECT_GT(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y), 1e-3)
            << "point " << i;
      }
    }
    EXPECT_EQ(points[128].x, points[0].x);
    EXPECT_EQ(points[128].y, points[0].y);
  }
}

// With equal half axes the arc centres fall together and the hand-overs must leave no trace. The
// second point (5, 2) gives the direction only; its distance of 4 from the centre does not change
// the radius of 3.
TEST(Oval, CircleApproximationIsARegular128Gon) {
  SVORN2DBaseOval oval;
  Build(oval, {3, 3, {1, 2, 5, 2}});
  const std::vector<Point> points = Approximation(oval, 258);
  ASSERT_EQ(points.size(), 129u);
  for (int i = 0; i < 128; ++i) {
    SCOPED_TRACE(i);
    const double angle = i * 2 * kPi / 128;
    EXPECT_NEAR(points[i].x, 1 + 3 * std::cos(angle), kTol);
    EXPECT_NEAR(points[i].y, 2 + 3 * std::sin(angle), kTol);
  }
}

TEST(Oval, TallOvalIsTheWideOvalTurned) {
  // a = 1, b = 2 is a = 2, b = 1 with its axis straight up; its outline starts a quarter turn
  // (32 of 128 points) further on.
  SVORN2DBaseOval tall;
  Build(tall, {1, 2, kAlongX});
  SVORN2DBaseOval turned;
  Build(turned, {2, 1, kAlongY});
  const std::vector<Point> tallPoints = Approximation(tall, 258);
  const std::vector<Point> turnedPoints = Approximation(turned, 258);
  ASSERT_EQ(tallPoints.size(), 129u);
  ASSERT_EQ(turnedPoints.size(), 129u);
  for (int j = 0; j < 128; ++j) {
    SCOPED_TRACE(j);
    // Adding 128 before the remainder keeps the index from going negative for j below 32. For j =
    // 0 it picks point 96, the -v end of the turned oval, which is (1, 0), where the tall oval
    // starts.
    const Point& expected = turnedPoints[(j + 128 - 32) % 128];
    EXPECT_NEAR(tallPoints[j].x, expected.x, 1e-12);
    EXPECT_NEAR(tallPoints[j].y, expected.y, 1e-12);
  }
}

// Needs the arcs, not just the box: (1.9, 0.9) is within the 2 x 1 half axes but about 1.11 from
// the right arc's centre (1.25, 0), whose radius is 0.75.
TEST(Oval, IsPointInside) {
  struct Case {
    const char* id;
    AxisShape oval;
    OptionalT t;
    double x, y;
    bool inside;
  };
  Case cases[] = {
      {"centre", {2, 1, kAlongX}, {}, 0, 0, true},
      {"near the +u end", {2, 1, kAlongX}, {}, 1.9, 0, true},
      {"beyond the +u end", {2, 1, kAlongX}, {}, 2.1, 0, false},
      {"corner of the box is outside", {2, 1, kAlongX}, {}, 1.9, 0.9, false},
      {"turned: along y", {2, 1, kAlongY}, {}, 0, 1.9, true},
      {"turned: not along x", {2, 1, kAlongY}, {}, 1.9, 0, false},
      {"tall: along y", {1, 2, kAlongX}, {}, 0, 1.9, true},
      {"tall: not along x", {1, 2, kAlongX}, {}, 1.5, 0, false},
      {"translated", {2, 1, kAlongX}, {Translation(10, 0)}, 11.5, 0, true},
      {"translated, original place", {2, 1, kAlongX}, {Translation(10, 0)}, 0, 0, false},
      {"NaN point", {2, 1, kAlongX}, {}, kNaN, 0, false},
      {"invalid oval", {-2, 1, kAlongX}, {}, 0, 0, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    EXPECT_EQ(oval.IsPointInside(c.t.get(), c.x, c.y), c.inside);
  }
}

// Outside, the plain distance; inside, half of it; -1 when the oval or the point cannot be
// measured. Inside results show that the distance is taken to the chords of the 128-gon, not to
// the true arcs.
TEST(Oval, GetDistanceToPoint) {
  struct Case {
    const char* id;
    AxisShape oval;
    OptionalT t;
    double x, y;
    double distance;
    double tol;
  };
  // For the centre row, a chord next to the top is 4 cos(pi/128) from the arc centre (0, -3),
  // measured along a direction pi/128 off the vertical. The origin is 3 cos(pi/128) further along
  // that direction, which leaves cos(pi/128), halved because the point is inside. The last two
  // rows have tolerance 0, as -1 must be exact.
  Case cases[] = {
      {"on the outline: 0, not halved", {2, 1, kAlongX}, {}, 2, 0, 0, kTol},
      {"outside on the axis", {2, 1, kAlongX}, {}, 5, 0, 3, kTol},
      {"outside across the axis", {2, 1, kAlongX}, {}, 0, 3, 2, kTol},
      // The centre is cos(pi/128) from the chords next to the top of the outline (the upper arc
      // has radius 4 about (0, -3)); inside, that is halved.
      {"centre: half the distance", {2, 1, kAlongX}, {}, 0, 0, std::cos(kPi / 128) / 2, 1e-9},
      {"scaled by 2", {2, 1, kAlongX}, {Scaling(2)}, 10, 0, 6, kTol},
      {"tall: outside across", {1, 2, kAlongX}, {}, 3, 0, 2, kTol},
      {"invalid oval", {2, 1, {0, 0}}, {}, 5, 0, -1, 0},
      {"NaN point", {2, 1, kAlongX}, {}, kNaN, 0, -1, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    EXPECT_NEAR(oval.GetDistanceToPoint(c.t.get(), c.x, c.y), c.distance, c.tol);
  }
}

// Keeps separate expectations for the two queries: they agree when the oval's axis is parallel to
// x or y, but at other angles the fast box is larger.
TEST(Oval, BoundingBoxes) {
  struct Case {
    const char* id;
    AxisShape oval;
    OptionalT t;
    bool result;
    double exact[4];
    double fast[4];
  };
  const double h = 3 / std::numbers::sqrt2;  // (a + b) / sqrt 2 for a = 2, b = 1 at 45 degrees
  Case cases[] = {
      {"wide", {2, 1, kAlongX}, {}, true, {-2, -1, 2, 1}, {-2, -1, 2, 1}},
      {"turned by pi/2 about (10, 20)", {2, 1, {10, 20, 10, 21}}, {}, true, {9, 18, 11, 22},
       {9, 18, 11, 22}},
      {"tall", {1, 2, kAlongX}, {}, true, {-1, -2, 1, 2}, {-1, -2, 1, 2}},
      {"scaled", {2, 1, kAlongX}, {Scaling(2)}, true, {-4, -2, 4, 2}, {-4, -2, 4, 2}},
      {"translated", {2, 1, kAlongX}, {Translation(1, -1)}, true, {-1, -2, 3, 0}, {-1, -2, 3, 0}},
      {"invalid oval", {0, 1, kAlongX}, {}, false, {}, {}},
      {"wrong count", {2, 1, {0, 0, 1, 0, 1}}, {}, false, {}, {}},
      {"turned by 45 degrees: the fast box is the turned rectangle's", {2, 1, {0, 0, 1, 1}}, {},
       true, {kNaN}, {-h, -h, h, h}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    double exact[4] = {-99, -99, -99, -99};
    double fast[4] = {-99, -99, -99, -99};
    ASSERT_EQ(oval.GetBoundingBox(exact[0], exact[1], exact[2], exact[3], 0, c.t.get()),
              c.result);
    ASSERT_EQ(oval.GetBoundingBoxApproximation(fast[0], fast[1], fast[2], fast[3], c.t.get()),
              c.result);
    if (!c.result) continue;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(fast[i], c.fast[i], kTol) << "fast " << i;
      // A NaN in the first value marks a row without exact numbers. At 45 degrees the true outline
      // reaches 1.25 / sqrt 2 + 0.75, about 1.63, while the turned rectangle reaches 3 / sqrt 2,
      // about 2.12, so a margin of 0.1 is ample.
      if (std::isnan(c.exact[0])) {
        // Not given: the exact box lies strictly inside the fast one.
        EXPECT_LT(std::fabs(exact[i]), std::fabs(fast[i]) - 0.1) << "exact " << i;
      } else {
        EXPECT_NEAR(exact[i], c.exact[i], kTol) << "exact " << i;
      }
    }
  }
}

// The candidates are the four axis ends, tested after placement and transformation, plus the box
// centre when bit 0x4 is set. The count must ignore the capacity, so a caller can size a buffer
// with it.
TEST(Oval, VerticesInsideRect) {
  struct Case {
    const char* id;
    AxisShape oval;
    OptionalT t;
    double xmin, ymin, xmax, ymax;
    unsigned long flags;
    int capacity;
    bool result;
    Values points;  // what is appended
    int count;      // what the counting form answers
  };
  const Values ends = {2, 0, 0, 1, -2, 0, 0, -1};
  // A capacity of 8 holds the four ends but not the two values of the centre: the call returns
  // false, keeps the ends already stored, and the count still says 5.
  Case cases[] = {
      {"the four axis ends in order", {2, 1, kAlongX}, {}, -5, -5, 5, 5, 0x1, 20, true, ends, 4},
      {"flags 0 give the same", {2, 1, kAlongX}, {}, -5, -5, 5, 5, 0x0, 20, true, ends, 4},
      {"bit 0x1 is not needed", {2, 1, kAlongX}, {}, -5, -5, 5, 5, 0x8, 20, true, ends, 4},
      {"0x4 adds the box centre", {2, 1, {3, 4, 4, 4}}, {}, -5, -5, 9, 9, 0x5, 20, true,
       {5, 4, 3, 5, 1, 4, 3, 3, 3, 4}, 5},
      {"bounds are inclusive", {2, 1, kAlongX}, {}, 0, 0, 2, 1, 0x1, 20, true, {2, 0, 0, 1}, 2},
      {"turned", {2, 1, kAlongY}, {}, -0.5, 0, 0.5, 5, 0x1, 20, true, {0, 2}, 1},
      {"transformed", {2, 1, kAlongX}, {Translation(10, 0)}, 11, -1, 13, 1, 0x1, 20, true,
       {12, 0}, 1},
      {"capacity 2: the first end only", {2, 1, kAlongX}, {}, -5, -5, 5, 5, 0x1, 2, false,
       {2, 0}, 4},
      {"no room for the centre", {2, 1, kAlongX}, {}, -5, -5, 5, 5, 0x5, 8, false, ends, 5},
      {"invalid oval", {2, 0, kAlongX}, {}, -5, -5, 5, 5, 0x5, 20, false, {}, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseOval oval;
    Build(oval, c.oval);
    std::vector<double> storage(c.capacity, -99.0);
    double* buffer = storage.data();
    int fill = 0;
    EXPECT_EQ(oval.GetVerticesInsideRect(c.t.get(), fill, c.capacity, buffer, c.xmin, c.ymin,
                                         c.xmax, c.ymax, c.flags),
              c.result);
    // fill counts doubles, not points, and has to be right even when the call returned false.
    ASSERT_EQ(fill, static_cast<int>(c.points.size()));
    for (int i = 0; i < fill; ++i) EXPECT_NEAR(buffer[i], c.points[i], kTol) << "value " << i;
    // A full buffer has no element at index fill, so there is nothing to inspect.
    if (fill < c.capacity) {
      EXPECT_EQ(buffer[fill], -99.0);  // nothing beyond the fill
    }
    EXPECT_EQ(oval.GetNumVerticesInsideRect(c.t.get(), c.xmin, c.ymin, c.xmax, c.ymax, c.flags),
              c.count);
  }
}

// The capacity of 16 would have room for the ends, so the null pointer alone has to cause the
// refusal, and fill must stay at 0.
TEST(Oval, VerticesInsideRectRefusesANullBuffer) {
  SVORN2DBaseOval oval;
  Build(oval, {2, 1, kAlongX});
  double* buffer = nullptr;
  int fill = 0;
  EXPECT_FALSE(oval.GetVerticesInsideRect(nullptr, fill, 16, buffer, -5, -5, 5, 5, 0x1));
  EXPECT_EQ(fill, 0);
}
