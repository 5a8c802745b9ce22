// Outlines of wide polylines: counts, square ends, rounded ends, bulged paths and discs.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "polyline.h"

namespace {

using Transform = SVORN2DBaseTransformation;

constexpr double kPi = std::numbers::pi;
// An absolute tolerance for points that come from sines, cosines and intersections, unlike the
// counts, which must match exactly.
constexpr double kTol = 1e-9;

struct Pt {
  double x, y;
};

// Vectors are taken by value so that the setters get writable data. Without bulges SetBulges is
// not called, and the path stays straight. A failed ASSERT leaves this helper, not the test that
// called it.
void Fill(SVORN2DBasePolyline& p, std::vector<double> xy, double width, unsigned short attribute,
          std::vector<double> bulges = {}) {
  ASSERT_TRUE(p.SetXYCoords(static_cast<int>(xy.size()), xy.data()));
  p.SetWidth(width);
  p.SetAttribute(attribute);
  if (!bulges.empty()) {
    ASSERT_TRUE(p.SetBulges(static_cast<int>(bulges.size()), bulges.data()));
  }
}

// The outline as points, asked for as every caller does: the count, then the fill.
bool Outline(SVORN2DBasePolyline& p, std::vector<Pt>& points, Transform* t = nullptr) {
  // The same 33 points per arc must go to both calls, because the fill refuses a count other than
  // the one announced for it. A negative count means there is no outline.
  const int count = p.GetNumCoordsPolygonOutline(33);
  if (count < 0) return false;
  std::vector<double> values(count);
  // The fill can still refuse after a valid count, so both results are needed.
  if (!p.GetPolygonOutline(count, values.data(), t, 33)) return false;
  points.clear();
  for (int i = 0; i + 1 < count; i += 2) points.push_back({values[i], values[i + 1]});
  return true;
}

void ExpectPoints(std::vector<Pt> const& actual, std::vector<Pt> const& expected) {
  // Stops before the loop indexes a shorter result.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, kTol) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, kTol) << "point " << i;
  }
}

// Points of a circle about c of radius r at angles a0 + i * step, i = 0 .. count - 1.
std::vector<Pt> ArcPoints(Pt c, double r, double a0, double step, int count) {
  std::vector<Pt> pts;
  for (int i = 0; i < count; ++i)
    pts.push_back({c.x + r * std::cos(a0 + i * step), c.y + r * std::sin(a0 + i * step)});
  return pts;
}

std::vector<Pt> Join(std::initializer_list<std::vector<Pt>> parts) {
  std::vector<Pt> all;
  for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

double SignedArea(std::vector<Pt> const& ring) {
  // Shoelace sum: positive for a counter-clockwise ring. It does not wrap around, so the ring must
  // repeat its first point at the end, as these outlines do. Writing the bound as i + 1 keeps an
  // empty ring from underflowing.
  double a = 0.0;
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    a += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  return a / 2.0;
}

// Coordinates and width scale separately: s acts on the points, widthScale on the width where the
// attribute has 0x200. translationOnly is cleared because the matrix does more than shift.
Transform Scaled(double s, double widthScale) {
  Transform t;
  t.m00 = s;
  t.m11 = s;
  t.translationOnly = false;
  t.widthScale = widthScale;
  return t;
}

Transform MirrorY() {
  Transform t;
  // Negating y reverses the turning direction of a ring, so its signed area changes sign while its
  // size stays.
  t.m11 = -1.0;
  t.translationOnly = false;
  return t;
}

// These bits choose the ends: cut at the end vertex, a half circle, an extension by half the
// width, or the polyline's own beginExtension and endExtension. Tests combine them with 0x200,
// which makes the width follow widthScale.
constexpr unsigned short kFlush = 0x1;
constexpr unsigned short kRounded = 0x2;
constexpr unsigned short kHalfWidth = 0x4;
constexpr unsigned short kUser = 0x8;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Counts

TEST(PolylineOutline, Counts) {
  struct Case {
    std::string id;
    std::vector<double> xy;
    double width;
    unsigned short attribute;
    int count;
    bool fills;
  };
  // Square ends need 4N + 2 values for N vertices: 10 for two, 18 for A, B, B, C. A, A, B, C comes
  // to 14, as three vertices would. Rounded ends need 20N - 2, so 38 for two and 78 for four. A
  // dot has 16 points on the circle plus the closing one, 34 values.
  const Case cases[] = {
      {"flush", {0, 0, 10, 0}, 2, kFlush, 10, true},
      {"no end bit", {0, 0, 10, 0}, 2, 0, 10, true},
      {"rounded", {0, 0, 10, 0}, 2, kRounded, 38, true},
      {"A, B, B, C", {0, 0, 5, 0, 5, 0, 10, 0}, 2, kFlush, 18, true},
      {"A, A, B, C", {0, 0, 0, 0, 5, 0, 10, 0}, 2, kFlush, 14, true},
      {"rounded A, B, B, C", {0, 0, 5, 0, 5, 0, 10, 0}, 2, kRounded, 78, true},
      {"all equal, flush", {3, 3, 3, 3}, 2, kFlush, -1, false},
      {"all equal, half width", {3, 3, 3, 3, 3, 3}, 2, kHalfWidth, -1, false},
      {"all equal, no end bit", {3, 3, 3, 3}, 2, 0, 10, false},
      {"all equal, rounded: a dot", {3, 3, 3, 3, 3, 3}, 2, kRounded, 34, true},
      {"no width", {0, 0, 10, 0}, 0, kFlush, -1, false},
      {"one vertex", {0, 0}, 2, kFlush, -1, false},
      {"odd count", {0, 0, 10, 0, 5}, 2, kFlush, -1, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, c.attribute);
    EXPECT_EQ(p.GetNumCoordsPolygonOutline(33), c.count);
    std::vector<Pt> pts;
    // Checked apart from the count, because the coincident path without an end bit announces 10
    // values and then refuses to fill them.
    EXPECT_EQ(Outline(p, pts), c.fills);
  }
}

TEST(PolylineOutline, RefusesWrongRequests) {
  SVORN2DBasePolyline flush;
  Fill(flush, {0, 0, 10, 0, 10, 10}, 2, kFlush);
  SVORN2DBasePolyline rounded;
  Fill(rounded, {0, 0, 10, 0, 10, 10}, 2, kRounded);
  // Larger than any layout requested below, so a call that wrongly went ahead would still write
  // within the buffer.
  std::vector<double> big(200);
  struct Case {
    std::string id;
    bool result, expected;
  };
  // The calls run while this array is built, and the loop merely compares stored results. With
  // three vertices the square layout has 14 values and the rounded one 58. GetPolygonOutline
  // insists on its own count, whereas the direct square call accepts a larger one.
  const Case cases[] = {
      {"count other than announced", flush.GetPolygonOutline(12, big.data(), nullptr, 33), false},
      {"null buffer", flush.GetPolygonOutline(14, nullptr, nullptr, 33), false},
      {"square ends asked directly with the larger rounded count",
       rounded.GetPolygonOutlineEndTypeSquared(58, big.data(), nullptr), true},
      // The rounded layout needs 58 values; the announced 14 cannot hold it.
      {"rounded ends asked directly with a square count",
       flush.GetPolygonOutlineEndTypeRoundedExtended(14, big.data(), nullptr), false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.result, c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Square ends

TEST(PolylineOutline, SquareEnds) {
  // The start cut is perpendicular to the normal (-0.6, -0.8) through (0, 0), so its points
  // satisfy 0.6x + 0.8y = 0. On the offset line y = 1 that gives x = -4/3, and on y = -1 it gives
  // x = 4/3.
  const double s = 4.0 / 3.0;
  // Width 4 times 0.5 is 2, so the outline lies at y = 1 and y = -1; doubling the coordinates then
  // moves it to 2 and -2 and the end to x = 20.
  Transform factor = Scaled(2.0, 0.5);
  struct Case {
    std::string id;
    std::vector<double> xy;
    double width;
    unsigned short attribute;
    std::vector<double> normals;
    Transform* t;
    std::vector<Pt> expected;
  };
  // A ring runs along the left side, returns along the right and repeats the first point. With N
  // vertices, vertex i is at index i on the left and 2N - 1 - i on the right. In the L-turn the
  // corner (10, 0) gives (9, 1) inside and (11, -1) outside. After the exact reversal the path
  // heads towards smaller x, so its left side at (5, 0) is y = -1.
  const Case cases[] = {
      {"flush", {0, 0, 10, 0}, 2, kFlush, {}, nullptr,
       {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}},
      {"half width", {0, 0, 10, 0}, 2, kHalfWidth, {}, nullptr,
       {{-1, 1}, {11, 1}, {11, -1}, {-1, -1}, {-1, 1}}},
      {"user extensions 3 and 5", {0, 0, 10, 0}, 2, kUser, {}, nullptr,
       {{-3, 1}, {15, 1}, {15, -1}, {-3, -1}, {-3, 1}}},
      {"L-turn with a mitre", {0, 0, 10, 0, 10, 10}, 2, kFlush, {}, nullptr,
       {{0, 1}, {9, 1}, {9, 10}, {11, 10}, {11, -1}, {0, -1}, {0, 1}}},
      {"normals along the path", {0, 0, 10, 0}, 2, kFlush, {-1, 0, 1, 0}, nullptr,
       {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}},
      {"skewed start cut", {0, 0, 10, 0}, 2, kFlush, {-0.6, -0.8, 1, 0}, nullptr,
       {{-s, 1}, {10, 1}, {10, -1}, {s, -1}, {-s, 1}}},
      {"a normal into the path is ignored", {0, 0, 10, 0}, 2, kFlush, {1, 0, 0, 0}, nullptr,
       {{0, 1}, {10, 1}, {10, -1}, {0, -1}, {0, 1}}},
      {"width factor, then the whole transformation", {0, 0, 10, 0}, 4, kFlush | 0x200, {},
       &factor, {{0, 2}, {20, 2}, {20, -2}, {0, -2}, {0, 2}}},
      {"exact reversal", {0, 0, 10, 0, 5, 0}, 2, kFlush, {}, nullptr,
       {{0, 1}, {10, 1}, {5, -1}, {5, 1}, {10, -1}, {0, -1}, {0, 1}}},
      {"A, B, B, C: coincident points at B", {0, 0, 5, 0, 5, 0, 10, 0}, 2, kFlush, {}, nullptr,
       {{0, 1}, {5, 1}, {5, 1}, {10, 1}, {10, -1}, {5, -1}, {5, -1}, {0, -1}, {0, 1}}},
      {"A, A, B: the repeated A has no backward vector", {0, 0, 0, 0, 10, 0}, 2, kFlush, {},
       nullptr, {{0, 1}, {0, 0}, {10, 1}, {10, -1}, {0, 0}, {0, -1}, {0, 1}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, c.attribute);
    // Set for every case, so those without kUser also show that the extensions are ignored there.
    // With kUser the ends move from 0 to -3 and from 10 to 15.
    p.beginExtension = 3;
    p.endExtension = 5;
    if (!c.normals.empty()) {
      std::vector<double> n = c.normals;
      ASSERT_TRUE(p.SetEndXYNormals(n.data()));
    }
    std::vector<Pt> pts;
    ASSERT_TRUE(Outline(p, pts, c.t));
    ExpectPoints(pts, c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Rounded ends

TEST(PolylineOutline, RoundedEnds) {
  // A half circle in 8 steps, which makes 9 points with both ends. The dot uses the same step for
  // 16 points round the full circle.
  const double step = kPi / 8;
  Transform factor;
  // Width 1 times 2 must give the same ring as the plain width 2 case; the matrix is left alone.
  factor.widthScale = 2.0;
  struct Case {
    std::string id;
    std::vector<double> xy;
    double width;
    unsigned short attribute;
    Transform* t;
    std::vector<Pt> expected;
  };
  // A ring starts at the left of the first vertex, goes round the start cap, along the right side,
  // round the end cap and back along the left. An inner vertex takes ten points, nine on one side
  // and one on the other, so three vertices give 9 + 10 + 9 + 1 = 29. The arc of a right-angle
  // turn spans kPi / 2, hence step / 2. On the left it is walked backwards, from the outgoing
  // segment's side to the incoming one's.
  const Case cases[] = {
      {"straight", {0, 0, 10, 0}, 2, kRounded, nullptr,
       Join({ArcPoints({0, 0}, 1, kPi / 2, step, 9), ArcPoints({10, 0}, 1, -kPi / 2, step, 9),
             {{0, 1}}})},
      {"width factor 2 on width 1", {0, 0, 10, 0}, 1, kRounded | 0x200, &factor,
       Join({ArcPoints({0, 0}, 1, kPi / 2, step, 9), ArcPoints({10, 0}, 1, -kPi / 2, step, 9),
             {{0, 1}}})},
      {"left turn: outer arc on the right, inner point on the left", {0, 0, 10, 0, 10, 10}, 2,
       kRounded, nullptr,
       Join({ArcPoints({0, 0}, 1, kPi / 2, step, 9),
             ArcPoints({10, 0}, 1, -kPi / 2, step / 2, 9),
             ArcPoints({10, 10}, 1, 0, step, 9), {{9, 1}, {0, 1}}})},
      {"right turn: inner point on the right, outer arc on the left", {0, 0, 10, 0, 10, -10}, 2,
       kRounded, nullptr,
       Join({ArcPoints({0, 0}, 1, kPi / 2, step, 9), {{9, -1}},
             ArcPoints({10, -10}, 1, kPi, step, 9),
             ArcPoints({10, 0}, 1, 0, step / 2, 9), {{0, 1}}})},
      {"straight vertex: nine points left, one right", {0, 0, 5, 0, 10, 0}, 2, kRounded, nullptr,
       Join({ArcPoints({0, 0}, 1, kPi / 2, step, 9), {{5, -1}},
             ArcPoints({10, 0}, 1, -kPi / 2, step, 9), std::vector<Pt>(9, Pt{5, 1}),
             {{0, 1}}})},
      {"a dot", {2, 3, 2, 3}, 2, kRounded, nullptr,
       Join({ArcPoints({2, 3}, 1, 0, step, 16), {{3, 3}}})},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, c.attribute);
    std::vector<Pt> pts;
    ASSERT_TRUE(Outline(p, pts, c.t));
    ExpectPoints(pts, c.expected);
  }
}

TEST(PolylineOutline, RoundedRepeatedVertexNarrowsToTheCentreLine) {
  // A, B, B, C: at the first B the outgoing segment has length 0, so both offsets vanish.
  SVORN2DBasePolyline p;
  Fill(p, {0, 0, 5, 0, 5, 0, 10, 0}, 2, kRounded);
  std::vector<Pt> pts;
  ASSERT_TRUE(Outline(p, pts));
  // The layout is 0 to 8 start cap, 9 and 10 the two B on the right, 11 to 19 end cap, 20 to 28
  // the second B on the left, 29 to 37 the first B, and 38 the closing point.
  ASSERT_EQ(pts.size(), 39u);
  EXPECT_NEAR(pts[9].x, 5, kTol);  // the first B on the right
  EXPECT_NEAR(pts[9].y, 0, kTol);
  EXPECT_NEAR(pts[10].y, -1, kTol);  // the second B: a straight pass
  for (int i = 29; i <= 37; ++i) {
    EXPECT_NEAR(pts[i].x, 5, kTol) << i;  // the first B, nine times on the left
    EXPECT_NEAR(pts[i].y, 0, kTol) << i;
  }
}

// Under a mirror the caps and outer arcs stay on the outer side, and the ring covers the same
// area as without it.
TEST(PolylineOutline, RoundedUnderAMirror) {
  struct Case {
    std::string id;
    std::vector<double> xy;
  };
  const Case cases[] = {
      {"straight", {0, 0, 10, 0}},
      {"left turn", {0, 0, 10, 0, 10, 10}},
      {"right turn", {0, 0, 10, 0, 10, -10}},
      {"zigzag", {0, 0, 10, 5, 20, 0, 30, 5}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, 2, kRounded);
    std::vector<Pt> plain, mirrored;
    Transform mirror = MirrorY();
    ASSERT_TRUE(Outline(p, plain));
    ASSERT_TRUE(Outline(p, mirrored, &mirror));
    // Absolute values, because the mirrored ring turns the other way.
    EXPECT_NEAR(std::abs(SignedArea(mirrored)), std::abs(SignedArea(plain)), 1e-9);
    // Every point is the mirror image of the unmirrored one.
    ASSERT_EQ(mirrored.size(), plain.size());
    // Comparing by index also shows that the mirror leaves the order of the points unchanged.
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_NEAR(mirrored[i].x, plain[i].x, kTol) << i;
      EXPECT_NEAR(mirrored[i].y, -plain[i].y, kTol) << i;
    }
  }
  SVORN2DBasePolyline p;
  Fill(p, {0, 0, 10, 0}, 2, kRounded);
  std::vector<Pt> pts;
  Transform mirror = MirrorY();
  ASSERT_TRUE(Outline(p, pts, &mirror));
  // A mirror in y leaves x alone, so the start cap must stay at x <= 0 and the end cap at x >= 10.
  // A cap turned inwards would keep its two end points but fail in between.
  for (int i = 0; i <= 8; ++i) EXPECT_LE(pts[i].x, 1e-9) << i;
  for (int i = 9; i <= 17; ++i) EXPECT_GE(pts[i].x, 10 - 1e-9) << i;
}

// ---------------------------------------------------------------------------------------------
// Bulged paths

TEST(PolylineOutline, BulgedPathsTakeTheApproximationsCount) {
  struct Case {
    std::string id;
    std::vector<double> xy;
    std::vector<double> bulges;
    unsigned short attribute;
    int count;
  };
  // The bulged segment becomes 33 points including both ends, and the straight one adds its far
  // vertex, which makes 34. With square ends that is 4 * 34 + 2 = 138. The longer path has 33 + 3
  // = 36 points, of which the repeated (10, 0) is counted once.
  const Case cases[] = {
      // 34 points in the approximation: 20 * 34 - 2.
      {"rounded", {0, 0, 10, 0, 20, 0}, {0.5, 0, 0}, kRounded, 678},
      // 36 points, one of them repeated: 4 * 35 + 2.
      {"square with a repeated vertex", {0, 0, 10, 0, 10, 0, 20, 0, 30, 0}, {0.5, 0, 0, 0, 0},
       kFlush, 142},
      {"square", {0, 0, 10, 0, 20, 0}, {0.5, 0, 0}, kHalfWidth, 138},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, 2, c.attribute, c.bulges);
    std::vector<Pt> pts;
    ASSERT_EQ(p.GetNumCoordsPolygonOutline(33), c.count);
    ASSERT_TRUE(Outline(p, pts));
    // The ring has to close for curved paths as well.
    EXPECT_NEAR(pts.back().x, pts.front().x, kTol);
    EXPECT_NEAR(pts.back().y, pts.front().y, kTol);
    if (c.attribute == kRounded) {
      // The first nine points are the start cap about the path's start (0, 0), at half the width
      // of 2.
      for (int i = 0; i <= 8; ++i) EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 1.0, kTol) << i;
    }
  }
}

TEST(PolylineOutline, BulgedFlushEndsAreSquareToTheArc) {
  // A half circle bulging below (0, 0)-(2, 0): both ends leave vertically, so the flush cuts
  // lie on the x axis.
  SVORN2DBasePolyline p;
  Fill(p, {0, 0, 2, 0}, 1, kFlush, {1, 0});
  std::vector<Pt> pts;
  ASSERT_TRUE(Outline(p, pts));
  // The number of points on the centre line, from 2N + 1 outline points. Indices 0 and 2N - 1 are
  // the two sides of the start; N - 1 and N are those of the end.
  const size_t N = (pts.size() - 1) / 2;
  for (size_t i : {size_t{0}, N - 1, N, 2 * N - 1}) EXPECT_NEAR(pts[i].y, 0.0, kTol) << i;
  // The cut meets the offset lines of the first chord, which leaves at half an arc step
  // (pi / 64) from the tangent.
  EXPECT_NEAR(std::abs(pts[0].x - pts[2 * N - 1].x), 1.0 / std::cos(kPi / 64), kTol);
}

TEST(PolylineOutline, Disc) {
  struct Case {
    std::string id;
    std::vector<double> bulges;
  };
  // Two half circles of radius 1 about (1, 0) close the path. Half the width is also 1, so the
  // stroke reaches the centre and leaves no hole, and the outline is a single circle of radius 2.
  const Case cases[] = {{"counter-clockwise halves", {1, 1, 0}}, {"clockwise halves", {-1, -1, 0}}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, {0, 0, 2, 0, 0, 0}, 2, kFlush, c.bulges);
    std::vector<Pt> pts;
    // 32 steps round the circle plus the closing point are 33 points, or 66 values.
    ASSERT_EQ(p.GetNumCoordsPolygonOutline(33), 66);
    ASSERT_TRUE(Outline(p, pts));
    // Both directions are checked against the same ring, starting at (3, 0) and running
    // counter-clockwise.
    ExpectPoints(pts, Join({ArcPoints({1, 0}, 2, 0, 2 * kPi / 32, 32), {{3, 0}}}));
  }
  // With the width-factor bit the disc rule does not hold: the approximation's outline counts.
  SVORN2DBasePolyline p;
  Fill(p, {0, 0, 2, 0, 0, 0}, 2, kFlush | 0x200, {1, 1, 0});
  // The two arcs share the vertex (2, 0), so the approximation has 33 + 33 - 1 = 65 points.
  EXPECT_EQ(p.GetNumCoordsPolygonOutline(33), 4 * 65 + 2);
}

TEST(PolylineOutline, ImpossibleArcCountsAnswerMinusOne) {
  SVORN2DBasePolyline bulged;
  Fill(bulged, {0, 0, 10, 0, 20, 0}, 2, kFlush, {0.5, 0, 0});
  SVORN2DBasePolyline disc;
  Fill(disc, {0, 0, 2, 0, 0, 0}, 2, kFlush, {1, 1, 0});
  // Deliberately small: the fill has to refuse before it writes anything.
  double out[8];
  struct Case {
    std::string id;
    SVORN2DBasePolyline* p;
    int arcPoints;
  };
  // A disc needs two values per point, so INT_MAX points would take 4294967294 values, more than
  // the int count can hold. The bulged path needs even more per point. A single point per arc
  // cannot cover both of its ends.
  const Case cases[] = {
      {"INT_MAX points per arc", &bulged, INT_MAX},
      {"one point per arc", &bulged, 1},
      {"disc with INT_MAX points", &disc, INT_MAX},
      {"disc with one point", &disc, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.p->GetNumCoordsPolygonOutline(c.arcPoints), -1);
    // The fill is tried even though the count was refused, so it has to reject the arc count by
    // itself.
    EXPECT_FALSE(c.p->GetPolygonOutline(8, out, nullptr, c.arcPoints));
  }
}
