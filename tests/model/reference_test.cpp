/*
 * Places a box-shaped structure through single and array references and compares the resulting
 * points, boxes and outlines with values worked out by hand, then looks at what a copy keeps.
 * References get the structure as a raw pointer while the test goes on owning it, so it is
 * declared first and destroyed last. An array's outline is state shared by its calls: once worked
 * out, it answers later box requests, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "model_fixtures.h"
#include "reference.h"

using namespace quillon_test;

namespace {
constexpr double kPi = std::numbers::pi;

// The square starts at the structure's own origin and `size` is its side, so with 5 an unrotated
// element covers 5 units right of and above the point where its origin lands.
std::unique_ptr<SVORN2DBaseStructure> MakeUnitCell(double size) {
  auto s = std::make_unique<SVORN2DBaseStructure>();
  SetChildren(*s, {MakeBoxEntity(0, 0, size, size)});
  return s;
}
}  // namespace

// In the first case (1, 0) is unchanged by negating y, turns to (0, 1), doubles to (0, 2) and
// moves to (10, 2). Turning before mirroring would give (10, -2) instead, so the case pins the
// order.
TEST(References, PlacementMirrorsRotatesScalesThenTranslates) {
  struct Case {
    const char* name;
    uint16_t reflection;
    double angle, scale;
    bool hasOrigin;
    double px, py, ex, ey;
  } cases[] = {
      {"mirror y, quarter turn, scale 2: (1, 0)", 1, kPi / 2, 2, true, 1, 0, 10, 2},
      {"mirror y, quarter turn, scale 2: (0, 1)", 1, kPi / 2, 2, true, 0, 1, 12, 0},
      {"mirror x", 2, 0, 1, true, 1, 1, 9, 1},
      {"no XY values places at the origin", 0, 0, 1, false, 3, 4, 3, 4},
      {"no XY values, rotated", 0, kPi / 2, 1, false, 1, 0, 0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    SVORN2DBaseEntityReference r;
    if (c.hasOrigin) {
      double v[2] = {10, 0};
      r.SetXYCoords(2, v);
    }
    r.reflectionFlags = c.reflection;
    r.angle = c.angle;
    r.scale = c.scale;
    SVORN2DBaseTransformation t = r.Create2DBaseTransformation(0.25);
    // The argument comes through untouched: a reference scale of 2 does not multiply it.
    EXPECT_EQ(t.widthScale, 0.25);
    double x = c.px, y = c.py;
    t.ApplyTransformationToPoint(x, y);
    EXPECT_NEAR(x, c.ex, 1e-12);
    EXPECT_NEAR(y, c.ey, 1e-12);
  }
}

TEST(References, EntityReferenceBoxes) {
  auto cell = MakeUnitCell(5);
  SVORN2DBaseEntityReference unresolved;
  Box b{};
  EXPECT_FALSE(ExactBox(unresolved, b));
  EXPECT_FALSE(FastBox(unresolved, b));

  std::unique_ptr<SVORN2DBaseEntityReference> r(MakeReference(cell.get(), 10, 0));
  r->angle = kPi / 2;
  ASSERT_TRUE(ExactBox(*r, b));
  // The quarter turn takes the cell to x -5..0 and y 0..5; the origin (10, 0) then moves it to x
  // 5..10.
  EXPECT_BOX_NEAR(b, 5, 0, 10, 5, 1e-12);
  SVORN2DBaseTransformation outer = Translation(0, 100);
  ASSERT_TRUE(FastBox(*r, b, &outer));
  EXPECT_BOX_NEAR(b, 5, 100, 10, 105, 1e-12);
}

TEST(References, ArrayElementsAndOutline) {
  auto cell = MakeUnitCell(5);
  struct Case {
    const char* name;
    double angle, scale;
    int col, row;
    double ex, ey;  // where the structure's origin lands for that element
    bool outlineExpected;
    // Four corners as x, y pairs, starting at the lower left corner in the structure's own axes;
    // after a quarter turn that corner is the lower right one, (20, 0).
    double outline[8];
  } cases[] = {
      {"plain", 0, 1, 2, 1, 20, 10, true, {0, 0, 25, 0, 25, 15, 0, 15}},
      // The steps follow p1 - p0 and p2 - p0 whatever the rotation.
      {"quarter turn", kPi / 2, 1, 1, 0, 10, 0, true, {20, 0, 20, 15, -5, 15, -5, 0}},
      // A singular placement steps by |p1 - p0| / cols along x and |p2 - p0| / rows along y of
      // the structure, then collapses to the origin.
      {"scale 0", 0, 0, 2, 1, 0, 0, true, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SVORN2DBaseArrayReference> a(MakeArray(cell.get(), 3, 2, {0, 0, 30, 0, 0, 20}));
    a->angle = c.angle;
    a->scale = c.scale;
    // The pitch is the span divided by the count, 30 / 3 = 10 and 20 / 2 = 10, so p1 lies one
    // pitch past the last column. Element (2, 1) lands at (20, 10).
    SVORN2DBaseTransformation e = a->Create2DBaseTransformationForElement(c.col, c.row, 0.5);
    EXPECT_EQ(e.widthScale, 0.5);
    double x = 0, y = 0;
    e.ApplyTransformationToPoint(x, y);
    EXPECT_NEAR(x, c.ex, 1e-12);
    EXPECT_NEAR(y, c.ey, 1e-12);
    // The outline ends with the last element's far edge, not at p1 or p2: 2 * 10 + 5 = 25 across
    // and 10 + 5 = 15 up.
    ASSERT_EQ(a->SetArrayOutline(), c.outlineExpected);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(a->outline[i], c.outline[i], 1e-12) << "value " << i;
  }
}

TEST(References, ArrayBoxAndItsFallbacks) {
  auto cell = MakeUnitCell(5);
  std::unique_ptr<SVORN2DBaseArrayReference> a(MakeArray(cell.get(), 3, 2, {0, 0, 30, 0, 0, 20}));
  Box b{};
  SVORN2DBaseTransformation outer = Translation(1, 1);
  ASSERT_TRUE(ExactBox(*a, b, 0, &outer));
  EXPECT_BOX_NEAR(b, 1, 1, 26, 16, 1e-12);
  ASSERT_TRUE(FastBox(*a, b));
  EXPECT_BOX_NEAR(b, 0, 0, 25, 15, 1e-12);

  // The outline is kept: later count changes do not move it.
  a->SetNumCols(100);
  // An outline worked out anew for 100 columns would reach 99 * 0.3 + 5 = 34.7 in x, so 25 shows
  // that the kept one answers.
  ASSERT_TRUE(ExactBox(*a, b));
  EXPECT_BOX_NEAR(b, 0, 0, 25, 15, 1e-12);

  // No columns: no outline, and the box of p0, p1, p2 and p1 + p2 - p0 answers.
  std::unique_ptr<SVORN2DBaseArrayReference> none(MakeArray(cell.get(), 0, 2, {0, 0, 30, 0, 0, 20}));
  EXPECT_FALSE(none->SetArrayOutline());
  ASSERT_TRUE(ExactBox(*none, b));
  EXPECT_BOX_NEAR(b, 0, 0, 30, 20, 0);
  // Element placement with a count of 0 steps by 0 in that direction instead of dividing.
  SVORN2DBaseTransformation e = none->Create2DBaseTransformationForElement(1, 1, 0);
  double x = 0, y = 0;
  e.ApplyTransformationToPoint(x, y);
  EXPECT_TRUE(std::isfinite(x));
  EXPECT_NEAR(x, 0, 1e-12);
  // The rows still count 2, so one row up is 20 / 2 = 10 although the column step is 0.
  EXPECT_NEAR(y, 10, 1e-12);

  // Without exactly six values or a target there is no box at all.
  std::unique_ptr<SVORN2DBaseArrayReference> four(MakeArray(cell.get(), 3, 2, {0, 0, 30, 0}));
  EXPECT_FALSE(ExactBox(*four, b));
  EXPECT_FALSE(four->SetArrayOutline());
  std::unique_ptr<SVORN2DBaseArrayReference> loose(MakeArray(nullptr, 3, 2, {0, 0, 30, 0, 0, 20}));
  EXPECT_FALSE(ExactBox(*loose, b));
  // All six values are present here, so the null target alone makes the direct call fail as well.
  EXPECT_FALSE(loose->GetBoundingBoxBasedOnXYCoords(b.x0, b.y0, b.x1, b.y1, nullptr));
}

TEST(References, CopiesCarryPlacementButNotTheTarget) {
  auto cell = MakeUnitCell(5);
  std::unique_ptr<SVORN2DBaseArrayReference> a(MakeArray(cell.get(), 3, 2, {0, 0, 30, 0, 0, 20}));
  a->CopyString(a->referenceName, "CELL");
  a->reflectionFlags = 1;
  a->scale = 2;
  a->angle = 0.5;
  // Worked out after the placement is set and before copying, so that the copy has a ready outline
  // to take over.
  ASSERT_TRUE(a->SetArrayOutline());
  SVORN2DBaseArrayReference copy;
  copy.CopyStaticData(*a);
  copy.CopyDynamicData(*a);
  EXPECT_STREQ(copy.referenceName, "CELL");
  EXPECT_EQ(copy.referencedEntity, nullptr);
  EXPECT_EQ(copy.reflectionFlags, 1);
  EXPECT_EQ(copy.scale, 2);
  EXPECT_EQ(copy.angle, 0.5);
  EXPECT_EQ(copy.numCols, 3);
  EXPECT_EQ(copy.numRows, 2);
  EXPECT_EQ(copy.numXYCoords, 6);
  EXPECT_TRUE(VORNCacheIsReady(copy.outlineValid));
  // Compared without a tolerance, since the values are carried over as they are.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(copy.outline[i], a->outline[i]);
}
