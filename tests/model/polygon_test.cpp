/*
 * Runs a polygon through construction, copying and its geometric queries. Fill stores a flat x, y
 * list, and the queries take an optional transformation that moves the stored coordinates before
 * they are compared with a point, rectangle or axis; a null pointer leaves them as stored. A
 * square without its repeated first vertex still has an inside, but its distance is measured to
 * the stored edges only. Failed queries report false, -1 or no axis, and the last test puts lists
 * too short for a ring through them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "polygon.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using Transformation = SVORN2DBaseTransformation;
using Values = std::vector<double>;

constexpr double kTol = 1e-12;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The first vertex is not repeated, so the left edge from (0, 1) to (0, 0) is missing from the
// stored chain; the distance cases depend on that.
const Values kUnitSquare = {0, 0, 1, 0, 1, 1, 0, 1};
const Values kUnitSquareClockwise = {0, 0, 0, 1, 1, 1, 1, 0};




// Takes a copy, so the setter never gets a pointer into the shared constants. An empty list leaves
// the polygon without coordinates. A failed ASSERT_TRUE ends only this helper; the calling test
// carries on.
void Fill(SVORN2DBasePolygon& polygon, Values values) {
  if (values.empty()) return;
  ASSERT_TRUE(polygon.SetXYCoords(static_cast<int>(values.size()), values.data()));
}

// The queries take a non-const transformation pointer; each case keeps its own copy.
struct OptionalT {
  std::optional<Transformation> t;
  // The pointer leads into this object and lasts only as long as the case row. Because get is not
  // const, the tables using it are not const either.
  Transformation* get() { return t ? &*t : nullptr; }
};

enumPolarSystemAngleRange Range(int32_t value) {
  return static_cast<enumPolarSystemAngleRange>(value);
}

}  // namespace

TEST(Polygon, NewPolygon) {
  SVORN2DBasePolygon polygon;
  EXPECT_EQ(polygon.GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_EQ(polygon.GetBaseEntity2DFlag(), VORN_FLAG_POLYGON);
  EXPECT_EQ(polygon.subType, Polygon2DTypeNone);
  EXPECT_TRUE(polygon.polarity);
  EXPECT_EQ(polygon.dataType, 0);
  EXPECT_EQ(polygon.attribute, 0);
  Fill(polygon, kUnitSquare);
  EXPECT_FALSE(polygon.IsCircle(0.0, 4));
}

// The subtype, polarity, attribute and data type are set to values a new polygon does not have, so
// a field left out of the copy shows up. Fields and coordinates travel in separate calls, and a
// full copy needs both.
TEST(Polygon, CopiesItsOwnFieldsAndCoordinates) {
  SVORN2DBasePolygon source;
  Fill(source, kUnitSquare);
  source.SetSubType(Polygon2DTypeGDSIIBoundary);
  source.SetPolarity(false);
  source.SetAttribute(0x1234);
  source.dataType = -7;
  source.SetLayer(12);
  source.SetRGBColor(1, 2, 3);

  SVORN2DBasePolygon copy;
  copy.CopyStaticData(source);
  EXPECT_EQ(copy.subType, Polygon2DTypeGDSIIBoundary);
  EXPECT_FALSE(copy.polarity);
  EXPECT_EQ(copy.attribute, 0x1234);
  EXPECT_EQ(copy.dataType, -7);
  EXPECT_EQ(copy.layer, 12);
  EXPECT_EQ(copy.green, 2);
  EXPECT_EQ(copy.numXYCoords, 0);  // coordinates are dynamic data

  copy.CopyDynamicData(source);
  ASSERT_EQ(copy.numXYCoords, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(copy.GetXYCoord(i), kUnitSquare[i]);

  // Through the base interface only the base's static data is copied.
  SVORN2DBasePolygon other;
  // The cast selects the overload at compile time, so the argument's static type decides what is
  // copied, even though source really is a polygon.
  other.CopyStaticData(static_cast<SVORN2DBaseEntity const&>(source));
  EXPECT_EQ(other.layer, 12);
  EXPECT_EQ(other.subType, Polygon2DTypeNone);
}

// The cases fit a rule that a point is inside when its winding number is not zero, whatever the
// sign, so both orientations of the square and both lobes of the bow tie count. The square wound
// twice rules out parity: its winding number 2 is even, yet the centre must be inside.
TEST(Polygon, IsPointInside) {
  struct Case {
    const char* id;
    Values values;
    OptionalT t;
    double x, y;
    bool inside;
  };
  Case cases[] = {
      {"unit square, centre", kUnitSquare, {}, 0.5, 0.5, true},
      {"unit square, right of it", kUnitSquare, {}, 1.5, 0.5, false},
      {"clockwise square, centre", kUnitSquareClockwise, {}, 0.5, 0.5, true},
      {"clockwise square, right of it", kUnitSquareClockwise, {}, 1.5, 0.5, false},
      {"first vertex repeated at the end", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {}, 0.5, 0.5, true},
      {"L shape, in the arm", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, {}, 0.5, 1.5, true},
      {"L shape, in the notch", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, {}, 1.5, 1.5, false},
      {"area wound twice", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}, {}, 0.5, 0.5, true},
      {"bow tie, clockwise lobe", {0, 0, 2, 2, 2, 0, 0, 2}, {}, 1.8, 1.0, true},
      {"bow tie, counter-clockwise lobe", {0, 0, 2, 2, 2, 0, 0, 2}, {}, 0.2, 1.0, true},
      {"bow tie, above the crossing", {0, 0, 2, 2, 2, 0, 0, 2}, {}, 1.0, 1.8, false},
      {"translated square, moved point", kUnitSquare, {Translation(10, 0)}, 10.5, 0.5, true},
      {"translated square, original point", kUnitSquare, {Translation(10, 0)}, 0.5, 0.5, false},
      {"mirrored square", kUnitSquare, {MirrorY()}, 0.5, -0.5, true},
      {"stray odd value is ignored", {0, 0, 1, 0, 1, 1, 0, 1, 7}, {}, 0.5, 0.5, true},
      {"NaN query point", kUnitSquare, {}, kNaN, 0.5, false},
      {"NaN vertex", {kNaN, 0, 1, 0, 1, 1, 0, 1}, {}, 0.5, 0.5, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    EXPECT_EQ(polygon.IsPointInside(c.t.get(), c.x, c.y), c.inside);
  }
}

// Products of these coordinates reach 100000 * 100000 = 1e10, beyond the 2147483647 a 32-bit int
// holds, so arithmetic on the stored integers must be done in a wider type.
TEST(Polygon, IsPointInsideOnIntegerStore) {
  SVORN2DBasePolygon polygon;
  int values[] = {0, 0, 100000, 0, 100000, 100000, 0, 100000};
  ASSERT_TRUE(polygon.SetXYCoords(8, values));
  EXPECT_TRUE(polygon.IsPointInside(nullptr, 50000, 99999));
  EXPECT_FALSE(polygon.IsPointInside(nullptr, 50000, 100001));
}

// Outside, the answer is the distance to the nearest edge; inside it is half of that, so (0.5,
// 0.2) in the unit square is 0.2 from the bottom and gives 0.1. A result of -1 means nothing could
// be measured.
TEST(Polygon, GetDistanceToPoint) {
  struct Case {
    const char* id;
    Values values;
    OptionalT t;
    double x, y;
    double distance;
  };
  // For the triangle, (-1, 2) is 3 / sqrt(2), about 2.12, from the line x + y = 4, while the
  // absent edge on x = 0 would give 1. The last row is not halved, because the inside test answers
  // false for that same polygon and point.
  Case cases[] = {
      {"inside: half the distance to the bottom edge", kUnitSquare, {}, 0.5, 0.2, 0.1},
      {"outside: distance to the right edge", kUnitSquare, {}, 1.5, 0.5, 0.5},
      {"on an edge: 0, not halved", kUnitSquare, {}, 0.5, 0.0, 0.0},
      // The chain is measured open: without a repeated first vertex the edge from the last
      // vertex back to the first is not an edge of the distance.
      {"triangle: no closing edge", {0, 0, 4, 0, 0, 4}, {}, -1, 2, 3 / std::numbers::sqrt2},
      {"square near its missing closing edge", kUnitSquare, {}, 0.05, 0.5, 0.25},
      {"closed ring near its closing edge", {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {}, 0.05, 0.5, 0.025},
      {"scaled square, inside", kUnitSquare, {Scaling(2)}, 1.0, 0.4, 0.2},
      {"mirrored square, outside", kUnitSquare, {MirrorY()}, 0.5, 1.0, 1.0},
      {"single vertex: plain distance", {3, 4}, {}, 0, 0, 5},
      {"NaN query point", kUnitSquare, {}, kNaN, 0, -1},
      // Segments touching a NaN vertex measure nothing; the rest of the chain still does.
      {"NaN first vertex", {kNaN, 0, 1, 0, 1, 1, 0, 1}, {}, 0.5, 0.5, 0.5},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    EXPECT_NEAR(polygon.GetDistanceToPoint(c.t.get(), c.x, c.y), c.distance, kTol);
  }
}

// Bit 0x8 puts the centre of the bounding box first, 0x4 puts it last, and the vertices come with
// bit 0x1 or when flags is 0. With 0xD the centre appears twice, giving 1 + 4 + 1 = 6 points. The
// centre, like a vertex, is left out when it lies outside the rectangle.
TEST(Polygon, VerticesInsideRect) {
  const Values square = {0, 0, 2, 0, 2, 2, 0, 2};  // box centre (1, 1)
  struct Case {
    const char* id;
    OptionalT t;
    double xmin, ymin, xmax, ymax;
    unsigned long flags;
    // Counts doubles, not points: 4 holds two points and 1 holds none. Running out of room returns
    // false but keeps the points already written, while the counting form has no such limit and
    // still answers 5.
    int capacity;
    bool result;
    Values points;  // what is appended
    int count;      // what the counting form answers
  };
  Case cases[] = {
      {"flags 0: the vertices", {}, -1, -1, 3, 3, 0x0, 20, true, square, 4},
      {"0x8 | 0x4: the centre first and last", {}, -1, -1, 3, 3, 0xC, 20, true, {1, 1, 1, 1}, 2},
      {"0x8 alone: the centre, no vertex", {}, -1, -1, 3, 3, 0x8, 20, true, {1, 1}, 1},
      {"9: the centre, then the vertices", {}, -1, -1, 3, 3, 0x9, 20, true,
       {1, 1, 0, 0, 2, 0, 2, 2, 0, 2}, 5},
      {"0xD: centre, vertices, centre", {}, -1, -1, 3, 3, 0xD, 20, true,
       {1, 1, 0, 0, 2, 0, 2, 2, 0, 2, 1, 1}, 6},
      {"bounds are inclusive; centre outside", {}, 1.5, -1, 2, 3, 0x9, 20, true, {2, 0, 2, 2}, 2},
      {"only the centre in the rectangle", {}, 0.5, 0.5, 1.5, 1.5, 0x9, 20, true, {1, 1}, 1},
      {"translated", {Translation(10, 10)}, 9, 9, 11, 11, 0x9, 20, true, {11, 11, 10, 10}, 2},
      {"buffer full after two points", {}, -1, -1, 3, 3, 0x9, 4, false, {1, 1, 0, 0}, 5},
      {"no room for the leading centre", {}, -1, -1, 3, 3, 0x9, 1, false, {}, 5},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, square);
    std::vector<double> storage(c.capacity > 0 ? c.capacity : 1, -99.0);
    double* buffer = storage.data();
    int fill = 0;
    EXPECT_EQ(polygon.GetVerticesInsideRect(c.t.get(), fill, c.capacity, buffer, c.xmin, c.ymin,
                                            c.xmax, c.ymax, c.flags),
              c.result);
    ASSERT_EQ(fill, static_cast<int>(c.points.size()));
    for (int i = 0; i < fill; ++i) EXPECT_EQ(buffer[i], c.points[i]) << "value " << i;
    if (fill < c.capacity) {
      EXPECT_EQ(buffer[fill], -99.0);  // nothing written beyond the fill
    }
    EXPECT_EQ(polygon.GetNumVerticesInsideRect(c.t.get(), c.xmin, c.ymin, c.xmax, c.ymax, c.flags),
              c.count);
  }
}

// A capacity of 16 has room for all five points, so only the null pointer can make the call fail.
TEST(Polygon, VerticesInsideRectRefusesANullBuffer) {
  SVORN2DBasePolygon polygon;
  Fill(polygon, kUnitSquare);
  double* buffer = nullptr;
  int fill = 0;
  EXPECT_FALSE(polygon.GetVerticesInsideRect(nullptr, fill, 16, buffer, -1, -1, 2, 2, 0x9));
  EXPECT_EQ(fill, 0);
}

TEST(Polygon, PolygonOutline) {
  struct Case {
    const char* id;
    Values values;
    OptionalT t;
    int n;            // asked for; the buffer holds max(n, 1) values
    bool nullBuffer;
    bool result;
    Values expected;  // the buffer after a successful call
  };
  // The count must equal the stored one exactly, so a larger buffer is refused too. Only whole
  // pairs are transformed: of the 7 values, the pair (0, 1) becomes (1, 2) and the single 9 at the
  // end is copied unchanged.
  Case cases[] = {
      {"square as stored", kUnitSquare, {}, 8, false, true, kUnitSquare},
      {"square translated", kUnitSquare, {Translation(1, 2)}, 8, false, true,
       {1, 2, 2, 2, 2, 3, 1, 3}},
      {"square scaled", kUnitSquare, {Scaling(3)}, 8, false, true, {0, 0, 3, 0, 3, 3, 0, 3}},
      {"stray odd value passed as stored", {0, 0, 1, 0, 0, 1, 9}, {Translation(1, 1)}, 7, false,
       true, {1, 1, 2, 1, 1, 2, 9}},
      {"count too small", kUnitSquare, {}, 6, false, false, {}},
      {"count too large", kUnitSquare, {}, 10, false, false, {}},
      {"null buffer", kUnitSquare, {}, 8, true, false, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    EXPECT_EQ(polygon.GetNumCoordsPolygonOutline(), static_cast<int>(c.values.size()));
    std::vector<double> outline(c.n > 0 ? c.n : 1, -99.0);
    std::vector<double> created(outline);
    double* out = c.nullBuffer ? nullptr : outline.data();
    double* out2 = c.nullBuffer ? nullptr : created.data();
    EXPECT_EQ(polygon.GetPolygonOutline(c.n, out, c.t.get()), c.result);
    // Both methods must agree in result and contents, so a change to one has to be matched in the
    // other.
    EXPECT_EQ(polygon.CreateTransformedPolygonCoords(c.n, out2, c.t.get()), c.result);
    if (c.result) {
      EXPECT_EQ(outline, c.expected);
      EXPECT_EQ(created, c.expected);
    } else {
      for (double v : outline) EXPECT_EQ(v, -99.0);
    }
  }
}

TEST(Polygon, GetCircleFromBoundingBox) {
  struct Case {
    const char* id;
    Values values;
    OptionalT t;
    double diameter;
    double cx, cy;  // when a diameter is found
  };
  // The box decides, not the shape: the diamond spans -2 to 2 both ways and yields diameter 4
  // about (0, 0). The transformation comes first, so 1 to 5 scaled by 2 gives 2 to 10, diameter 8
  // and centre 6. Two infinite sides still give -1.
  Case cases[] = {
      {"4 x 4 square", {1, 1, 5, 1, 5, 5, 1, 5}, {}, 4, 3, 3},
      {"4 x 4.0001 is no square", {1, 1, 5, 1, 5, 5.0001, 1, 5.0001}, {}, -1, 0, 0},
      {"diamond with a square box", {2, 0, 0, 2, -2, 0, 0, -2}, {}, 4, 0, 0},
      {"scaled by 2", {1, 1, 5, 1, 5, 5, 1, 5}, {Scaling(2)}, 8, 6, 6},
      {"translated", {1, 1, 5, 1, 5, 5, 1, 5}, {Translation(-3, 1)}, 4, 0, 4},
      {"flat box", {0, 0, 4, 0, 2, 0}, {}, -1, 0, 0},
      {"NaN vertex", {kNaN, 0, 4, 0, 4, 4, 0, 4}, {}, -1, 0, 0},
      {"infinite box", {0, 0, kInf, 0, kInf, kInf, 0, kInf}, {}, -1, 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    double cx = -99, cy = -99;
    EXPECT_EQ(polygon.GetCircleFromBoundingBox(cx, cy, c.t.get()), c.diameter);
    // Without a diameter the centre arguments keep what the caller put there.
    EXPECT_EQ(cx, c.diameter > 0 ? c.cx : -99);
    EXPECT_EQ(cy, c.diameter > 0 ? c.cy : -99);
  }
}

TEST(Polygon, IsIntersectingAxes) {
  struct Case {
    const char* id;
    Values values;
    OptionalT t;
    bool xAxis, yAxis;
  };
  // Touching is enough: a top side on y = 0 reaches the x axis, and a single point at the origin
  // reaches both. The translated square spans x from -0.5 to 0.5 and y from 2 to 3, so it meets
  // the y axis alone.
  Case cases[] = {
      {"box from y = -1 to 0 reaches the x axis", {1, -1, 2, -1, 2, 0, 1, 0}, {}, true, false},
      {"box from x = -1 to 0 reaches the y axis", {-1, 1, 0, 1, 0, 2, -1, 2}, {}, false, true},
      {"box above the x axis", {0.5, 0.5, 1, 0.5, 1, 1}, {}, false, false},
      {"box around the origin", {-1, -1, 1, -1, 1, 1}, {}, true, true},
      {"translated onto the y axis", kUnitSquare, {Translation(-0.5, 2)}, false, true},
      {"single point at the origin", {0, 0}, {}, true, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    EXPECT_EQ(polygon.IsIntersectingXAxis(c.t.get()), c.xAxis);
    EXPECT_EQ(polygon.IsIntersectingYAxis(c.t.get()), c.yAxis);
  }
}

TEST(Polygon, DoesSingularPolarSemiAxisIntersectPolygon) {
  struct Case {
    const char* id;
    Values values;
    OptionalT t;
    int32_t range;
    int32_t angleRange;
    double cx, cy;
    bool crosses;
    enumSingularSemiAxis axis;
  };
  // The transformation moves the polygon but not the polar centre. In the range 1 row the bottom
  // edge y = 1 passes below the centre (1.5, 1.5) and meets -y; shifted by (5, 5) the square
  // misses it, yet the axis is still reported.
  Case cases[] = {
      {"two vertices", {0, 0, 1, 1}, {}, 6, 0, 0, 0, false, SingularSemiAxisNone},
      {"unit square moved onto the centre, range 6", kUnitSquare, {Translation(-0.5, -0.5)}, 6, 0,
       0, 0, true, SingularSemiAxisPositiveX},
      {"square beside the centre, range 0", {1, 1, 2, 1, 2, 2, 1, 2}, {}, 0, 0, 0, 0, false,
       SingularSemiAxisNegativeX},
      {"range 1 takes the system's range 5", {1, 1, 2, 1, 2, 2, 1, 2}, {}, 1, 5, 1.5, 1.5, true,
       SingularSemiAxisNegativeY},
      {"the transformation moves it away", {1, 1, 2, 1, 2, 2, 1, 2}, {Translation(5, 5)}, 1, 5,
       1.5, 1.5, false, SingularSemiAxisNegativeY},
      {"an odd count is refused", {0, 0, 1, 0, 1, 1, 5}, {}, 0, 0, 0, 0, false,
       SingularSemiAxisNone},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    SVORN2DPolarSystemTransformation polar;
    polar.angleRange = Range(c.angleRange);
    polar.centerX = c.cx;
    polar.centerY = c.cy;
    auto axis = static_cast<enumSingularSemiAxis>(42);
    EXPECT_EQ(polygon.DoesSingularPolarSemiAxisIntersectPolygon(axis, polar, Range(c.range),
                                                                c.t.get()),
              c.crosses);
    EXPECT_EQ(axis, c.axis);
  }
}

// Polygons with fewer values than a ring needs answer every query cleanly.
TEST(Polygon, TooFewValues) {
  struct Case {
    const char* id;
    Values values;
    double distance;  // from (3, 4)
    // One complete x, y pair is enough for a bounding box, even one of zero size; a lone value is
    // not.
    bool hasBox;
  };
  const Case cases[] = {
      {"no values", {}, -1, false},
      {"one value", {1}, -1, false},
      {"one vertex", {0, 0}, 5, true},
      {"two vertices", {0, 0, 3, 0}, 4, true},
      {"two vertices and a stray value", {0, 0, 3, 0, 8}, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon polygon;
    Fill(polygon, c.values);
    EXPECT_FALSE(polygon.IsPointInside(nullptr, 1, 0));
    EXPECT_EQ(polygon.GetDistanceToPoint(nullptr, 3, 4), c.distance);
    EXPECT_EQ(polygon.GetNumCoordsPolygonOutline(), -1);
    double out[8] = {};
    // This is the stored count, which the outline accepts for a full ring, so the refusal below
    // comes from there being fewer than six values.
    const int n = static_cast<int>(c.values.size());
    EXPECT_FALSE(polygon.GetPolygonOutline(n, out, nullptr));
    EXPECT_FALSE(polygon.GetPolygonOutline(-1, out, nullptr));
    EXPECT_FALSE(polygon.CreateTransformedPolygonCoords(6, out, nullptr));
    double cx = 0, cy = 0;
    EXPECT_EQ(polygon.GetCircleFromBoundingBox(cx, cy, nullptr), -1);
    // The complete vertices in these rows have y = 0, so having a box and reaching the x axis
    // coincide here.
    EXPECT_EQ(polygon.IsIntersectingXAxis(nullptr), c.hasBox);
    double* buffer = out;
    int fill = 0;
    EXPECT_EQ(polygon.GetVerticesInsideRect(nullptr, fill, 8, buffer, -10, -10, 10, 10, 0x9),
              c.hasBox);
    EXPECT_EQ(polygon.GetNumVerticesInsideRect(nullptr, -10, -10, 10, 10, 0x8), c.hasBox ? 1 : 0);
    SVORN2DPolarSystemTransformation polar;
    // Starts as a real axis, so the None checked below can only come from the call.
    auto axis = SingularSemiAxisPositiveY;
    EXPECT_FALSE(polygon.DoesSingularPolarSemiAxisIntersectPolygon(axis, polar, Range(0), nullptr));
    EXPECT_EQ(axis, SingularSemiAxisNone);
  }
}
