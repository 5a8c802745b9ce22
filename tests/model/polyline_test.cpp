// Polylines: fields, bulges, lengths, vertex counts, boxes, distance, copying; bulge arcs and
// the straight-segment approximation.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "arc.h"
#include "polyline.h"

namespace {

using Transform = SVORN2DBaseTransformation;

constexpr double kPi = std::numbers::pi;
// Absolute tolerance for computed coordinates and lengths. Values that are stored and read back
// are compared with EXPECT_EQ instead, so a setter or copy that rounds would fail.
constexpr double kTol = 1e-9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A polyline with the given vertices (doubles), width, attribute and bulges.
void Fill(SVORN2DBasePolyline& p, std::vector<double> xy, double width = 0.0,
          unsigned short attribute = 0, std::vector<double> bulges = {}) {
  // The count handed over is the number of doubles, not of vertices: {0, 0, 10, 0} gives 4 for two
  // vertices. A failed ASSERT here leaves Fill but not the calling test, which goes on with a
  // polyline that is partly filled.
  ASSERT_TRUE(p.SetXYCoords(static_cast<int>(xy.size()), xy.data()));
  p.SetWidth(width);
  p.SetAttribute(attribute);
  // An empty list leaves the polyline without a bulge array, which differs from an array of zeros:
  // IsBulges(false) tells the two apart, and several tests run both.
  if (!bulges.empty()) {
    ASSERT_TRUE(p.SetBulges(static_cast<int>(bulges.size()), bulges.data()));
  }
}

// The factor acts on the width when the attribute has bit 0x200, as the box and distance cases
// show. With that bit clear the width is taken as it is.
Transform WidthFactor(double f) {
  Transform t;
  t.widthScale = f;
  return t;
}

// Sets the offsets and leaves translationOnly at its default. The tests that set m00 clear that
// flag themselves.
Transform Translation(double x, double y) {
  Transform t;
  t.tx = x;
  t.ty = y;
  return t;
}

// The fields stand in the order in which the box methods take their output arguments, so expected
// values can be written as {xmin, ymin, xmax, ymax}.
struct Box {
  double xmin, ymin, xmax, ymax;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Polylines

TEST(Polyline, TypeCodeClassBitAndDefaults) {
  SVORN2DBasePolyline p;
  EXPECT_EQ(p.GetBaseEntityType(), BaseEntityPolyline);
  EXPECT_EQ(p.GetBaseEntity2DFlag(), VORN_FLAG_POLYLINE);
  EXPECT_EQ(p.width, 0.0);
  EXPECT_EQ(p.attribute, 0);
  EXPECT_EQ(p.numBulges, 0);
  EXPECT_EQ(p.bulges, nullptr);
  EXPECT_EQ(p.endXYNormals, nullptr);
  EXPECT_EQ(p.beginExtension, 0);
  EXPECT_EQ(p.endExtension, 0);
}

TEST(Polyline, BulgeArraySetAndRead) {
  struct Case {
    std::string id;
    int count;  // -1: no array given
    std::vector<double> values;
    bool set, any, nonZero;
  };
  const Case cases[] = {
      {"no array", -1, {}, false, false, false},
      {"count 0", 0, {1.0}, false, false, false},
      {"zeros", 3, {0, 0, 0}, true, true, false},
      {"one bulge", 3, {0, 0.5, 0}, true, true, true},
      {"NaN counts as not 0", 2, {kNaN, 0}, true, true, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    double old[2] = {7, 7};
    // Starts from a filled array, so that the refused calls below must clear old bulges and not
    // merely leave an empty polyline empty.
    ASSERT_TRUE(p.SetBulges(2, old));
    std::vector<double> v = c.values;
    EXPECT_EQ(p.SetBulges(c.count, c.count < 0 ? nullptr : v.data()), c.set);
    // IsBulges(false) asks whether there is an array; IsBulges(true) asks whether it holds a value
    // other than 0. Three zeros give true, then false. NaN != 0 holds, so a NaN counts as a bulge.
    EXPECT_EQ(p.IsBulges(false), c.any);
    EXPECT_EQ(p.IsBulges(true), c.nonZero);
    if (!c.set) {
      EXPECT_EQ(p.bulges, nullptr);  // the previous array is gone
      EXPECT_EQ(p.numBulges, 0);
    }
    // An index outside the array reads as 0, a straight segment. This is what lets a polyline have
    // fewer bulges than vertices.
    EXPECT_EQ(p.GetBulge(-1), 0.0);
    EXPECT_EQ(p.GetBulge(c.set ? c.count : 0), 0.0);  // past the end
    if (c.set && c.count == 3) {
      EXPECT_EQ(p.GetBulge(1), c.values[1]);
    }
  }
}

TEST(Polyline, EndNormalsAreCopiedOrCleared) {
  SVORN2DBasePolyline p;
  double n[4] = {-1, 0, 1, 0};
  ASSERT_TRUE(p.SetEndXYNormals(n));
  // Changing the caller's array after the call shows that the polyline keeps its own copy: the
  // stored value stays -1.
  n[0] = 5;
  EXPECT_EQ(p.endXYNormals[0], -1.0);
  EXPECT_EQ(p.endXYNormals[3], 0.0);
  EXPECT_FALSE(p.SetEndXYNormals(nullptr));
  EXPECT_EQ(p.endXYNormals, nullptr);
}

// A bulge is the tangent of a quarter of the arc's sweep, and its sign chooses the side, so it has
// no effect on the length. For tan(pi/8) on a chord of 2 the sweep is pi/2, the radius 1 /
// sin(pi/4) = sqrt(2), and the length pi/2 * sqrt(2). The last vertex starts no segment, so its
// bulge adds nothing.
TEST(Polyline, Lengths) {
  struct Case {
    std::string id;
    std::vector<double> xy;
    std::vector<double> bulges;
    double straight, withBulge;
  };
  const Case cases[] = {
      {"one vertex", {3, 4}, {}, 0.0, 0.0},
      {"one vertex with a bulge", {3, 4}, {1}, 0.0, 0.0},
      {"two segments", {0, 0, 3, 4, 3, 10}, {}, 11.0, 11.0},
      {"half circle", {0, 0, 2, 0}, {1, 0}, 2.0, kPi},
      {"half circle the other way", {0, 0, 2, 0}, {-1, 0}, 2.0, kPi},
      {"quarter bulge", {0, 0, 2, 0}, {std::tan(kPi / 8), 0}, 2.0, kPi / 2 * std::sqrt(2.0)},
      {"zeros are straight", {0, 0, 3, 4}, {0, 0}, 5.0, 5.0},
      {"bulge on equal vertices is straight", {1, 1, 1, 1, 4, 5}, {1, 0, 0}, 5.0, 5.0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, 0.0, 0, c.bulges);
    EXPECT_NEAR(p.GetXYLength(), c.straight, kTol);
    EXPECT_NEAR(p.GetXYLengthWithBulge(), c.withBulge, kTol);
  }
}

// The result is not a plain count of distinct neighbours: A, B, B, C gives 4 although B is
// repeated, while A, A, B, C gives 3. Code that sizes buffers by this number depends on these
// exact values. Fewer than two vertices, or an odd number of coordinates, gives -1; SetXYCoords
// itself accepts the odd count.
TEST(Polyline, VerticesWithoutRepetitions) {
  struct Case {
    std::string id;
    std::vector<double> xy;
    int expected;
  };
  const Case cases[] = {
      {"A, B, C", {0, 0, 1, 0, 2, 0}, 3},
      {"A, A, B keeps the last interior A", {0, 0, 0, 0, 1, 0}, 3},
      {"A, B, B", {0, 0, 1, 0, 1, 0}, 2},
      {"A, A, B, B", {0, 0, 0, 0, 1, 0, 1, 0}, 2},
      {"A, B, B, C keeps both B", {0, 0, 1, 0, 1, 0, 2, 0}, 4},
      {"A, A, B, C", {0, 0, 0, 0, 1, 0, 2, 0}, 3},
      {"one vertex", {0, 0}, -1},
      {"odd count", {0, 0, 1, 0, 2}, -1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy);
    EXPECT_EQ(p.GetNumVericesWithoutRepetitions(), c.expected);
  }
}

// The box grows by the full width, not half of it: width 2 on the line from (0, 0) to (10, 0)
// gives -2 to 12 in x. With bit 0x200 the width is multiplied by widthScale, so 2 * 0.5 widens by
// 1; without a transformation there is no factor and the width adds nothing. A translation moves
// the box and leaves the width alone.
TEST(Polyline, BoundingBoxes) {
  const Transform half = WidthFactor(0.5);
  const Transform shift = Translation(5, -5);
  struct Case {
    std::string id;
    std::vector<double> xy;
    double width;
    unsigned short attribute;
    std::vector<double> bulges;
    Transform const* t;
    Box expected;
  };
  // For bulge 2 on a chord of 2 the arc's height is 2 * 1 = 2 and its radius (1 + 4) / 4 = 1.25.
  // The centre is then (1, -0.75), and the arc reaches x = 1 - 1.25 = -0.25, left of the first
  // vertex. A box of the vertices and the arc's lowest point alone would miss this.
  const Case cases[] = {
      {"one vertex widened", {3, 4}, 1, 0, {}, nullptr, {2, 3, 4, 5}},
      {"full width on every side", {0, 0, 10, 0}, 2, 0, {}, nullptr, {-2, -2, 12, 2}},
      {"translated, width not scaled", {0, 0, 10, 0}, 2, 0, {}, &shift, {3, -7, 17, -3}},
      {"width factor without a transformation", {0, 0, 10, 0}, 2, 0x200, {}, nullptr, {0, 0, 10, 0}},
      {"width factor 0.5", {0, 0, 10, 0}, 2, 0x200, {}, &half, {-1, -1, 11, 1}},
      {"bulge 1", {0, 0, 2, 0}, 0, 0, {1, 0}, nullptr, {0, -1, 2, 0}},
      {"bulge -1", {0, 0, 2, 0}, 0, 0, {-1, 0}, nullptr, {0, 0, 2, 1}},
      {"bulge 2 reaches past the chord", {0, 0, 2, 0}, 0, 0, {2, 0}, nullptr, {-0.25, -2, 2.25, 0}},
      {"bulge 1 widened", {0, 0, 2, 0}, 1, 0, {1, 0}, nullptr, {-1, -2, 3, 1}},
      {"zeros are straight", {0, 0, 10, 0}, 2, 0, {0, 0}, nullptr, {-2, -2, 12, 2}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, c.attribute, c.bulges);
    Box exact{}, fast{};
    ASSERT_TRUE(p.GetBoundingBox(exact.xmin, exact.ymin, exact.xmax, exact.ymax, 0, c.t));
    ASSERT_TRUE(p.GetBoundingBoxApproximation(fast.xmin, fast.ymin, fast.xmax, fast.ymax, c.t));
    // The approximation must give the same box as the exact method in these cases, arcs included,
    // within the same tolerance.
    for (Box const& b : {exact, fast}) {
      EXPECT_NEAR(b.xmin, c.expected.xmin, kTol);
      EXPECT_NEAR(b.ymin, c.expected.ymin, kTol);
      EXPECT_NEAR(b.xmax, c.expected.xmax, kTol);
      EXPECT_NEAR(b.ymax, c.expected.ymax, kTol);
    }
  }
  SVORN2DBasePolyline empty;
  double b[4];
  // Without vertices there is no box and the call returns false. The values in b are not set here,
  // so they are not read.
  EXPECT_FALSE(empty.GetBoundingBox(b[0], b[1], b[2], b[3], 0, nullptr));
  EXPECT_FALSE(empty.GetBoundingBoxWithBulges(b[0], b[1], b[2], b[3], 0, nullptr));
}

// The box moves out by the full width whatever the end type, which holds every outline but
// that of ends extended by more than half the width by the path's own extensions: those widen
// it by the extension and half the width. Each box holds the path's outline.
TEST(Polyline, BoundingBoxHoldsTheOutlineOfEveryEndType) {
  const std::vector<double> ell = {0, 0, 10, 0, 10, 10};
  const std::vector<double> ring = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
  struct Case {
    std::string id;
    std::vector<double> xy;
    double width;
    unsigned short attribute;
    int32_t begin, end;
    Box expected;
  };
  // The margin is the larger of the width and |extension| + width / 2. With width 2, extension 5
  // gives 5 + 1 = 6, extension -7 gives 8, and extension 1 gives 2, the same as the width. The
  // extensions count with bit 0x8 and without bit 0x1, and with a width other than 0.
  const Case cases[] = {
      {"flush", ell, 2, 0x1, 0, 0, {-2, -2, 12, 12}},
      {"round", ell, 2, 0x2, 0, 0, {-2, -2, 12, 12}},
      {"half-width extension", ell, 2, 0x4, 0, 0, {-2, -2, 12, 12}},
      {"own extensions within half the width", ell, 2, 0x8, 1, 1, {-2, -2, 12, 12}},
      {"own extension beyond the width", ell, 2, 0x8, 5, 0, {-6, -6, 16, 16}},
      {"own end extension beyond the width", ell, 2, 0x8, 0, 5, {-6, -6, 16, 16}},
      {"shortening counts by its size", ell, 2, 0x8, -7, 0, {-8, -8, 18, 18}},
      {"flush wins over own extensions", ell, 2, 0x9, 5, 5, {-2, -2, 12, 12}},
      {"no end type is flush", ell, 2, 0, 5, 5, {-2, -2, 12, 12}},
      {"zero width", ell, 0, 0x8, 5, 5, {0, 0, 10, 10}},
      {"closed path", ring, 2, 0x1, 0, 0, {-2, -2, 12, 12}},
      {"single point", {3, 4}, 1, 0x8, 5, 5, {-2.5, -1.5, 8.5, 9.5}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, c.attribute);
    p.beginExtension = c.begin;
    p.endExtension = c.end;
    Box b{};
    ASSERT_TRUE(p.GetBoundingBox(b.xmin, b.ymin, b.xmax, b.ymax, 0, nullptr));
    EXPECT_NEAR(b.xmin, c.expected.xmin, kTol);
    EXPECT_NEAR(b.ymin, c.expected.ymin, kTol);
    EXPECT_NEAR(b.xmax, c.expected.xmax, kTol);
    EXPECT_NEAR(b.ymax, c.expected.ymax, kTol);
    // A path of no width or of one vertex is tested for its box alone; the outline check below
    // needs a segment and a width.
    if (c.width == 0 || c.xy.size() < 4) continue;
    // The number of points per arc must be the same in both outline calls, because the buffer is
    // sized from the first and filled by the second.
    const int n = p.GetNumCoordsPolygonOutline(33);
    ASSERT_GT(n, 0);
    std::vector<double> outline(static_cast<size_t>(n));
    ASSERT_TRUE(p.GetPolygonOutline(n, outline.data(), nullptr, 33));
    for (int i = 0; i + 1 < n; i += 2) {
      EXPECT_GE(outline[i], b.xmin - kTol) << i;
      EXPECT_LE(outline[i], b.xmax + kTol) << i;
      EXPECT_GE(outline[i + 1], b.ymin - kTol) << i;
      EXPECT_LE(outline[i + 1], b.ymax + kTol) << i;
    }
  }
}

TEST(Polyline, DistanceToPoint) {
  const Transform half = WidthFactor(0.5);
  struct Case {
    std::string id;
    std::vector<double> xy;
    double width;
    unsigned short attribute;
    std::vector<double> bulges;
    Transform* t;
    double x, y, expected, tol;
  };
  // The cases hold a pointer to a non-const Transform, so the const one is copied into a variable
  // whose address can be used.
  Transform factor = half;
  // The distance is to the nearest of the centre line and the stroke's edges, so it is not 0
  // inside the stroke. With width 2 the edge lies at y = 1: a point at 0.4 is 0.4 from the centre
  // line, and one at 0.8 is 0.2 from the edge. A polyline of one vertex has no segment and gives
  // -1.
  const Case cases[] = {
      {"outside the stroke", {0, 0, 10, 0}, 2, 0, {}, nullptr, 5, 3, 2.0, kTol},
      {"near the centre line", {0, 0, 10, 0}, 2, 0, {}, nullptr, 5, 0.4, 0.4, kTol},
      {"near the edge", {0, 0, 10, 0}, 2, 0, {}, nullptr, 5, 0.8, 0.2, kTol},
      {"beyond the end", {0, 0, 10, 0}, 0, 0, {}, nullptr, 13, 4, 5.0, kTol},
      {"width factor halves the width", {0, 0, 10, 0}, 4, 0x200, {}, &factor, 5, 3, 2.0, kTol},
      {"zeros are straight", {0, 0, 10, 0}, 2, 0, {0, 0}, nullptr, 5, 3, 2.0, kTol},
      // The approximated half circle of radius 1 about (1, 0), seen from its centre.
      {"bulged", {0, 0, 2, 0}, 0, 0, {1, 0}, nullptr, 1, 0, 1.0, 2e-3},
      {"one vertex", {5, 5}, 2, 0, {}, nullptr, 5, 5, -1.0, 0.0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, c.attribute, c.bulges);
    // The bulged case needs a wider tolerance because the chords of an approximated arc run
    // slightly inside the circle. With 32 chords on the half circle the shortfall is 1 -
    // cos(pi/64), about 0.0012, which is under 2e-3.
    EXPECT_NEAR(p.GetDistanceToPoint(c.t, c.x, c.y), c.expected, c.tol);
  }
}

TEST(Polyline, CopyTakesStaticAndDynamicData) {
  SVORN2DBasePolyline source;
  Fill(source, {0, 0, 10, 0, 10, 10}, 2.5, 0x20F, {0.5, 0, 0});
  double normals[4] = {0, -1, 1, 0};
  ASSERT_TRUE(source.SetEndXYNormals(normals));
  double z[3] = {1, 2, 3};
  ASSERT_TRUE(source.SetZCoords(3, z));
  source.SetSubType(static_cast<enum2DBasePolylineType>(7));
  source.SetLineStyle(static_cast<enumLineStyle>(3));
  source.dataType = 9;
  source.beginExtension = 4;
  source.endExtension = -2;
  source.SetLayer(12);

  SVORN2DBasePolyline copy;
  copy.CopyStaticData(source);
  // The checks below cover the two copy calls as a pair: scalar settings such as width, layer and
  // extensions, and the arrays of coordinates, bulges and end normals.
  copy.CopyDynamicData(source);
  EXPECT_EQ(copy.subType, 7);
  EXPECT_EQ(copy.lineStyle, 3);
  EXPECT_EQ(copy.width, 2.5);
  EXPECT_EQ(copy.attribute, 0x20F);
  EXPECT_EQ(copy.dataType, 9);
  EXPECT_EQ(copy.beginExtension, 4);
  EXPECT_EQ(copy.endExtension, -2);
  EXPECT_EQ(copy.layer, 12);
  ASSERT_EQ(copy.numBulges, 3);
  // The copy owns an array of its own. If both objects held the same pointer, changing or
  // destroying one would reach into the other.
  EXPECT_NE(copy.bulges, source.bulges);
  EXPECT_EQ(copy.GetBulge(0), 0.5);
  ASSERT_NE(copy.endXYNormals, nullptr);
  EXPECT_EQ(copy.endXYNormals[1], -1.0);
  ASSERT_EQ(copy.numXYCoords, 6);
  EXPECT_EQ(copy.GetXYCoord(5), 10.0);
  EXPECT_EQ(copy.GetZCoord(2), 3.0);

  // Copying onto itself keeps everything.
  copy.CopyDynamicData(copy);
  EXPECT_EQ(copy.GetBulge(0), 0.5);
  EXPECT_EQ(copy.endXYNormals[1], -1.0);
  // The source here is the polyline's own array. A setter that freed the old array before copying
  // would read released memory, so the order inside SetBulges matters.
  EXPECT_TRUE(copy.SetBulges(copy.numBulges, copy.bulges));
  EXPECT_EQ(copy.GetBulge(0), 0.5);
}

// ---------------------------------------------------------------------------------------------
// Bulge arcs

TEST(PolylineBulge, ArcOfOneSegment) {
  // The arc is stored counter-clockwise, so a negative bulge swaps the ends: bulge -1 from (0, 0)
  // to (2, 0) is kept as starting at (2, 0), through (1, 1), to (0, 0). Code that walks the arc in
  // path order must turn it round again. For bulge 0.5 the height is 0.5 and the radius (1 + 0.25)
  // / 1 = 1.25, which puts the centre at y = 0.75.
  struct Case {
    std::string id;
    double bulge;
    double cx, cy, radius;
    double sx, sy, ex, ey;
    double midX, midY;  // the arc's point halfway along
  };
  const double r2 = 1.25;
  const Case cases[] = {
      {"half circle", 1, 1, 0, 1, 0, 0, 2, 0, 1, -1},
      {"half circle the other way", -1, 1, 0, 1, 2, 0, 0, 0, 1, 1},
      {"less than a half circle", 0.5, 1, 0.75, r2, 0, 0, 2, 0, 1, -0.5},
      {"less, the other way", -0.5, 1, -0.75, r2, 2, 0, 0, 0, 1, 0.5},
      {"more than a half circle", 2, 1, -0.75, r2, 0, 0, 2, 0, 1, -2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    double ends[4] = {0, 0, 2, 0};
    SVORN2DBaseArc* arc = p.CreateBulgeArc(ends, c.bulge);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetXYCoord(0), c.cx, kTol);
    EXPECT_NEAR(arc->GetXYCoord(1), c.cy, kTol);
    EXPECT_NEAR(arc->GetRadius(), c.radius, kTol);
    // The ends are compared exactly: they must be the given vertices and not points worked out
    // from centre and angle, or neighbouring segments would no longer meet.
    EXPECT_EQ(arc->GetXYCoord(2), c.sx);
    EXPECT_EQ(arc->GetXYCoord(3), c.sy);
    EXPECT_EQ(arc->GetXYCoord(4), c.ex);
    EXPECT_EQ(arc->GetXYCoord(5), c.ey);
    double three[6];
    // Six values are three points, the start, the middle and the end of the arc, so indices 2 and
    // 3 hold the middle. It shows on which side of the chord the arc runs.
    ASSERT_TRUE(arc->GetPolylineApproximation(6, three));
    EXPECT_NEAR(three[2], c.midX, kTol);
    EXPECT_NEAR(three[3], c.midY, kTol);
    // The pointer is passed by reference and set to null, so the caller is not left with a
    // dangling one.
    p.DeleteBulgeArc(arc);
    EXPECT_EQ(arc, nullptr);
  }
}

// For two different ends the two factories complement one another: bulge 0 gives a line and no
// arc, any other bulge in the table an arc and no line. Equal ends or null ends give neither, so a
// caller must be ready for null from both.
TEST(PolylineBulge, NoArcOrLineWhereThereIsNone) {
  struct Case {
    std::string id;
    std::vector<double> ends;
    double bulge;
    bool arc, line;
  };
  const Case cases[] = {
      {"bulge 0 is a line", {0, 0, 2, 0}, 0.0, false, true},
      {"equal ends", {1, 1, 1, 1}, 1.0, false, false},
      {"a bulge is no line", {0, 0, 2, 0}, 0.5, true, false},
      {"null ends", {}, 1.0, false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    p.SetWidth(3);
    std::vector<double> ends = c.ends;
    double* e = ends.empty() ? nullptr : ends.data();
    SVORN2DBaseArc* arc = p.CreateBulgeArc(e, c.bulge);
    EXPECT_EQ(arc != nullptr, c.arc);
    p.DeleteBulgeArc(arc);
    SVORN2DBasePolyline* line = p.CreateBulgeLine(e, c.bulge);
    EXPECT_EQ(line != nullptr, c.line);
    if (line) {
      EXPECT_EQ(line->width, 3.0);
      EXPECT_EQ(line->numXYCoords, 4);
      EXPECT_EQ(line->GetXYCoord(2), 2.0);
      EXPECT_EQ(line->bulges, nullptr);
    }
    p.DeleteBulgeLine(line);
    EXPECT_EQ(line, nullptr);
  }
}

TEST(PolylineBulge, ArcTakesPenAndArcBits) {
  struct Case {
    std::string id;
    int32_t subType;
    unsigned short attribute;
    int32_t arcSubType;
    unsigned short arcAttribute;
  };
  // Of 0x20F the arc keeps 0x200, 0x2 and 0x1 and drops the end-type bits 0x4 and 0x8, leaving
  // 0x203; 0x100 is kept too. The subtype is mapped to the arc's own numbering and not copied: 7
  // and 6 become 1, and 1 becomes 0. The polyline's width becomes the pen width.
  const Case cases[] = {
      {"markup polyline", 7, 0x20F, 1, 0x203},
      {"markup line", 6, 0x100, 1, 0x100},
      {"GDSII path", 1, 0x4, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    p.SetSubType(static_cast<enum2DBasePolylineType>(c.subType));
    p.SetAttribute(c.attribute);
    p.SetWidth(1.5);
    p.SetLayer(4);
    double ends[4] = {0, 0, 2, 0};
    SVORN2DBaseArc* arc = p.CreateBulgeArc(ends, 1);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->subType, c.arcSubType);
    EXPECT_EQ(arc->attribute, c.arcAttribute);
    EXPECT_EQ(arc->penWidth, 1.5);
    EXPECT_EQ(arc->layer, -1);  // nothing else is carried over
    p.DeleteBulgeArc(arc);
  }
}

// ---------------------------------------------------------------------------------------------
// Approximation

TEST(PolylineBulge, Approximation) {
  struct Case {
    std::string id;
    std::vector<double> xy;
    std::vector<double> bulges;
    int count;
    double cx, cy;  // centre of the first segment's arc; the arc's points lie at radius 1
    double side;    // sign of y along the arc
  };
  // The count is in doubles: 33 points for the arc and one more for the last vertex make 34
  // points, 68 values. A side of 0 marks the cases where the output must equal the input.
  const Case cases[] = {
      {"bulge 1 then straight", {0, 0, 2, 0, 4, 0}, {1, 0, 0}, 68, 1, 0, -1},
      {"bulge -1 then straight", {0, 0, 2, 0, 4, 0}, {-1, 0, 0}, 68, 1, 0, 1},
      {"zeros", {0, 0, 2, 0, 4, 0}, {0, 0, 0}, 6, 0, 0, 0},
      {"no array", {0, 0, 2, 0, 4, 0}, {}, 6, 0, 0, 0},
      {"bulge on equal vertices is straight", {0, 0, 0, 0, 4, 0}, {1, 0, 0}, 6, 0, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, 0, 0, c.bulges);
    ASSERT_EQ(p.GetNumCoordsPolylineApproximationWithBulge(33), c.count);
    // The fill value -99 occurs in no case, so a slot that the call leaves unwritten shows up in
    // the comparisons.
    std::vector<double> out(c.count, -99.0);
    ASSERT_TRUE(p.GetPolylineApproximationWithBulge(c.count, out.data(), 33));
    const int points = c.count / 2;
    EXPECT_EQ(out[0], c.xy[0]);
    EXPECT_EQ(out[1], c.xy[1]);
    EXPECT_EQ(out[2 * points - 2], c.xy[c.xy.size() - 2]);
    EXPECT_EQ(out[2 * points - 1], c.xy[c.xy.size() - 1]);
    if (c.side != 0) {
      // 33 points along the half circle from vertex 0 to vertex 1, then vertex 2.
      for (int i = 0; i < 33; ++i) {
        EXPECT_NEAR(std::hypot(out[2 * i] - c.cx, out[2 * i + 1] - c.cy), 1.0, kTol) << i;
        EXPECT_GE(out[2 * i + 1] * c.side, -kTol) << i;
        if (i > 0) {
          // Along this half circle x grows from 0 to 2. An arc with a negative bulge is stored the
          // other way round, so this fails if its points are not reversed on output.
          EXPECT_GT(out[2 * i], out[2 * i - 2]) << i;  // in path order
        }
      }
      // Point 32 is the vertex shared by the arc and the straight segment. It appears once and
      // with its exact coordinates.
      EXPECT_EQ(out[64], 2.0);
      EXPECT_EQ(out[65], 0.0);
    } else {
      for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[i], c.xy[i]) << i;
    }

    SVORN2DBasePolyline* a = p.CreatePolylineApproximationWithBulge(33);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->numXYCoords, c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(a->GetXYCoord(i), out[i]) << i;
    EXPECT_FALSE(a->IsBulges(true));
    p.DeletePolylineApproximationWithBulge(a);
    EXPECT_EQ(a, nullptr);
  }
}

TEST(PolylineBulge, ApproximationCarriesEndNormalsAlongTheArcs) {
  struct Case {
    std::string id;
    std::vector<double> xy;
    std::vector<double> bulges;
    double width;
    bool hasNormals;
    double normals[4];
  };
  // The normals point out of the path at both ends. Bulge 1 leaves (0, 0) downwards, so the start
  // normal is (0, 1), and it reaches (2, 0) upwards, so the end normal is (0, 1) as well. They are
  // needed because the first chord deviates from the arc's tangent, by pi/64 with 32 chords, and
  // would tilt the end. A pair of zeros marks a straight end; with two straight ends or no width
  // there is no array.
  const Case cases[] = {
      {"half circle", {0, 0, 2, 0}, {1, 0}, 1, true, {0, 1, 0, 1}},
      {"half circle the other way", {0, 0, 2, 0}, {-1, 0}, 1, true, {0, -1, 0, -1}},
      {"bulged start, straight end", {0, 0, 2, 0, 4, 0}, {1, 0, 0}, 1, true, {0, 1, 0, 0}},
      {"straight start, bulged end", {0, 0, 2, 0, 4, 0}, {0, 1, 0}, 1, true, {0, 0, 0, 1}},
      {"no width", {0, 0, 2, 0}, {1, 0}, 0, false, {}},
      {"straight ends", {0, 0, 2, 0, 4, 0, 6, 0}, {0, 1, 0, 0}, 1, false, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolyline p;
    Fill(p, c.xy, c.width, 0x1, c.bulges);
    SVORN2DBasePolyline* a = p.CreatePolylineApproximationWithBulge(33);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, c.width);
    EXPECT_EQ(a->attribute, 0x1);
    ASSERT_EQ(a->endXYNormals != nullptr, c.hasNormals);
    if (c.hasNormals) {
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(a->endXYNormals[i], c.normals[i], kTol) << i;
    }
    p.DeletePolylineApproximationWithBulge(a);
  }
}

// Without bulges the result also keeps the Z values and the polyline's own end normals, beside the
// coordinates and attribute.
TEST(PolylineBulge, ApproximationOfAStraightPolylineIsAFullCopy) {
  SVORN2DBasePolyline p;
  Fill(p, {0, 0, 5, 0, 5, 5}, 2, 0x4);
  double normals[4] = {-1, 0, 0, 1};
  ASSERT_TRUE(p.SetEndXYNormals(normals));
  double z[3] = {1, 2, 3};
  ASSERT_TRUE(p.SetZCoords(3, z));
  SVORN2DBasePolyline* a = p.CreatePolylineApproximationWithBulge(33);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->numXYCoords, 6);
  EXPECT_EQ(a->GetXYCoord(4), 5.0);
  EXPECT_EQ(a->GetZCoord(2), 3.0);
  ASSERT_NE(a->endXYNormals, nullptr);
  EXPECT_EQ(a->endXYNormals[3], 1.0);
  EXPECT_EQ(a->attribute, 0x4);
  p.DeletePolylineApproximationWithBulge(a);
}

TEST(PolylineBulge, ApproximationRefusesWrongRequests) {
  SVORN2DBasePolyline bulged;
  Fill(bulged, {0, 0, 2, 0, 4, 0}, 0, 0, {1, 0, 0});
  SVORN2DBasePolyline straight;
  Fill(straight, {0, 0, 2, 0, 4, 0});
  double out[80];
  struct Case {
    std::string id;
    SVORN2DBasePolyline* p;
    int count;
    double* out;
    int arcPoints;
  };
  // The caller must pass exactly the announced count, here 68: a smaller one is refused and not
  // filled in part. The buffer of 80 doubles is large enough for any of these requests.
  const Case cases[] = {
      {"count other than announced", &bulged, 66, out, 33},
      {"count 2", &bulged, 2, out, 33},
      {"null buffer", &bulged, 68, nullptr, 33},
      {"arcPoints 1", &bulged, 68, out, 1},
      {"straight, count other than its values", &straight, 4, out, 33},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(c.p->GetPolylineApproximationWithBulge(c.count, c.out, c.arcPoints));
  }
  EXPECT_EQ(bulged.GetNumCoordsPolylineApproximationWithBulge(1), -1);
  EXPECT_EQ(bulged.GetNumCoordsPolylineApproximationWithBulge(0), -1);
  // Two values per point would overflow an int at this number of points, so the count is refused
  // with -1 and the create method returns null.
  EXPECT_EQ(bulged.GetNumCoordsPolylineApproximationWithBulge(INT_MAX), -1);
  EXPECT_EQ(bulged.CreatePolylineApproximationWithBulge(1), nullptr);
  EXPECT_EQ(bulged.CreatePolylineApproximationWithBulge(INT_MAX), nullptr);
  // Two points per arc is the chord.
  EXPECT_EQ(bulged.GetNumCoordsPolylineApproximationWithBulge(2), 6);
  // The number of points per arc is not looked at when there is no arc, so 1 is accepted here and
  // refused for the bulged polyline.
  EXPECT_EQ(straight.GetNumCoordsPolylineApproximationWithBulge(1), 6);
}

// ---------------------------------------------------------------------------------------------
// Bad values: every operation gives some clean result, within the buffers it was given.

TEST(Polyline, BadValuesGiveCleanResults) {
  // Near the largest double, about 1.8e308: a single coordinate is finite, but the difference big
  // - (-big) overflows to infinity. In the same way the bulge 1e200 overflows when squared.
  const double big = 1e308;
  struct Case {
    std::string id;
    std::vector<double> xy;
    std::vector<double> bulges;
    double width;
  };
  const Case cases[] = {
      {"NaN vertex", {0, 0, kNaN, 5, 10, 0}, {}, 2},
      {"infinite vertices", {0, 0, kInf, 0, 10, -kInf}, {}, 2},
      {"huge vertices", {big, 0, -big, 0, big, big}, {}, 2},
      {"NaN bulges", {0, 0, 5, 0, 10, 0}, {kNaN, kNaN, 0}, 2},
      {"infinite bulges", {0, 0, 5, 0, 10, 0}, {kInf, -kInf, 0}, 2},
      {"huge and tiny bulges", {0, 0, 5, 0, 10, 0}, {1e200, 1e-300, 0}, 2},
      {"bulges on huge vertices", {big, 0, -big, 0, big, big}, {0.5, -3, 0}, 2},
      {"NaN width", {0, 0, 5, 0, 5, 5}, {0.5, 0, 0}, kNaN},
      {"infinite width", {0, 0, 5, 0, 5, 5}, {}, kInf},
      {"negative width", {0, 0, 5, 0, 5, 5}, {0, -1, 0}, -3},
      {"subnormal width", {0, 0, 5, 0, 5, 5}, {}, 1e-320},
      {"bulge array shorter", {0, 0, 5, 0, 5, 5, 0, 5}, {1}, 2},
      {"bulge array longer", {0, 0, 5, 0}, {1, 1, 1, 1, 1, 1}, 2},
      {"NaN disc", {0, 0, kNaN, 0, 0, 0}, {1, 1, 0}, 2},
      {"all equal", {4, 4, 4, 4, 4, 4}, {1, 1, 0}, 2},
      {"hairpin", {0, 0, 10, 0, 0, 1e-12, 10, 2e-12}, {}, 2},
  };
  Transform nanT;
  nanT.m00 = kNaN;
  nanT.translationOnly = false;
  nanT.widthScale = kNaN;
  Transform hugeT;
  hugeT.m00 = hugeT.m11 = 1e300;
  hugeT.translationOnly = false;
  hugeT.widthScale = 1e300;
  Transform mirror;
  mirror.m00 = -1;
  mirror.translationOnly = false;
  Transform* transforms[] = {nullptr, &nanT, &hugeT, &mirror};
  const unsigned short attributes[] = {0, 0x1, 0x2, 0x4, 0x8, 0x202, 0x201};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    for (unsigned short attribute : attributes) {
      SVORN2DBasePolyline p;
      Fill(p, c.xy, c.width, attribute, c.bulges);
      // The box takes an extension by its size, and the size of INT32_MIN does not fit into 32
      // bits. These limits also meet each width and end type in the tables.
      p.beginExtension = INT32_MIN;
      p.endExtension = INT32_MAX;
      for (Transform* t : transforms) {
        double b[4];
        // The results are not compared from here on, since there is no meaningful value to expect.
        // What is tested is that the calls return and keep to their buffers.
        p.GetBoundingBox(b[0], b[1], b[2], b[3], 0, t);
        p.GetBoundingBoxWithBulges(b[0], b[1], b[2], b[3], 0, t);
        p.GetDistanceToPoint(t, 1, 1);
        const int count = p.GetNumCoordsPolygonOutline(33);
        ASSERT_GE(count, -1);
        if (count > 0) {
          // An upper limit before the allocation, so that a runaway count fails the test instead
          // of asking for a huge buffer.
          ASSERT_LT(count, 100000);
          std::vector<double> out(count);
          p.GetPolygonOutline(count, out.data(), t, 33);
          // The variants are called whatever end type the attribute selects, with the count
          // announced for the selected one. They have to cope with a count that is not their own
          // and stay within it.
          p.GetPolygonOutlineEndTypeSquared(count, out.data(), t);
          p.GetPolygonOutlineEndTypeSquaredExtended(count, out.data(), t);
          p.GetPolygonOutlineEndTypeSquaredUserDefined(count, out.data(), t);
          p.GetPolygonOutlineEndTypeRoundedExtended(count, out.data(), t);
          p.GetPolygonOutlineWithBulge(count, out.data(), t, 33);
        }
      }
      p.GetXYLength();
      p.GetXYLengthWithBulge();
      p.GetNumVericesWithoutRepetitions();
      const int k = p.GetNumCoordsPolylineApproximationWithBulge(33);
      if (k > 0) {
        std::vector<double> out(k);
        p.GetPolylineApproximationWithBulge(k, out.data(), 33);
      }
      SVORN2DBasePolyline* a = p.CreatePolylineApproximationWithBulge(33);
      p.DeletePolylineApproximationWithBulge(a);
      // Each case has at least two vertices, so four values can be read. A new case with one
      // vertex would read past the end here.
      double ends[4] = {c.xy[0], c.xy[1], c.xy[2], c.xy[3]};
      SVORN2DBaseArc* arc = p.CreateBulgeArc(ends, p.GetBulge(0));
      p.DeleteBulgeArc(arc);
      // Joining onto a copy of itself reversed, and onto an integer polyline.
      SVORN2DBasePolyline other, integer;
      other.CopyStaticData(p);
      other.CopyDynamicData(p);
      p.Attach(other);
      int iv[4] = {0, 0, 5, 0};
      integer.SetXYCoords(4, iv);
      // Gives the integer polyline the width and attribute of the case, so that joining is tried
      // with matching settings but different coordinate types.
      integer.CopyStaticData(p);
      integer.Attach(p);
    }
  }
}
