/*
 * Tests the obround, a stadium shape given by two half axes a and b, a centre, and a second point
 * that only sets the direction of its axis. The table tests turn each row into a fresh obround
 * with Build, query it under an optional transformation and compare with values worked out by
 * hand. Measuring queries need positive half axes and exactly two points; otherwise they answer
 * false, -1 or a count of 0. The polygon form also insists on two points but accepts half axes of
 * 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "obround.h"
#include "axis_shape_fixtures.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using Transformation = SVORN2DBaseTransformation;
using Values = std::vector<double>;

constexpr double kPi = std::numbers::pi;
// Expected values pass through sines, cosines and square roots, so comparisons allow rounding of
// this size unless a test asks for equality.
constexpr double kTol = 1e-12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Centre at the origin, axis along +x.
const Values kAlongX = {0, 0, 1, 0};
// Centre at the origin, second point straight above: the axis runs along +y.
const Values kAlongY = {0, 0, 0, 3};

}  // namespace

TEST(Obround, NewObroundAndCopies) {
  SVORN2DBaseObround source;
  EXPECT_EQ(source.GetBaseEntityType(), BaseEntityObround);
  EXPECT_EQ(source.GetBaseEntity2DFlag(), VORN_FLAG_OBROUND);
  EXPECT_EQ(source.halfMajorAxis, 0.0);
  EXPECT_EQ(source.halfMinorAxis, 0.0);
  EXPECT_TRUE(source.filled);

  Build(source, {3, 1, {5, 6, 7, 8}});
  source.SetFilled(false);
  source.SetLayer(4);
  source.SetRGBColor(9, 8, 7);

  // The copy is made in two steps. The static step brings the half axes, fill flag, layer and
  // colour but leaves the obround without points; the dynamic step then adds the coordinates.
  SVORN2DBaseObround copy;
  copy.CopyStaticData(source);
  EXPECT_EQ(copy.halfMajorAxis, 3.0);
  EXPECT_EQ(copy.halfMinorAxis, 1.0);
  EXPECT_FALSE(copy.filled);
  EXPECT_EQ(copy.layer, 4);
  EXPECT_EQ(copy.red, 9);
  EXPECT_EQ(copy.numXYCoords, 0);  // coordinates are dynamic data

  copy.CopyDynamicData(source);
  ASSERT_EQ(copy.numXYCoords, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.GetXYCoord(i), source.GetXYCoord(i));
}

// Inside means inside the middle rectangle or one of the two end circles. For a = 3, b = 1 the
// circles have radius 1 and sit at (2, 0) and (-2, 0); for a = 1, b = 3 they sit at (0, 2) and (0,
// -2).
TEST(Obround, IsPointInside) {
  struct Case {
    const char* id;
    AxisShape obround;
    OptionalT t;
    double x, y;
    bool inside;
  };
  // The cut-off corner shows why the box is not enough: (2.9, 0.9) lies within the 3 x 1 half
  // axes, but it is sqrt(0.81 + 0.81) = 1.27 from the circle centre (2, 0), more than the radius
  // 1. The rows from the NaN point on check that unusable input answers false.
  Case cases[] = {
      {"in the right end circle", {3, 1, kAlongX}, {}, 2.5, 0, true},
      {"in the rectangle", {3, 1, kAlongX}, {}, 0, 0.9, true},
      {"above the rectangle", {3, 1, kAlongX}, {}, 0, 1.1, false},
      {"beyond the end", {3, 1, kAlongX}, {}, 3.1, 0, false},
      {"corner cut off by the end circle", {3, 1, kAlongX}, {}, 2.9, 0.9, false},
      {"tall: in the upper end circle", {1, 3, kAlongX}, {}, 0, 2.5, true},
      {"tall: in the rectangle", {1, 3, kAlongX}, {}, 0.9, 0, true},
      {"tall: beside it", {1, 3, kAlongX}, {}, 1.1, 0, false},
      {"circle: inside", {2, 2, kAlongX}, {}, 1.9, 0, true},
      {"circle: outside", {2, 2, kAlongX}, {}, 2.1, 0, false},
      {"turned: along y", {3, 1, kAlongY}, {}, 0, 2.5, true},
      {"turned: not along x", {3, 1, kAlongY}, {}, 2.5, 0, false},
      {"translated", {3, 1, kAlongX}, {Translation(10, 0)}, 12.5, 0, true},
      // Scaled by 2 the end circle about (4, 0) has radius 2.
      {"scaled: radius doubled", {3, 1, kAlongX}, {Scaling(2)}, 5, 0, true},
      {"scaled: rectangle doubled", {3, 1, kAlongX}, {Scaling(2)}, 0, 1.9, true},
      {"NaN point", {3, 1, kAlongX}, {}, kNaN, 0, false},
      {"a of 0", {0, 1, kAlongX}, {}, 0, 0, false},
      {"negative b", {3, -1, kAlongX}, {}, 0, 0, false},
      {"NaN half axis", {kNaN, 1, kAlongX}, {}, 0, 0, false},
      {"three points", {3, 1, {0, 0, 1, 0, 2, 0}}, {}, 0, 0, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseObround obround;
    Build(obround, c.obround);
    EXPECT_EQ(obround.IsPointInside(c.t.get(), c.x, c.y), c.inside);
  }
}

// Both box queries must succeed or fail together. In the turned and moved row the axis runs up
// from the centre (1, 2), giving (0, -1)-(2, 5), and the translation by (1, 1) then makes it (1,
// 0)-(3, 6).
TEST(Obround, BoundingBoxes) {
  struct Case {
    const char* id;
    AxisShape obround;
    OptionalT t;
    bool result;
    double box[4];
  };
  // The end centres lie a - b = 2 from the middle, which at 45 degrees is sqrt 2 along x and along
  // y. The radius is added unturned, because a circle reaches equally far in every direction.
  const double h = std::numbers::sqrt2 + 1;  // end centres at +-(sqrt 2, sqrt 2), radius 1
  Case cases[] = {
      {"wide", {3, 1, kAlongX}, {}, true, {-3, -1, 3, 1}},
      {"tall", {1, 3, kAlongX}, {}, true, {-1, -3, 1, 3}},
      {"circle about its centre", {2, 2, {5, 5, 6, 5}}, {}, true, {3, 3, 7, 7}},
      {"scaled by 2: margins doubled", {3, 1, kAlongX}, {Scaling(2)}, true, {-6, -2, 6, 2}},
      {"scaled circle", {2, 2, {5, 5, 6, 5}}, {Scaling(2)}, true, {6, 6, 14, 14}},
      {"turned by 45 degrees", {3, 1, {0, 0, 1, 1}}, {}, true, {-h, -h, h, h}},
      {"turned by pi/2 and moved", {3, 1, {1, 2, 1, 5}}, {Translation(1, 1)}, true,
       {1, 0, 3, 6}},
      {"a of 0", {0, 1, kAlongX}, {}, false, {}},
      {"NaN half axis", {3, kNaN, kAlongX}, {}, false, {}},
      {"one point", {3, 1, {0, 0}}, {}, false, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseObround obround;
    Build(obround, c.obround);
    // The filler lies outside all expected boxes, so a query that returns true without writing its
    // outputs fails the comparison below.
    double exact[4] = {-99, -99, -99, -99};
    double fast[4] = {-99, -99, -99, -99};
    ASSERT_EQ(obround.GetBoundingBox(exact[0], exact[1], exact[2], exact[3], 0, c.t.get()),
              c.result);
    ASSERT_EQ(obround.GetBoundingBoxApproximation(fast[0], fast[1], fast[2], fast[3], c.t.get()),
              c.result);
    if (!c.result) continue;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(exact[i], c.box[i], kTol) << "value " << i;
      // Compared for equality, not within kTol: for an obround the approximation has to give the
      // very same numbers as the exact box.
      EXPECT_EQ(fast[i], exact[i]) << "value " << i;
    }
  }
}

// Outside, the answer is the plain distance to the outline; inside, it is half of that; on the
// outline it is 0. An obround or point that cannot be measured gives -1, which cannot be mistaken
// for a distance.
TEST(Obround, GetDistanceToPoint) {
  struct Case {
    const char* id;
    AxisShape obround;
    OptionalT t;
    double x, y;
    double distance;
  };
  // Worked for a = 3, b = 1: the centre is 1 from either side, so it answers 0.5, and (2.5, 0) is
  // 0.5 from the arc end at (3, 0), so it answers 0.25. A scaling applies to the shape before
  // measuring: doubled, the upper side is at y = 2, and (0, 4) is 2 away.
  Case cases[] = {
      {"above the upper side", {3, 1, kAlongX}, {}, 0, 2, 1},
      {"below the lower side", {3, 1, kAlongX}, {}, 0, -2, 1},
      {"beyond the right end", {3, 1, kAlongX}, {}, 5, 0, 2},
      {"on the outline: 0, not halved", {3, 1, kAlongX}, {}, 3, 0, 0},
      {"centre: half the distance to a side", {3, 1, kAlongX}, {}, 0, 0, 0.5},
      {"inside the end circle: half the distance to its arc", {3, 1, kAlongX}, {}, 2.5, 0, 0.25},
      {"tall: beside the side u = 1", {1, 3, kAlongX}, {}, 2, 0, 1},
      {"tall: above the upper end", {1, 3, kAlongX}, {}, 0, 5, 2},
      {"circle: outside", {2, 2, kAlongX}, {}, 5, 0, 3},
      {"circle: centre, the circle's halving", {2, 2, kAlongX}, {}, 0, 0, 1},
      {"turned: beside a long side", {3, 1, kAlongY}, {}, 2, 0, 1},
      {"scaled by 2", {3, 1, kAlongX}, {Scaling(2)}, 0, 4, 2},
      {"scaled circle", {2, 2, kAlongX}, {Scaling(2)}, 6, 0, 2},
      // The end arcs keep their sides under a mirroring transformation.
      {"mirrored: beyond the right end", {3, 1, kAlongX}, {MirrorY()}, 5, 0, 2},
      {"mirrored: above a side", {3, 1, kAlongX}, {MirrorY()}, 1, 3, 2},
      {"translated", {3, 1, kAlongX}, {Translation(0, 10)}, 0, 12, 1},
      {"a of 0", {0, 1, kAlongX}, {}, 0, 2, -1},
      {"NaN half axis", {kNaN, 1, kAlongX}, {}, 0, 2, -1},
      {"NaN point", {3, 1, kAlongX}, {}, kNaN, 2, -1},
      {"five values", {3, 1, {0, 0, 1, 0, 1}}, {}, 0, 2, -1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseObround obround;
    Build(obround, c.obround);
    EXPECT_NEAR(obround.GetDistanceToPoint(c.t.get(), c.x, c.y), c.distance, kTol);
  }
}

// n counts doubles, so 14 asks for 7 points: three on each end arc and a repeat of the first to
// close the ring. An odd n, an n of 12 or less as tried here, a null array or a wrong number of
// stored values is refused.
TEST(Obround, PolygonApproximation) {
  struct Case {
    const char* id;
    AxisShape obround;
    OptionalT t;
    int n;
    bool nullArray;
    bool result;
    std::vector<Point> points;  // expected, when given
  };
  const double s3 = std::sqrt(3.0);
  // In the turned row the first point (2, -1) becomes (1, 2) after the quarter turn, (11, 22)
  // about the centre (10, 20), and (12, 23) after the translation.
  Case cases[] = {
      // Three points on each end arc, then the copy of the first.
      {"wide, n = 14", {3, 1, kAlongX}, {}, 14, false, true,
       {{2, -1}, {3, 0}, {2, 1}, {-2, 1}, {-3, 0}, {-2, -1}, {2, -1}}},
      {"tall, n = 14", {1, 3, kAlongX}, {}, 14, false, true,
       {{1, 2}, {0, 3}, {-1, 2}, {-1, -2}, {0, -3}, {1, -2}, {1, 2}}},
      {"circle, n = 14: a hexagon", {2, 2, kAlongX}, {}, 14, false, true,
       {{2, 0}, {1, s3}, {-1, s3}, {-2, 0}, {-1, -s3}, {1, -s3}, {2, 0}}},
      {"turned, moved and translated", {3, 1, {10, 20, 10, 21}}, {Translation(1, 1)}, 14, false,
       true, {{12, 23}, {11, 24}, {10, 23}, {10, 19}, {11, 18}, {12, 19}, {12, 23}}},
      {"scaled", {3, 1, kAlongX}, {Scaling(2)}, 14, false, true,
       {{4, -2}, {6, 0}, {4, 2}, {-4, 2}, {-6, 0}, {-4, -2}, {4, -2}}},
      // The half axes are not looked at: an obround of size 0 collapses onto its centre.
      {"half axes 0", {0, 0, {4, 5, 6, 5}}, {}, 14, false, true,
       {{4, 5}, {4, 5}, {4, 5}, {4, 5}, {4, 5}, {4, 5}, {4, 5}}},
      {"n = 12 is too few", {3, 1, kAlongX}, {}, 12, false, false, {}},
      {"odd n", {3, 1, kAlongX}, {}, 15, false, false, {}},
      {"negative n", {3, 1, kAlongX}, {}, -14, false, false, {}},
      {"null array", {3, 1, kAlongX}, {}, 66, true, false, {}},
      {"six values", {3, 1, {0, 0, 1, 0, 2, 0}}, {}, 66, false, false, {}},
      {"no values", {3, 1, {}}, {}, 66, false, false, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseObround obround;
    Build(obround, c.obround);
    // A negative n must not reach the vector's size, so those rows get one element; the array
    // pointer is then valid and n alone causes the refusal.
    std::vector<double> values(c.n > 0 ? c.n : 1, -99.0);
    double* out = c.nullArray ? nullptr : values.data();
    EXPECT_EQ(obround.GetPolygonApproximation(c.n, out, c.t.get()), c.result);
    // This call writes into the same array as the one before, so the points compared below are
    // those present after the polyline form has run.
    EXPECT_EQ(obround.GetPolylineApproximation(c.n, out, c.t.get()), c.result);
    if (!c.result) continue;
    // Checks the row itself: the loop below reads two values per expected point, and a mismatch
    // with n would run past the array.
    ASSERT_EQ(static_cast<int>(c.points.size()) * 2, c.n);
    for (size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(values[2 * i], c.points[i].x, kTol) << "point " << i;
      EXPECT_NEAR(values[2 * i + 1], c.points[i].y, kTol) << "point " << i;
    }
  }
}

TEST(Obround, ApproximationOf66Values) {
  // a > b: 16 points from (a - b, -b) round the +u end to (a - b, b), 16 from (b - a, b) round
  // the -u end to (b - a, -b), then the copy: counter-clockwise all the way.
  SVORN2DBaseObround obround;
  Build(obround, {3, 1, kAlongX});
  const std::vector<Point> points = Approximation(obround, 66);
  ASSERT_EQ(points.size(), 33u);
  struct Run {
    int first, last;
    double centreX;
    double startAngle;
  };
  // 66 values are 33 points: 16 on each arc and the closing copy. The right arc starts at -pi/2
  // about (2, 0), the left one at pi/2 about (-2, 0).
  const Run runs[] = {{0, 15, 2, -kPi / 2}, {16, 31, -2, kPi / 2}};
  for (Run const& run : runs) {
    for (int i = run.first; i <= run.last; ++i) {
      SCOPED_TRACE(i);
      // Sixteen points that include both ends of a half circle leave 15 gaps, hence pi / 15 and
      // not pi / 16.
      const double angle = run.startAngle + (i - run.first) * kPi / 15;
      EXPECT_NEAR(points[i].x, run.centreX + std::cos(angle), kTol);
      EXPECT_NEAR(points[i].y, std::sin(angle), kTol);
    }
  }
  // The points where arcs and straight sides meet are checked for equality, so a side does not
  // tilt by a rounding error: the lower one, from point 31 to point 32, has y = -1 at both ends.
  EXPECT_EQ(points[0].x, 2);
  EXPECT_EQ(points[0].y, -1);
  EXPECT_EQ(points[15].x, 2);
  EXPECT_EQ(points[15].y, 1);
  EXPECT_EQ(points[16].x, -2);
  EXPECT_EQ(points[31].y, -1);
  EXPECT_EQ(points[32].x, points[0].x);
  EXPECT_EQ(points[32].y, points[0].y);
}

// Equal half axes take 32 even steps from angle 0. Drawn as two arcs of 16, the circle would
// repeat a point at both joins, because the two end centres coincide.
TEST(Obround, CircleApproximationOf66ValuesIsA32Gon) {
  SVORN2DBaseObround obround;
  Build(obround, {2, 2, {1, 1, 2, 1}});
  const std::vector<Point> points = Approximation(obround, 66);
  ASSERT_EQ(points.size(), 33u);
  for (int i = 0; i < 32; ++i) {
    SCOPED_TRACE(i);
    const double angle = i * 2 * kPi / 32;
    EXPECT_NEAR(points[i].x, 1 + 2 * std::cos(angle), kTol);
    EXPECT_NEAR(points[i].y, 1 + 2 * std::sin(angle), kTol);
  }
  EXPECT_EQ(points[32].x, points[0].x);
  EXPECT_EQ(points[32].y, points[0].y);
}

// Runs the collecting and the counting form on the same rectangle. The collecting form stops at
// the capacity and returns false, while the counting form has no capacity: with room for 2 values
// it stores one point, yet the count is 4.
TEST(Obround, VerticesInsideRect) {
  struct Case {
    const char* id;
    AxisShape obround;
    OptionalT t;
    double xmin, ymin, xmax, ymax;
    unsigned long flags;
    int capacity;
    bool result;
    Values points;  // what is appended
    int count;      // what the counting form answers
  };
  // The order is +u, +v, -u, -v, that is, counter-clockwise from the end of the axis. Rows that
  // filter by the rectangle keep this order.
  const Values ends = {3, 0, 0, 1, -3, 0, 0, -1};
  Case cases[] = {
      {"the four axis ends in order", {3, 1, kAlongX}, {}, -5, -5, 5, 5, 0x1, 20, true, ends, 4},
      {"0x4 adds the box centre", {3, 1, {1, 1, 2, 1}}, {}, 0, 0.5, 1, 2, 0x4, 20, true,
       {1, 2, 1, 1}, 2},
      {"turned and transformed", {3, 1, kAlongY}, {Translation(0, 10)}, -0.5, 12, 0.5, 14, 0x1,
       20, true, {0, 13}, 1},
      {"capacity 2: the first end only", {3, 1, kAlongX}, {}, -5, -5, 5, 5, 0x1, 2, false,
       {3, 0}, 4},
      {"invalid obround", {3, 0, kAlongX}, {}, -5, -5, 5, 5, 0x5, 20, false, {}, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseObround obround;
    Build(obround, c.obround);
    // The capacity counts doubles, two per point. The filler reveals a write behind the last
    // stored value.
    std::vector<double> storage(c.capacity, -99.0);
    double* buffer = storage.data();
    int fill = 0;
    EXPECT_EQ(obround.GetVerticesInsideRect(c.t.get(), fill, c.capacity, buffer, c.xmin, c.ymin,
                                            c.xmax, c.ymax, c.flags),
              c.result);
    ASSERT_EQ(fill, static_cast<int>(c.points.size()));
    for (int i = 0; i < fill; ++i) EXPECT_NEAR(buffer[i], c.points[i], kTol) << "value " << i;
    // With a full buffer there is no element behind the fill to look at, so the check is skipped.
    if (fill < c.capacity) {
      EXPECT_EQ(buffer[fill], -99.0);  // nothing beyond the fill
    }
    EXPECT_EQ(
        obround.GetNumVerticesInsideRect(c.t.get(), c.xmin, c.ymin, c.xmax, c.ymax, c.flags),
        c.count);
  }
}
