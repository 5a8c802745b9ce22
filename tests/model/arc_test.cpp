/*
 * Checks the geometry of arcs and circles: exact and quick bounding boxes, distance to a point,
 * approximation by points, angles and copying. Most tests run a table of cases, where Fill loads
 * an entity, an optional transformation is handed over by pointer and the answer is compared with
 * hand-worked values. An arc stores centre, start and end; its radius stays 0 until a geometric
 * query derives it as the mean distance of the two ends from the centre. That derived value is
 * state shared by later queries, so tests use fresh arcs where it matters, and one test lets eight
 * threads trigger the derivation together. A circle has only a centre and needs its radius set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "arc.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using Transform = SVORN2DBaseTransformation;

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

double Deg(double degrees) { return degrees * kPi / 180.0; }
double CosD(double degrees) { return std::cos(Deg(degrees)); }
double SinD(double degrees) { return std::sin(Deg(degrees)); }

// Centre, start point and end point.
struct ArcPoints {
  double cx, cy, sx, sy, ex, ey;
};

// The arc of the unit circle about the origin from one angle to another (degrees).
ArcPoints UnitArc(double fromDeg, double toDeg) {
  // The sweep runs counterclockwise from the first angle to the second, so (10, 80) covers 70
  // degrees and (80, 10) the other 290. Equal angles make the ends coincide, which stands for the
  // full circle.
  return {0.0, 0.0, CosD(fromDeg), SinD(fromDeg), CosD(toDeg), SinD(toDeg)};
}

// Leaves the radius unset so that the first query has to derive it. The ASSERT returns from this
// helper only, not from the calling test, and it needs a void return type.
void Fill(SVORN2DBaseArc& arc, ArcPoints const& p, double pen = 0.0, unsigned short attr = 0) {
  double v[6] = {p.cx, p.cy, p.sx, p.sy, p.ex, p.ey};
  ASSERT_TRUE(arc.SetXYCoords(6, v));
  arc.SetPenWidth(pen);
  arc.SetAttribute(attr);
}

void Fill(SVORN2DBaseCircle& circle, double cx, double cy, double radius, double pen = 0.0,
          unsigned short attr = 0) {
  double v[2] = {cx, cy};
  ASSERT_TRUE(circle.SetXYCoords(2, v));
  // Unlike an arc, a circle cannot derive its radius from its coordinates, so it is set here; the
  // tests pass 0, negative and NaN values through as well.
  circle.SetRadius(radius);
  circle.SetPenWidth(pen);
  circle.SetAttribute(attr);
}




// Changes only the width scale. Coordinates and radii stay where they are, so any difference in a
// result comes from the pen.
Transform WidthFactor(double f) {
  Transform t;
  t.widthScale = f;
  return t;
}

struct Box {
  double xmin, ymin, xmax, ymax;
};

void ExpectBox(Box const& expected, double xmin, double ymin, double xmax, double ymax) {
  EXPECT_NEAR(xmin, expected.xmin, kTol);
  EXPECT_NEAR(ymin, expected.ymin, kTol);
  EXPECT_NEAR(xmax, expected.xmax, kTol);
  EXPECT_NEAR(ymax, expected.ymax, kTol);
}

// Returns null for an empty optional, which the queries take as no transformation. The pointer
// refers into the argument, so it must outlive the query. It also has to be non-const, which is
// why the tests first copy the transformation out of their const case.
Transform* Ptr(std::optional<Transform>& t) { return t ? &*t : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Arcs

TEST(Arc, TypeCodeAndClassBit) {
  SVORN2DBaseArc arc;
  SVORN2DBaseCircle circle;
  EXPECT_EQ(arc.GetBaseEntityType(), BaseEntityArc);
  EXPECT_EQ(arc.GetBaseEntity2DFlag(), VORN_FLAG_ARC);
  EXPECT_EQ(circle.GetBaseEntityType(), BaseEntityCircle);
  EXPECT_EQ(circle.GetBaseEntity2DFlag(), VORN_FLAG_CIRCLE);
  // A new circle starts out filled, before any setter has run.
  EXPECT_TRUE(circle.filled);
}

TEST(Arc, RadiusIsDerivedByTheFirstQuery) {
  enum Query { kBox, kQuickBox, kDistance, kPolyline };
  struct Case {
    std::string id;
    Query query;
  };
  const Case cases[] = {
      {"box", kBox}, {"quick box", kQuickBox}, {"distance", kDistance}, {"polyline", kPolyline}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // Each case needs a new arc: once one query has derived the radius, the next would find it
    // already there and prove nothing.
    SVORN2DBaseArc arc;
    // The start lies 3 from the centre and the end 5, so the derived radius is (3 + 5) / 2 = 4, a
    // value that neither end alone would give.
    Fill(arc, {0, 0, 3, 0, 0, 5});
    // Reading the radius derives nothing: it is still 0 after the coordinates are set.
    ASSERT_EQ(arc.GetRadius(), 0.0);
    double b[4];
    double line[6];
    switch (c.query) {
      case kBox: EXPECT_TRUE(arc.GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr)); break;
      case kQuickBox:
        EXPECT_TRUE(arc.GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr));
        break;
      case kDistance: EXPECT_GE(arc.GetDistanceToPoint(nullptr, 1, 1), 0.0); break;
      case kPolyline: EXPECT_TRUE(arc.GetPolylineApproximation(6, line)); break;
    }
    EXPECT_EQ(arc.GetRadius(), 4.0);
  }
}

TEST(Arc, BoundingBox) {
  const double r2 = std::sqrt(0.5);
  struct Case {
    std::string id;
    ArcPoints points;
    // Half the pen is added on each side: pen 0.5 takes the unit circle to 1.25. With bit 0x200
    // the pen counts only through the width factor, so 0.4 with factor 3 adds 0.4 * 3 / 2 = 0.6,
    // and without a transformation it adds nothing.
    double pen;
    unsigned short attr;
    // A mirror reverses the direction of the sweep. The arc from 80 to 10 degrees has its ends at
    // -80 and -10 after mirroring; read counterclockwise in that order it would shrink to 70
    // degrees and lose the extremes, so the ends must swap roles to keep the 290 degrees.
    std::optional<Transform> t;
    Box expected;
  };
  const Case cases[] = {
      {"full circle plus half the pen", UnitArc(0, 0), 0.5, 0, std::nullopt,
       {-1.25, -1.25, 1.25, 1.25}},
      {"10 to 80: end points only, plus pen", UnitArc(10, 80), 0.2, 0, std::nullopt,
       {CosD(80) - 0.1, SinD(10) - 0.1, CosD(10) + 0.1, SinD(80) + 0.1}},
      {"80 to 10 reaches all four extremes", UnitArc(80, 10), 0, 0, std::nullopt,
       {-1, -1, 1, 1}},
      {"45 to 135 crosses +y", UnitArc(45, 135), 0, 0, std::nullopt, {-r2, r2, r2, 1}},
      {"scale 2 doubles the extremes", UnitArc(80, 10), 0, 0, Scaling(2, 10, 0),
       {8, -2, 12, 2}},
      {"rotation keeps a short arc short", UnitArc(10, 80), 0, 0,
       VORNRotationTransformation(kPi / 2), {CosD(170), SinD(170), CosD(100), SinD(100)}},
      {"bit 0x200 without T: pen adds nothing", UnitArc(10, 80), 0.4, 0x200, std::nullopt,
       {CosD(80), SinD(10), CosD(10), SinD(80)}},
      {"bit 0x200 with width factor 3", UnitArc(10, 80), 0.4, 0x200, WidthFactor(3),
       {CosD(80) - 0.6, SinD(10) - 0.6, CosD(10) + 0.6, SinD(80) + 0.6}},
      {"mirror: 80 to 10 keeps all four extremes", UnitArc(80, 10), 0, 0, MirrorY(),
       {-1, -1, 1, 1}},
      {"mirror: 10 to 80 stays short", UnitArc(10, 80), 0, 0, MirrorY(),
       {CosD(80), -SinD(80), CosD(10), -SinD(10)}},
      {"mirror: 45 to 135 crosses -y", UnitArc(45, 135), 0, 0, MirrorY(), {-r2, -1, r2, -r2}},
      {"mirror: full circle", {2, 3, 3, 3, 3, 3}, 0, 0, MirrorY(), {1, -4, 3, -2}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseArc arc;
    Fill(arc, c.points, c.pen, c.attr);
    std::optional<Transform> t = c.t;
    double b[4];
    ASSERT_TRUE(arc.GetBoundingBox(b[0], b[1], b[2], b[3], 0, Ptr(t)));
    ExpectBox(c.expected, b[0], b[1], b[2], b[3]);
  }
}

TEST(Arc, QuickBoxIsTheWholeCircleWithoutPen) {
  struct Case {
    std::string id;
    ArcPoints points;
    std::optional<Transform> t;
    Box expected;
  };
  const Case cases[] = {
      {"short arc", UnitArc(10, 80), std::nullopt, {-1, -1, 1, 1}},
      {"scale 2 and translation", UnitArc(10, 80), Scaling(2, 10, 0), {8, -2, 12, 2}},
      {"mirror", UnitArc(10, 80), MirrorY(), {-1, -1, 1, 1}},
      {"derived radius 4", {0, 0, 3, 0, 0, 5}, std::nullopt, {-4, -4, 4, 4}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseArc arc;
    // The pen of 0.5 is there to be ignored: if the quick box counted it, the unit arcs would give
    // 1.25 instead of 1.
    Fill(arc, c.points, 0.5);
    std::optional<Transform> t = c.t;
    double b[4];
    ASSERT_TRUE(arc.GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], Ptr(t)));
    ExpectBox(c.expected, b[0], b[1], b[2], b[3]);
  }
}

TEST(Arc, DistanceToPoint) {
  struct Case {
    std::string id;
    ArcPoints points;
    // The pen brings the stroke edge closer: at 1.5 from the centre, with pen 0.4, the outer edge
    // is at 1.2 and the distance 0.3. At 1.05 the point lies within the stroke, and the result is
    // its 0.05 from the centre line.
    double pen;
    unsigned short attr;
    std::optional<Transform> t;
    // Inside the sweep the radial gap counts, outside it the distance to the nearer end point. In
    // the last case the point sits at -45 degrees, in the gap between -80 and -10, so it is 35
    // degrees from either end and the chord is 2 * sin(17.5 degrees).
    double x, y;
    double expected;
  };
  const Case cases[] = {
      // Radius 2 (mean of 1 and 3): the radial gap would be 3.
      {"point at the end angle: to the end point", {0, 0, 1, 0, 0, 3}, 0, 0, std::nullopt, 0, 5,
       2},
      {"inside the sweep: radial gap", UnitArc(0, 90), 0, 0, std::nullopt, 2 * CosD(30),
       2 * SinD(30), 1},
      {"outside, nearer the end", UnitArc(0, 90), 0, 0, std::nullopt, -1, 0.5,
       std::hypot(1, 0.5)},
      {"outside, nearer the start", UnitArc(0, 90), 0, 0, std::nullopt, 0.5, -1,
       std::hypot(0.5, 1)},
      {"full circle", UnitArc(0, 0), 0, 0, std::nullopt, 0, -2, 1},
      {"pen: the nearer stroke edge", UnitArc(0, 90), 0.4, 0, std::nullopt, 1.5 * CosD(45),
       1.5 * SinD(45), 0.3},
      {"pen: within v/2 of the centre line", UnitArc(0, 90), 0.4, 0, std::nullopt,
       1.05 * CosD(45), 1.05 * SinD(45), 0.05},
      {"bit 0x200 without T: pen adds nothing", UnitArc(0, 90), 0.4, 0x200, std::nullopt,
       1.5 * CosD(45), 1.5 * SinD(45), 0.5},
      {"scale 2", UnitArc(0, 90), 0, 0, Scaling(2), 0, 3, 1},
      {"mirror: a point on the mirrored arc", UnitArc(80, 10), 0, 0, MirrorY(), 0, 1, 0},
      {"mirror: a point in the mirrored gap", UnitArc(80, 10), 0, 0, MirrorY(), CosD(45),
       -SinD(45), 2 * SinD(17.5)},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseArc arc;
    Fill(arc, c.points, c.pen, c.attr);
    std::optional<Transform> t = c.t;
    EXPECT_NEAR(arc.GetDistanceToPoint(Ptr(t), c.x, c.y), c.expected, kTol);
  }
}

TEST(Arc, PolylineApproximation) {
  const double s45 = std::sqrt(0.5);
  struct Case {
    std::string id;
    ArcPoints points;
    // Counts values, not points: 6 means three x, y pairs. It must be even and at least 4, because
    // both end points have to fit.
    int n;
    // Inner points lie on the derived radius while the ends stay as stored. With ends 3 and 5 from
    // the centre the middle point is therefore at distance 4, halfway through the sweep.
    std::vector<double> expected;  // empty: the call fails
  };
  const Case cases[] = {
      {"quarter arc, n = 6", UnitArc(0, 90), 6, {1, 0, s45, s45, CosD(90), 1}},
      {"n = 4: the end points only", UnitArc(0, 90), 4, {1, 0, CosD(90), 1}},
      {"full circle closes on the start point", UnitArc(0, 0), 10,
       {1, 0, 0, 1, -1, 0, 0, -1, 1, 0}},
      {"derived radius 4", {0, 0, 3, 0, 0, 5}, 6, {3, 0, 4 * s45, 4 * s45, 0, 5}},
      {"three equal points: zero sweep", {2, 2, 2, 2, 2, 2}, 6, {2, 2, 2, 2, 2, 2}},
      {"n = 3", UnitArc(0, 90), 3, {}},
      {"n = 2", UnitArc(0, 90), 2, {}},
      {"odd n", UnitArc(0, 90), 7, {}},
      {"negative n", UnitArc(0, 90), -6, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseArc arc;
    Fill(arc, c.points);
    // Two values more than requested, preset to 99, reveal a write past n. The max keeps the
    // negative case from turning into a huge size.
    std::vector<double> out(std::max(c.n, 0) + 2, 99.0);
    const bool ok = arc.GetPolylineApproximation(c.n, out.data());
    ASSERT_EQ(ok, !c.expected.empty());
    // An expected failure ends here; the checks below index with n and need a filled buffer.
    if (!ok) continue;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], kTol) << i;
    // The ends are the stored points exactly; the values after n are not touched.
    EXPECT_EQ(out[0], c.points.sx);
    EXPECT_EQ(out[1], c.points.sy);
    EXPECT_EQ(out[c.n - 2], c.points.ex);
    EXPECT_EQ(out[c.n - 1], c.points.ey);
    EXPECT_EQ(out[c.n], 99.0);
  }
  SVORN2DBaseArc arc;
  Fill(arc, UnitArc(0, 90));
  EXPECT_FALSE(arc.GetPolylineApproximation(6, nullptr));
}

TEST(Arc, ThePointsWithoutAnArcAreTheArcsOwn) {
  // The free functions give an arc entity's approximation bit for bit, for arcs whose ends lie
  // at different distances from the centre too, so that drawings made through either agree.
  const ArcPoints cases[] = {UnitArc(10, 100), UnitArc(0, 0), {0, 0, 3, 0, 0, 5},
                             {123.456, -7.5, 130.25, -7.5, 116.75, -7.375},
                             {2, 2, 2, 2, 2, 2}, {-1e6, 4e5, -1e6 + 0.3, 4e5, -1e6, 4e5 - 0.31}};
  for (ArcPoints const& p : cases) {
    SCOPED_TRACE(testing::Message() << p.cx << " " << p.cy << " " << p.sx << " " << p.sy);
    // Starts at 2, the smallest count that still holds both ends.
    for (int points : {2, 5, 16, 33}) {
      SVORN2DBaseArc arc;
      Fill(arc, p);
      std::vector<double> own(2 * size_t(points)), free(2 * size_t(points));
      ASSERT_TRUE(arc.GetPolylineApproximation(2 * points, own.data()));
      // The free functions keep no state, so the caller computes the radius and passes it on. The
      // arc's own radius can be compared only because the polyline query above has already derived
      // it.
      const double r = VORNArcMeanRadius(p.cx, p.cy, p.sx, p.sy, p.ex, p.ey);
      EXPECT_EQ(r, arc.GetRadius());
      VORNArcPoints(p.cx, p.cy, p.sx, p.sy, p.ex, p.ey, r, points, free.data());
      // Compares whole vectors exactly, without a tolerance; even a different order of the
      // floating-point operations could make this fail.
      EXPECT_EQ(free, own) << points;
    }
  }
}

TEST(Arc, StartAndEndAngle) {
  struct Case {
    std::string id;
    std::vector<double> values;
    // Angles are in radians and not normalised to 0 to 2 pi: about (1, 1), the start (0, 1) gives
    // pi and the end (1, 0) gives -pi/2. Without three points the answer is 0 to 2 pi, a full
    // turn.
    double start, end;
  };
  const Case cases[] = {
      {"10 to 80", {0, 0, CosD(10), SinD(10), CosD(80), SinD(80)}, Deg(10), Deg(80)},
      {"about (1, 1): pi and -pi/2", {1, 1, 0, 1, 1, 0}, kPi, -kPi / 2},
      {"end point missing", {0, 0, 1, 0}, 0, 2 * kPi},
      {"no points", {}, 0, 2 * kPi},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseArc arc;
    std::vector<double> v = c.values;
    arc.SetXYCoords(static_cast<int>(v.size()), v.data());
    EXPECT_NEAR(arc.GetStartAngle(), c.start, kTol);
    EXPECT_NEAR(arc.GetEndAngle(), c.end, kTol);
  }
}

TEST(Arc, UnusableCoordinatesFailCleanly) {
  struct Case {
    std::string id;
    std::vector<double> values;
    // A radius set by hand does not rescue an arc with the wrong number of values: exactly six are
    // required, so four points fail just as two do.
    double radius;
  };
  const Case cases[] = {
      {"no coordinates", {}, 0},
      {"two points", {0, 0, 1, 0}, 0},
      {"two points with a radius", {0, 0, 1, 0}, 1},
      {"four points with a radius", {0, 0, 1, 0, 0, 1, 1, 1}, 1},
      {"seven values", {0, 0, 1, 0, 0, 1, 5}, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseArc arc;
    std::vector<double> v = c.values;
    arc.SetXYCoords(static_cast<int>(v.size()), v.data());
    arc.SetRadius(c.radius);
    double b[4];
    double line[8];
    EXPECT_FALSE(arc.GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr));
    EXPECT_FALSE(arc.GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr));
    // The distance has no separate success flag; -1 signals failure, since a real distance is
    // never negative.
    EXPECT_EQ(arc.GetDistanceToPoint(nullptr, 0, 0), -1.0);
    EXPECT_FALSE(arc.GetPolylineApproximation(8, line));
    // A failed query must leave the radius as it was set, neither deriving nor resetting it.
    EXPECT_EQ(arc.GetRadius(), c.radius);
  }
}

TEST(Arc, ThreeEqualPointsGiveAZeroSweep) {
  SVORN2DBaseArc arc;
  // The ends coincide as in a full circle, but they also coincide with the centre, so the derived
  // radius is 0 and both boxes collapse to the point. The distance from (2, 3) to (5, 7) is then
  // the plain 3-4-5 one.
  Fill(arc, {2, 3, 2, 3, 2, 3});
  double b[4];
  ASSERT_TRUE(arc.GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr));
  ExpectBox({2, 3, 2, 3}, b[0], b[1], b[2], b[3]);
  ASSERT_TRUE(arc.GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr));
  ExpectBox({2, 3, 2, 3}, b[0], b[1], b[2], b[3]);
  EXPECT_DOUBLE_EQ(arc.GetDistanceToPoint(nullptr, 5, 7), 5.0);
  EXPECT_EQ(arc.GetRadius(), 0.0);
}

TEST(Arc, CopiesStaticAndDynamicData) {
  SVORN2DBaseArc source;
  Fill(source, UnitArc(10, 80), 0.25, 0x201);
  source.SetSubType(static_cast<enum2DBaseArcType>(7));
  // Deliberately differs from the radius 1 that these points would give, so finding 1.5 in the
  // copy proves that it was copied rather than derived.
  source.SetRadius(1.5);
  source.SetLayer(12);
  source.SetRGBColor(1, 2, 3);

  SVORN2DBaseArc copy;
  copy.CopyStaticData(source);
  copy.CopyDynamicData(source);
  EXPECT_EQ(copy.subType, 7);
  EXPECT_EQ(copy.GetRadius(), 1.5);
  EXPECT_EQ(copy.penWidth, 0.25);
  EXPECT_EQ(copy.attribute, 0x201);
  EXPECT_EQ(copy.layer, 12);
  EXPECT_EQ(copy.blue, 3);
  ASSERT_EQ(copy.numXYCoords, 6);
  EXPECT_EQ(copy.GetXYCoord(4), CosD(80));

  // The base overloads stay reachable and copy only the base's fields.
  SVORN2DBaseArc baseOnly;
  // The cast selects the overload for the base class. The layer arrives, but the arc's radius
  // stays 0.
  baseOnly.CopyStaticData(static_cast<SVORN2DBaseEntity const&>(source));
  EXPECT_EQ(baseOnly.layer, 12);
  EXPECT_EQ(baseOnly.GetRadius(), 0.0);
}

// Drawing threads query one arc at once; the radius derivation must not race and every thread
// must get the answers of a single thread.
TEST(Arc, EightThreadsQueryOneFreshArcAlike) {
  struct Answers {
    bool boxOk, quickOk, lineOk;
    double box[4], quick[4], line[12];
    double plain, mirrored, start, end;
  };
  Transform scale = Scaling(3, 1, 2);
  Transform mirror = MirrorY();
  // Runs the same four queries, starting at a different one depending on order: order 1 begins
  // with the quick box and ends with the exact box. With eight threads each query comes first in
  // two of them, so the radius derivation is entered from different sides.
  auto query = [&](SVORN2DBaseArc& arc, int order) {
    Answers a{};
    for (int step = 0; step < 4; ++step) {
      switch ((step + order) % 4) {
        case 0:
          a.boxOk = arc.GetBoundingBox(a.box[0], a.box[1], a.box[2], a.box[3], 0, &scale);
          break;
        case 1:
          a.quickOk = arc.GetBoundingBoxApproximation(a.quick[0], a.quick[1], a.quick[2],
                                                      a.quick[3], &mirror);
          break;
        case 2:
          a.plain = arc.GetDistanceToPoint(nullptr, -2, -2);
          a.mirrored = arc.GetDistanceToPoint(&mirror, 1, -1);
          break;
        case 3: a.lineOk = arc.GetPolylineApproximation(12, a.line); break;
      }
    }
    a.start = arc.GetStartAngle();
    a.end = arc.GetEndAngle();
    return a;
  };
  const ArcPoints points{0, 0, 3, 0, 0, 5};

  // The expected answers come from a separate arc. Querying the shared one beforehand would
  // already derive its radius and leave the threads nothing to compete for.
  SVORN2DBaseArc reference;
  Fill(reference, points, 0.5);
  const Answers expected = query(reference, 0);
  ASSERT_TRUE(expected.boxOk && expected.quickOk && expected.lineOk);

  constexpr int kThreads = 8;
  SVORN2DBaseArc shared;
  Fill(shared, points, 0.5);
  // Sized before any thread starts, so each thread writes only its own element and the vector
  // never reallocates meanwhile.
  std::vector<Answers> answers(kThreads);
  // Holds the threads back until all eight have arrived, so that their first queries overlap as
  // far as possible.
  std::latch ready(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, i] {
      ready.arrive_and_wait();
      answers[i] = query(shared, i);
    });
  }
  // The answers may be read only after the joins, which order the threads' writes before the
  // checks.
  for (auto& thread : threads) thread.join();

  for (int i = 0; i < kThreads; ++i) {
    SCOPED_TRACE("thread " + std::to_string(i));
    Answers const& a = answers[i];
    EXPECT_TRUE(a.boxOk && a.quickOk && a.lineOk);
    // Exact equality is intended: every thread must compute with the same radius 4, so the results
    // may not differ even in the last bit.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.box[k], expected.box[k]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a.quick[k], expected.quick[k]);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(a.line[k], expected.line[k]);
    EXPECT_EQ(a.plain, expected.plain);
    EXPECT_EQ(a.mirrored, expected.mirrored);
    EXPECT_EQ(a.start, expected.start);
    EXPECT_EQ(a.end, expected.end);
  }
  EXPECT_EQ(shared.GetRadius(), 4.0);
}

// ---------------------------------------------------------------------------------------------
// Circles

TEST(Circle, BoundingBoxes) {
  struct Case {
    std::string id;
    // A negative pen adds nothing. Under scale 2 the centre 1 moves to 2, radius 2 becomes 4 and
    // half the pen becomes 1, giving -3 to 7. With bit 0x200 the scale alone does not bring the
    // pen back; only a width factor does.
    double radius, pen;
    unsigned short attr;
    std::optional<Transform> t;
    std::optional<Box> expected;  // none: both boxes fail
  };
  const Case cases[] = {
      {"no pen", 2, 0, 0, std::nullopt, Box{-1, -1, 3, 3}},
      {"half the pen", 2, 1, 0, std::nullopt, Box{-1.5, -1.5, 3.5, 3.5}},
      {"negative pen ignored", 2, -1, 0, std::nullopt, Box{-1, -1, 3, 3}},
      {"scale 2 scales radius and pen", 2, 1, 0, Scaling(2), Box{-3, -3, 7, 7}},
      {"bit 0x200 without T: pen adds nothing", 2, 1, 0x200, std::nullopt, Box{-1, -1, 3, 3}},
      {"bit 0x200 with width factor 4", 2, 1, 0x200, WidthFactor(4), Box{-3, -3, 5, 5}},
      {"bit 0x200 under scale without width factor", 2, 1, 0x200, Scaling(2),
       Box{-2, -2, 6, 6}},
      {"radius 0", 0, 1, 0, std::nullopt, std::nullopt},
      {"negative radius", -2, 1, 0, std::nullopt, std::nullopt},
      {"NaN radius", std::numeric_limits<double>::quiet_NaN(), 1, 0, std::nullopt,
       std::nullopt},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseCircle circle;
    Fill(circle, 1, 1, c.radius, c.pen, c.attr);
    std::optional<Transform> t = c.t;
    double b[4], q[4];
    const bool boxOk = circle.GetBoundingBox(b[0], b[1], b[2], b[3], 0, Ptr(t));
    const bool quickOk = circle.GetBoundingBoxApproximation(q[0], q[1], q[2], q[3], Ptr(t));
    ASSERT_EQ(boxOk, c.expected.has_value());
    ASSERT_EQ(quickOk, c.expected.has_value());
    if (!c.expected) continue;
    ExpectBox(*c.expected, b[0], b[1], b[2], b[3]);
    // For a circle the quick box includes the pen and equals the exact one, whereas an arc's quick
    // box leaves the pen out.
    ExpectBox(*c.expected, q[0], q[1], q[2], q[3]);
  }
}

TEST(Circle, DistanceToPoint) {
  struct Case {
    std::string id;
    double radius, pen;
    unsigned short attr;
    std::optional<Transform> t;
    // Radius 10 with pen 2 has its edges at 9 and 11. Beyond the outer edge the plain gap counts,
    // so 12 gives 1. Further in, half the gap to the inner edge is returned: 9 / 2 = 4.5 at the
    // centre and 0.5 / 2 = 0.25 at 9.5.
    double x, y;
    double expected;
  };
  const Case cases[] = {
      {"centre of a ring: half the gap to the inner edge", 10, 2, 0, std::nullopt, 0, 0, 4.5},
      {"inside near the inner edge", 10, 2, 0, std::nullopt, 9.5, 0, 0.25},
      {"on the outer edge", 10, 2, 0, std::nullopt, 0, 11, 0},
      {"outside", 10, 2, 0, std::nullopt, 12, 0, 1},
      {"bit 0x200 without T: centre", 10, 2, 0x200, std::nullopt, 0, 0, 5},
      {"bit 0x200 without T: outside", 10, 2, 0x200, std::nullopt, 12, 0, 2},
      {"bit 0x200 with width factor 2", 10, 2, 0x200, WidthFactor(2), 12, 0, 0},
      {"scale 2", 10, 2, 0, Scaling(2), 25, 0, 3},
      {"translated centre", 10, 2, 0, Translation(100, 0), 112, 0, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseCircle circle;
    Fill(circle, 0, 0, c.radius, c.pen, c.attr);
    std::optional<Transform> t = c.t;
    EXPECT_NEAR(circle.GetDistanceToPoint(Ptr(t), c.x, c.y), c.expected, kTol);
  }
}

TEST(Circle, PolygonApproximation) {
  struct Case {
    std::string id;
    double radius;
    // The last pair repeats the first, so n values give n / 2 - 1 distinct points. Six is the
    // smallest count accepted; ten gives four points a quarter turn apart, starting at angle 0.
    int n;
    std::optional<Transform> t;
    std::vector<double> expected;  // empty: the call fails
  };
  const Case cases[] = {
      {"n = 6: angle 0, angle pi and the copy", 2, 6, std::nullopt, {3, 2, -1, 2, 3, 2}},
      {"n = 10 under a translation", 2, 10, Translation(5, 0),
       {8, 2, 6, 4, 4, 2, 6, 0, 8, 2}},
      {"n = 4", 2, 4, std::nullopt, {}},
      {"odd n", 2, 7, std::nullopt, {}},
      {"radius 0", 0, 6, std::nullopt, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseCircle circle;
    Fill(circle, 1, 2, c.radius);
    std::optional<Transform> t = c.t;
    std::vector<double> polygon(c.n), polyline(c.n);
    const bool ok = circle.GetPolygonApproximation(c.n, polygon.data(), Ptr(t));
    // Both calls must succeed or fail together and, as checked below, return identical values.
    EXPECT_EQ(circle.GetPolylineApproximation(c.n, polyline.data(), Ptr(t)), ok);
    ASSERT_EQ(ok, !c.expected.empty());
    if (!ok) continue;
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(polygon[i], c.expected[i], kTol) << i;
    // The closing point must be an exact copy of the first. Computing it afresh at 2 pi could miss
    // by a rounding error, as the sine there is not exactly 0 in floating point.
    EXPECT_EQ(polygon[c.n - 2], polygon[0]);
    EXPECT_EQ(polygon[c.n - 1], polygon[1]);
    EXPECT_EQ(polyline, polygon);
  }
  SVORN2DBaseCircle circle;
  Fill(circle, 0, 0, 1);
  EXPECT_FALSE(circle.GetPolygonApproximation(6, nullptr, nullptr));
}

TEST(Circle, WrongNumberOfValuesFails) {
  const std::vector<double> cases[] = {{}, {1}, {1, 2, 3}, {1, 2, 3, 4}};
  for (auto const& values : cases) {
    SCOPED_TRACE(std::to_string(values.size()) + " values");
    SVORN2DBaseCircle circle;
    std::vector<double> v = values;
    circle.SetXYCoords(static_cast<int>(v.size()), v.data());
    // A valid radius makes sure that only the number of values can cause the failures; even four
    // values, two complete pairs, are refused.
    circle.SetRadius(1);
    double b[4];
    double ring[6];
    EXPECT_FALSE(circle.GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr));
    EXPECT_FALSE(circle.GetBoundingBoxApproximation(b[0], b[1], b[2], b[3], nullptr));
    EXPECT_EQ(circle.GetDistanceToPoint(nullptr, 0, 0), -1.0);
    EXPECT_FALSE(circle.GetPolygonApproximation(6, ring, nullptr));
  }
}

TEST(Circle, CopiesStaticAndDynamicData) {
  SVORN2DBaseCircle source;
  Fill(source, 4, 5, 2.5, 0.5, 0x200);
  source.SetSubType(static_cast<enum2DBaseCircleType>(3));
  // Turned off because a new circle is filled by default; a copy that skipped this field would
  // otherwise go unnoticed.
  source.SetFilled(false);
  source.SetFileId(9);

  SVORN2DBaseCircle copy;
  copy.CopyStaticData(source);
  copy.CopyDynamicData(source);
  EXPECT_EQ(copy.subType, 3);
  EXPECT_EQ(copy.radius, 2.5);
  EXPECT_EQ(copy.penWidth, 0.5);
  EXPECT_FALSE(copy.filled);
  EXPECT_EQ(copy.attribute, 0x200);
  EXPECT_EQ(copy.fileId, 9);
  ASSERT_EQ(copy.numXYCoords, 2);
  EXPECT_EQ(copy.GetXYCoord(1), 5.0);
}
