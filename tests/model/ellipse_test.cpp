/*
 * Tests the geometry of the ellipse and the elliptic arc: boxes, points by parameter, polylines,
 * distances, vertices inside a rectangle, and copying. A shape is a stored centre and a second
 * point that gives the direction of the first axis, with the half axes set separately; an arc adds
 * a start and an end parameter. Make builds either class from a table row, and a transformation
 * reaches the queries as a pointer, null for none. Unusable input has to make a query return
 * false, or -1 for a distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ellipse.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using Transform = SVORN2DBaseTransformation;

constexpr double kPi = std::numbers::pi;
// An absolute tolerance for results that pass through sine, cosine or a square root. Where a value
// must be an exact copy, the tests use EXPECT_EQ instead.
constexpr double kTol = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Centre, axis point and the two half axes.
struct Shape {
  // The axis point sets a direction, not a length: about the origin, (10, 0) and (1, 0) describe
  // the same ellipse, because the lengths come from a and b.
  double cx, cy, px, py, a, b;
};

// The parameters of an elliptic arc; none for a full ellipse.
struct Sweep {
  // Radians in the sense of (a cos t, b sin t), not polar angles: for a = 5 and b = 2, the point
  // at pi/4 lies on a line of slope 2/5, not 1.
  double start, end;
};

struct Rect {
  double xmin, ymin, xmax, ymax;
};

// Builds an elliptic arc when a sweep is given, otherwise a full ellipse, and returns both through
// the ellipse pointer so that one loop can test them. Setter results are not checked, because rows
// with zero, negative or NaN axes have to be built before a query can refuse them.
std::unique_ptr<SVORN2DBaseEllipse> Make(Shape const& s, std::optional<Sweep> sweep) {
  std::unique_ptr<SVORN2DBaseEllipse> e;
  if (sweep) {
    auto arc = std::make_unique<SVORN2DBaseEllipticArc>();
    arc->SetStartParameter(sweep->start);
    arc->SetEndParameter(sweep->end);
    e = std::move(arc);
  } else {
    e = std::make_unique<SVORN2DBaseEllipse>();
  }
  double v[4] = {s.cx, s.cy, s.px, s.py};
  e->SetXYCoords(4, v);
  e->SetHalfMajorAxis(s.a);
  e->SetHalfMinorAxis(s.b);
  return e;
}



// The result points into the caller's optional, which therefore has to outlive the query. The rows
// are const, so each loop copies the row's transformation into a local first.
Transform* Ptr(std::optional<Transform>& t) { return t ? &*t : nullptr; }

// a = 5, b = 2 about the origin, first axis along +x: the point of parameter t is
// (5 cos t, 2 sin t).
constexpr Shape kAlongX{0, 0, 10, 0, 5, 2};

}  // namespace

TEST(Ellipse, TypeCodesAndClassBits) {
  SVORN2DBaseEllipse ellipse;
  SVORN2DBaseEllipticArc arc;
  EXPECT_EQ(ellipse.GetBaseEntityType(), BaseEntityEllipse);
  EXPECT_EQ(ellipse.GetBaseEntity2DFlag(), VORN_FLAG_ELLIPSE);
  EXPECT_EQ(arc.GetBaseEntityType(), BaseEntityEllipticArc);
  EXPECT_EQ(arc.GetBaseEntity2DFlag(), VORN_FLAG_ELLIPTIC_ARC);
  EXPECT_TRUE(ellipse.filled);
  // A full ellipse reports the fixed range from 0 to 2 pi. A new arc has both parameters at 0, so
  // it covers a single point until they are set.
  EXPECT_EQ(ellipse.GetStartParameter(), 0.0);
  EXPECT_EQ(ellipse.GetEndParameter(), 2 * kPi);
  EXPECT_EQ(arc.GetStartParameter(), 0.0);
  EXPECT_EQ(arc.GetEndParameter(), 0.0);
}

// Both boxes of both classes are the box of the mapped a x b rectangle.
TEST(Ellipse, BoundingBoxes) {
  // Half the side of the box around the 10 x 4 rectangle turned by 45 degrees: (5 + 2) / sqrt(2),
  // about 4.95. The tight box of the turned ellipse would only reach about 3.81, so this row tells
  // the two apart.
  const double d = 7 / std::sqrt(2.0);
  struct Case {
    std::string id;
    Shape shape;
    std::optional<Transform> t;
    std::vector<double> expected;  // empty: the boxes fail
  };
  // MirrorY changes the sign of y: the box {-4, -1, 6, 3} of the shape about (1, 1) becomes {-4,
  // -3, 6, 1}, with lower and upper edge trading places.
  const Case cases[] = {
      {"axis along +x", kAlongX, std::nullopt, {-5, -2, 5, 2}},
      {"axis along +y", {0, 0, 0, 10, 5, 2}, std::nullopt, {-2, -5, 2, 5}},
      {"axis at 45 degrees: the rotated 10 x 4 rectangle", {0, 0, 1, 1, 5, 2}, std::nullopt,
       {-d, -d, d, d}},
      {"translated", {1, 1, 2, 1, 5, 2}, Translation(10, 0), {6, -1, 16, 3}},
      {"mirrored", {1, 1, 2, 1, 5, 2}, MirrorY(), {-4, -3, 6, 1}},
      {"b smaller than a is not required", {0, 0, 1, 0, 2, 5}, std::nullopt, {-2, -5, 2, 5}},
      {"a = 0", {0, 0, 1, 0, 0, 2}, std::nullopt, {}},
      {"negative b", {0, 0, 1, 0, 5, -2}, std::nullopt, {}},
      {"NaN a", {0, 0, 1, 0, kNaN, 2}, std::nullopt, {}},
  };
  for (auto const& c : cases) {
    for (bool arc : {false, true}) {
      SCOPED_TRACE(c.id + (arc ? " (elliptic arc)" : " (ellipse)"));
      // The quarter arc is held to the same numbers as the full ellipse, because the sweep does
      // not narrow the box.
      auto e = Make(c.shape, arc ? std::optional<Sweep>(Sweep{0, kPi / 2}) : std::nullopt);
      std::optional<Transform> t = c.t;
      double b[4], q[4];
      const bool boxOk = e->GetBoundingBox(b[0], b[1], b[2], b[3], 0, Ptr(t));
      const bool quickOk = e->GetBoundingBoxApproximation(q[0], q[1], q[2], q[3], Ptr(t));
      ASSERT_EQ(boxOk, !c.expected.empty());
      ASSERT_EQ(quickOk, !c.expected.empty());
      for (size_t k = 0; k < c.expected.size(); ++k) {
        EXPECT_NEAR(b[k], c.expected[k], kTol) << k;
        // Compared exactly: the approximation has to give the same box, not one that is merely
        // close.
        EXPECT_EQ(q[k], b[k]) << k;
      }
    }
  }
}

TEST(Ellipse, PointAtAParameter) {
  struct Case {
    std::string id;
    Shape shape;
    double t;
    std::optional<Transform> transform;
    std::optional<std::pair<double, double>> expected;  // none: GetPoint fails
  };
  // The second axis is the first turned a quarter to the left. With centre (1, 1) and the first
  // axis along +y it points along -x, so parameter pi/2 gives (1 - 2, 1) = (-1, 1). A huge but
  // finite parameter still has a sine and a cosine; an infinite or NaN one has neither and fails.
  const Case cases[] = {
      {"parameter 0 on the first axis", kAlongX, 0, std::nullopt, std::pair{5.0, 0.0}},
      {"parameter pi/2 on the second axis", kAlongX, kPi / 2, std::nullopt, std::pair{0.0, 2.0}},
      {"axis along +y", {1, 1, 1, 3, 5, 2}, kPi / 2, std::nullopt, std::pair{-1.0, 1.0}},
      {"through the transformation", kAlongX, 0, Translation(0, 7), std::pair{5.0, 7.0}},
      {"huge parameter still has a point", kAlongX, 1e300, std::nullopt,
       std::pair{5 * std::cos(1e300), 2 * std::sin(1e300)}},
      {"infinite parameter", kAlongX, kInf, std::nullopt, std::nullopt},
      {"negative infinite parameter", kAlongX, -kInf, std::nullopt, std::nullopt},
      {"NaN parameter", kAlongX, kNaN, std::nullopt, std::nullopt},
      {"a = 0", {0, 0, 1, 0, 0, 2}, 0, std::nullopt, std::nullopt},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = Make(c.shape, std::nullopt);
    std::optional<Transform> t = c.transform;
    double x = 0, y = 0;
    const bool ok = e->GetPoint(x, y, c.t, Ptr(t));
    ASSERT_EQ(ok, c.expected.has_value());
    // Rows that fail hold no expected point to compare with.
    if (!ok) continue;
    EXPECT_NEAR(x, c.expected->first, kTol);
    EXPECT_NEAR(y, c.expected->second, kTol);
  }
}

TEST(Ellipse, PolylineApproximation) {
  struct Case {
    std::string id;
    Shape shape;
    std::optional<Sweep> sweep;
    int n;
    std::optional<Transform> t;
    std::vector<double> parameters;  // of the expected points; empty: the call fails
  };
  // n counts values, so n = 8 asks for four points. They are evenly spaced in the parameter with
  // both ends included: 2 pi over three steps for n = 8, and pi/2 over two steps of pi/4 for n =
  // 6. An end below the start is followed backwards and not taken round through 2 pi, unlike in
  // the distance query.
  const Case cases[] = {
      {"full ellipse, n = 8", kAlongX, std::nullopt, 8, std::nullopt,
       {0, 2 * kPi / 3, 4 * kPi / 3, 0}},
      {"arc pi/2 to pi, n = 6", kAlongX, Sweep{kPi / 2, kPi}, 6, std::nullopt,
       {kPi / 2, 3 * kPi / 4, kPi}},
      {"arc pi to pi/2 runs backwards", kAlongX, Sweep{kPi, kPi / 2}, 6, std::nullopt,
       {kPi, 3 * kPi / 4, kPi / 2}},
      {"unset parameters: every point at parameter 0", kAlongX, Sweep{0, 0}, 6, std::nullopt,
       {0, 0, 0}},
      {"through the transformation", kAlongX, Sweep{0, kPi}, 4, Translation(1, 1), {0, kPi}},
      {"the half axes are not tested", {0, 0, 1, 0, 0, 2}, std::nullopt, 6, std::nullopt,
       {0, kPi, 0}},
      {"n = 3", kAlongX, std::nullopt, 3, std::nullopt, {}},
      {"odd n", kAlongX, std::nullopt, 7, std::nullopt, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = Make(c.shape, c.sweep);
    std::optional<Transform> t = c.t;
    std::vector<double> out(c.n);
    const bool ok = e->GetPolylineApproximation(c.n, out.data(), Ptr(t));
    ASSERT_EQ(ok, !c.parameters.empty());
    if (!ok) continue;
    // The expected points assume a centre at the origin, a first axis along +x and a
    // transformation that only shifts. A row with anything else would need another formula.
    const double tx = t ? t->tx : 0.0;
    const double ty = t ? t->ty : 0.0;
    for (size_t i = 0; i < c.parameters.size(); ++i) {
      EXPECT_NEAR(out[2 * i], c.shape.a * std::cos(c.parameters[i]) + tx, kTol) << i;
      EXPECT_NEAR(out[2 * i + 1], c.shape.b * std::sin(c.parameters[i]) + ty, kTol) << i;
    }
  }
  // The full ellipse closes on an exact copy of its first point.
  auto e = Make(kAlongX, std::nullopt);
  double ring[8];
  ASSERT_TRUE(e->GetPolylineApproximation(8, ring, nullptr));
  // Exact equality, because sin(2 pi) in doubles is a tiny number and not 0: a last point worked
  // out from its parameter would leave a gap in the ring.
  EXPECT_EQ(ring[6], ring[0]);
  EXPECT_EQ(ring[7], ring[1]);
  EXPECT_FALSE(e->GetPolylineApproximation(8, nullptr, nullptr));
}

TEST(Ellipse, DistanceToPoint) {
  struct Case {
    std::string id;
    Shape shape;
    std::optional<Sweep> sweep;
    std::optional<Transform> t;
    double x, y;
    double expected;
  };
  // Mirroring leaves the full ellipse as it is but moves the arc 0 to pi from above the x axis to
  // below it, so the arc rows show whether the sweep follows the transformation.
  const Shape wide{0, 0, 1, 0, 2, 1};
  // The distance is measured along the ray from the centre. (4, 4) is 5.657 away and the ellipse
  // is met at 10 / sqrt(14.5) = 2.626, which leaves 3.031. Outside the sweep the nearer end
  // counts: from (-1, -3) to (0, 2) is hypot(1, 5). A start above the end sweeps through 0, so 3
  // pi/2 to pi/2 contains (7, 0), and a difference of 2 pi is a full turn, not an empty one.
  const Case cases[] = {
      {"full ellipse: 7 on the major axis", kAlongX, std::nullopt, std::nullopt, 7, 0, 2},
      {"full ellipse: on the minor axis", kAlongX, std::nullopt, std::nullopt, 0, -5, 3},
      {"full ellipse: radial gap, not the perpendicular distance", kAlongX, std::nullopt,
       std::nullopt, 4, 4, 3.0307255922979293},
      {"arc 0 to pi/2: third quadrant, nearer end", kAlongX, Sweep{0, kPi / 2}, std::nullopt,
       -1, -3, std::hypot(1, 5)},
      {"arc 0 to pi/2: inside the sweep", kAlongX, Sweep{0, kPi / 2}, std::nullopt, 4, 4,
       3.0307255922979293},
      {"arc pi/2 to pi/2 + 2 pi sweeps the full turn", kAlongX, Sweep{kPi / 2, kPi / 2 + 2 * kPi},
       std::nullopt, 0, -4, 2},
      {"arc across 0: 3pi/2 to pi/2 holds (7, 0)", kAlongX, Sweep{3 * kPi / 2, kPi / 2},
       std::nullopt, 7, 0, 2},
      {"unset parameters: to the point of parameter 0", kAlongX, Sweep{0, 0}, std::nullopt, 0,
       2, std::hypot(5, 2)},
      {"full ellipse mirrored", wide, std::nullopt, MirrorY(), 0, -3, 2},
      {"full ellipse not mirrored", wide, std::nullopt, std::nullopt, 0, -3, 2},
      {"mirror: arc 0 to pi now lies below the axis", wide, Sweep{0, kPi}, MirrorY(), 0, -3, 2},
      {"mirror: a point above is outside the sweep", wide, Sweep{0, kPi}, MirrorY(), 0, 3,
       std::sqrt(13.0)},
      {"no mirror: arc 0 to pi, point below", wide, Sweep{0, kPi}, std::nullopt, 0, -3,
       std::sqrt(13.0)},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = Make(c.shape, c.sweep);
    std::optional<Transform> t = c.t;
    EXPECT_NEAR(e->GetDistanceToPoint(Ptr(t), c.x, c.y), c.expected, kTol);
  }
}

// Bad shapes and parameters: -1 or a finite distance, always in bounded time.
TEST(Ellipse, DistanceWithUnusableInput) {
  struct Case {
    std::string id;
    Shape shape;
    std::optional<Sweep> sweep;
    bool finite;  // false: -1
  };
  // Infinite and NaN parameters give -1, but large finite ones have to be brought into one turn.
  // That cannot be done by subtracting 2 pi repeatedly: at 1e300 the subtraction does not change
  // the value, and such a loop would not end.
  const Case cases[] = {
      {"a = 0", {0, 0, 1, 0, 0, 2}, std::nullopt, false},
      {"negative a", {0, 0, 1, 0, -5, 2}, std::nullopt, false},
      {"NaN b", {0, 0, 1, 0, 5, kNaN}, std::nullopt, false},
      {"infinite start", kAlongX, Sweep{kInf, 1}, false},
      {"negative infinite end", kAlongX, Sweep{0, -kInf}, false},
      {"NaN start", kAlongX, Sweep{kNaN, 1}, false},
      {"start 1e300", kAlongX, Sweep{1e300, 1}, true},
      {"end -1e300", kAlongX, Sweep{0, -1e300}, true},
      {"both near the reduction bound", kAlongX, Sweep{-9.9e5, 9.9e5}, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = Make(c.shape, c.sweep);
    const double d = e->GetDistanceToPoint(nullptr, 1, 1);
    if (c.finite) {
      // Only the range is checked, since where 1e300 falls within a turn is a matter of rounding.
      EXPECT_TRUE(std::isfinite(d));
      EXPECT_GE(d, 0.0);
    } else {
      EXPECT_EQ(d, -1.0);
    }
  }
}

TEST(Ellipse, WrongNumberOfValuesFails) {
  const std::vector<double> cases[] = {{}, {0, 0}, {0, 0, 1}, {0, 0, 1, 0, 2, 2}};
  for (auto const& values : cases) {
    for (bool arc : {false, true}) {
      SCOPED_TRACE(std::to_string(values.size()) + " values" + (arc ? " (elliptic arc)" : ""));
      auto e = Make(kAlongX, arc ? std::optional<Sweep>(Sweep{0, 1}) : std::nullopt);
      std::vector<double> v = values;
      // Replaces the four values set by Make. The result is not asserted because the empty row
      // clears the store and returns false, which is the state wanted here.
      e->SetXYCoords(static_cast<int>(v.size()), v.data());
      double b[4], out[8], x, y;
      EXPECT_FALSE(e->GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr));
      EXPECT_FALSE(e->GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr));
      EXPECT_FALSE(e->GetPoint(x, y, 0, nullptr));
      EXPECT_FALSE(e->GetPolylineApproximation(8, out, nullptr));
      EXPECT_EQ(e->GetDistanceToPoint(nullptr, 0, 0), -1.0);
    }
  }
}

TEST(Ellipse, VerticesInsideRect) {
  // Centre (1, 1), axis point (2, 1), a = 5, b = 2; the arc 0 to pi/2 starts at (6, 1) and
  // ends at (1, 3).
  const Shape shape{1, 1, 2, 1, 5, 2};
  struct Case {
    std::string id;
    std::optional<Sweep> sweep;  // none: the ellipse
    unsigned long flags;
    Rect rect;
    std::optional<Transform> t;
    // Counted in values, like fill, so 4 is room for two points. When the third does not fit, the
    // call returns false but leaves the two points already written and a fill of 4.
    int capacity;
    bool ok;
    std::vector<double> expected;
  };
  const Rect all{-100, -100, 100, 100};
  const Sweep quarter{0, kPi / 2};
  // Bit 0x1 asks for the points of the shape and 0x4 for the centre of a box. The arc's points (1,
  // 1), (6, 1) and (1, 3) span 1 to 6 and 1 to 3, which gives (3.5, 2). Flags 0 mean 0x1, yet an
  // unknown bit alone selects nothing and still succeeds. The ellipse's box centre repeats (1, 1),
  // and the duplicate is kept.
  const Case cases[] = {
      {"ellipse: its stored points", std::nullopt, 1, all, std::nullopt, 8, true,
       {1, 1, 2, 1}},
      {"ellipse: bit 0x4 adds the centre of its box", std::nullopt, 5, all, std::nullopt, 8,
       true, {1, 1, 2, 1, 1, 1}},
      {"arc: centre and both ends, not the axis point", quarter, 1, all, std::nullopt, 8, true,
       {1, 1, 6, 1, 1, 3}},
      {"arc: flags 0 count as 0x1", quarter, 0, all, std::nullopt, 8, true, {1, 1, 6, 1, 1, 3}},
      {"arc: bit 0x4 alone, the centre of the three points", quarter, 4, all, std::nullopt, 8,
       true, {3.5, 2}},
      {"arc: 0x5", quarter, 5, all, std::nullopt, 8, true, {1, 1, 6, 1, 1, 3, 3.5, 2}},
      {"arc: unknown bits only", quarter, 8, all, std::nullopt, 8, true, {}},
      {"arc: rectangle around the axis point only", quarter, 1, {1.5, 0.5, 2.5, 1.5},
       std::nullopt, 8, true, {}},
      {"arc: rectangle around the start point", quarter, 1, {5, 0, 7, 2}, std::nullopt,
       8, true, {6, 1}},
      {"arc: through the transformation", quarter, 1, all, Translation(10, 0), 8, true,
       {11, 1, 16, 1, 11, 3}},
      {"arc: room for two points", quarter, 5, all, std::nullopt, 4, false, {1, 1, 6, 1}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = Make(shape, c.sweep);
    std::optional<Transform> t = c.t;
    const int count =
        e->GetNumVerticesInsideRect(Ptr(t), c.rect.xmin, c.rect.ymin, c.rect.xmax, c.rect.ymax,
                                    c.flags);
    std::vector<double> storage(c.capacity, 0.0);
    double* buffer = storage.data();
    int fill = 0;
    const bool ok = e->GetVerticesInsideRect(Ptr(t), fill, c.capacity, buffer, c.rect.xmin,
                                             c.rect.ymin, c.rect.xmax, c.rect.ymax, c.flags);
    EXPECT_EQ(ok, c.ok);
    // The count knows nothing of the capacity, so it is compared only where all the points fit.
    if (c.ok) {
      EXPECT_EQ(count, static_cast<int>(c.expected.size()) / 2);
    }
    // Asserted because the loop below indexes both vectors up to fill.
    ASSERT_EQ(fill, static_cast<int>(c.expected.size()));
    for (int i = 0; i < fill; ++i) EXPECT_NEAR(storage[i], c.expected[i], kTol) << i;
  }
}

TEST(Ellipse, ArcVerticesOfAnUnusableArcFail) {
  struct Case {
    std::string id;
    Shape shape;
    Sweep sweep;
  };
  const Case cases[] = {
      {"a = 0", {0, 0, 1, 0, 0, 2}, {0, 1}},
      {"NaN b", {0, 0, 1, 0, 5, kNaN}, {0, 1}},
      {"infinite end parameter", kAlongX, {0, kInf}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto e = Make(c.shape, c.sweep);
    double storage[8];
    double* buffer = storage;
    int fill = 0;
    // The count cannot report an error: 0 also means that no vertex lies inside. Only the false
    // result of the next call tells an unusable arc apart, and it must come before anything is
    // written, even though the centre (0, 0) lies within the rectangle.
    EXPECT_EQ(e->GetNumVerticesInsideRect(nullptr, -100, -100, 100, 100, 5), 0);
    EXPECT_FALSE(e->GetVerticesInsideRect(nullptr, fill, 8, buffer, -100, -100, 100, 100, 5));
    EXPECT_EQ(fill, 0);
  }
}

TEST(Ellipse, EndPointsOfAnArc) {
  SVORN2DBaseEllipticArc arc;
  double v[4] = {0, 0, 0, 1};  // first axis along +y
  arc.SetXYCoords(4, v);
  arc.SetHalfMajorAxis(3);
  arc.SetHalfMinorAxis(1);
  arc.SetStartParameter(0);
  arc.SetEndParameter(kPi / 2);
  Transform shift = Translation(1, 0);
  double x, y;
  // Parameter 0 lies on the first axis, so the start is (0, 3) and the shift moves it to (1, 3).
  // The end at pi/2 lies on the second axis along -x, at (-1, 0) without a transformation.
  ASSERT_TRUE(arc.GetStartPoint(x, y, &shift));
  EXPECT_NEAR(x, 1, kTol);
  EXPECT_NEAR(y, 3, kTol);
  ASSERT_TRUE(arc.GetEndPoint(x, y, nullptr));
  EXPECT_NEAR(x, -1, kTol);
  EXPECT_NEAR(y, 0, kTol);
}

TEST(Ellipse, CopiesStaticAndDynamicData) {
  SVORN2DBaseEllipticArc source;
  double v[4] = {1, 2, 3, 4};
  source.SetXYCoords(4, v);
  source.SetHalfMajorAxis(5);
  source.SetHalfMinorAxis(2);
  // Differs from the default of true, so a false in the copy can only have come from the source.
  source.SetFilled(false);
  source.SetSubType(static_cast<enum2DBaseEllipseType>(6));
  source.SetStartParameter(0.5);
  source.SetEndParameter(1.5);
  source.SetQLNLayerId(4);

  SVORN2DBaseEllipticArc copy;
  // The static part carries the axes, flags and parameters, the dynamic part the stored points; a
  // full copy needs both calls.
  copy.CopyStaticData(source);
  copy.CopyDynamicData(source);
  EXPECT_EQ(copy.halfMajorAxis, 5);
  EXPECT_EQ(copy.halfMinorAxis, 2);
  EXPECT_FALSE(copy.filled);
  EXPECT_EQ(copy.subType, 6);
  EXPECT_EQ(copy.startParameter, 0.5);
  EXPECT_EQ(copy.endParameter, 1.5);
  EXPECT_EQ(copy.qlnLayerId, 4);
  ASSERT_EQ(copy.numXYCoords, 4);
  EXPECT_EQ(copy.GetXYCoord(3), 4.0);

  // Copied as an ellipse, the arc takes the ellipse's fields but keeps its own parameters.
  SVORN2DBaseEllipticArc asEllipse;
  // The cast selects the overload that takes an ellipse. Without it the arc's own overload would
  // match and copy the parameters too, giving a start of 0.5.
  asEllipse.CopyStaticData(static_cast<SVORN2DBaseEllipse const&>(source));
  EXPECT_EQ(asEllipse.halfMajorAxis, 5);
  EXPECT_EQ(asEllipse.startParameter, 0.0);
}
