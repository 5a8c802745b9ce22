// The affine transformation: mapping points, composition with MultiplyLeft, the scale,
// determinant and width-factor helpers, and the two vector helpers of the 2D entity base.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "entity.h"
#include "transformation.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using T = SVORN2DBaseTransformation;

// This tolerance is absolute, not relative. It suffices because the values compared here stay in
// the hundreds at most.
constexpr double kEps = 1e-12;



// The cosine of the double nearest to pi / 2 is about 6e-17, not 0, so results from this matrix
// are compared within kEps and not for equality.
T Rotation90() { return VORNRotationTransformation(std::numbers::pi / 2); }

// Compares the matrix and the offset within kEps but the flag exactly: an identity matrix with
// translationOnly false is not the same value as the default. widthScale is left out, so a test
// that cares about it checks it separately.
void ExpectSameTransformation(T const& actual, T const& expected) {
  EXPECT_NEAR(actual.m00, expected.m00, kEps);
  EXPECT_NEAR(actual.m01, expected.m01, kEps);
  EXPECT_NEAR(actual.m10, expected.m10, kEps);
  EXPECT_NEAR(actual.m11, expected.m11, kEps);
  EXPECT_NEAR(actual.tx, expected.tx, kEps);
  EXPECT_NEAR(actual.ty, expected.ty, kEps);
  EXPECT_EQ(actual.translationOnly, expected.translationOnly);
}

}  // namespace

TEST(Transformation, DefaultAndRotationValues) {
  const T identity;
  EXPECT_TRUE(identity.translationOnly);
  EXPECT_EQ(identity.widthScale, 0.0);
  ExpectSameTransformation(identity, Translation(0, 0));
  // An angle of 0 still gives translationOnly false, although the matrix is the identity.
  ExpectSameTransformation(VORNRotationTransformation(0), General(1, 0, 0, 1, 0, 0));
  const T r = VORNRotationTransformation(std::numbers::pi / 6);
  // The minus sign sits in m01, so a positive angle turns (1, 0) towards (0, 1); at pi / 6 it
  // lands near (0.866, 0.5).
  ExpectSameTransformation(r, General(std::sqrt(3.0) / 2, -0.5, 0.5, std::sqrt(3.0) / 2, 0, 0));
  EXPECT_EQ(r.widthScale, 0.0);
}

TEST(Transformation, ApplyToPoint) {
  struct Case {
    const char* id;
    T t;
    double x, y;
    double ex, ey;
  };
  T ignoredMatrix = Translation(1, 2);
  ignoredMatrix.m00 = 5;  // translation-only ignores whatever the matrix holds
  ignoredMatrix.m01 = 7;
  // The general row pins which entry multiplies which coordinate: x = 2*1 + 1*2 + 10 = 14 and y =
  // -1*1 + 3*2 + 20 = 25. With m01 and m10 swapped it would give (10, 27).
  const Case cases[] = {
      {"default maps to itself", T{}, -3.5, 8, -3.5, 8},
      {"translation", Translation(5, -7), 1, 1, 6, -6},
      {"translation-only ignores the matrix", ignoredMatrix, 10, 10, 11, 12},
      {"rotation by 90 degrees", Rotation90(), 1, 0, 0, 1},
      {"rotation by 180 degrees", VORNRotationTransformation(std::numbers::pi), 1, 2, -1, -2},
      {"general matrix with translation", General(2, 1, -1, 3, 10, 20), 1, 2, 14, 25},
      {"mirror in x", General(-1, 0, 0, 1, 0, 0), 4, 5, -4, 5},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    double x = c.x, y = c.y;
    c.t.ApplyTransformationToPoint(x, y);
    EXPECT_NEAR(x, c.ex, kEps);
    EXPECT_NEAR(y, c.ey, kEps);
    // The member call overwrote x and y in place, so the start point is restored before the free
    // function has to reach the same answer.
    x = c.x;
    y = c.y;
    VORNApplyTransformation(&c.t, x, y);
    EXPECT_NEAR(x, c.ex, kEps);
    EXPECT_NEAR(y, c.ey, kEps);
  }
  double x = 3, y = 4;
  // A null transformation counts as the identity.
  VORNApplyTransformation(nullptr, x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(Transformation, MultiplyLeft) {
  struct Case {
    const char* id;
    T s;
    T left;
    // True sends the offset of s through the matrix of left before left's own offset is added;
    // false just adds the two offsets.
    bool carry;
    T expected;
  };
  // In the two general rows, carry doubles (1, 0) to (2, 0) and adds (0, 3), giving (2, 3);
  // without carry (1, 0) + (0, 3) = (1, 3). The last row pins the order of the product: S * L
  // would be 7, 2, 3, 1.
  const Case cases[] = {
      {"default after a translation stays a translation", T{}, Translation(5, 7), true,
       Translation(5, 7)},
      {"translation on the left only shifts a general one", General(0, -1, 1, 0, 1, 2),
       Translation(3, 4), false, General(0, -1, 1, 0, 4, 6)},
      {"translation then a rotation: carry turns the offset", Translation(1, 0), Rotation90(),
       true, General(0, -1, 1, 0, 0, 1)},
      {"translation then a rotation: no carry keeps the offset", Translation(1, 0), Rotation90(),
       false, General(0, -1, 1, 0, 1, 0)},
      {"two general ones with carry", General(0, -1, 1, 0, 1, 0), General(2, 0, 0, 2, 0, 3), true,
       General(0, -2, 2, 0, 2, 3)},
      {"two general ones without carry keep the first offset unrotated",
       General(0, -1, 1, 0, 1, 0), General(2, 0, 0, 2, 0, 3), false, General(0, -2, 2, 0, 1, 3)},
      {"non-commuting matrices compose as L * S", General(1, 2, 0, 1, 0, 0),
       General(1, 0, 3, 1, 0, 0), true, General(1, 2, 3, 7, 0, 0)},
  };
  const std::vector<std::pair<double, double>> probes = {{0, 0}, {1, 0}, {-2.5, 4}, {100, -7}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    T s = c.s;
    // The two factors differ from each other and from their product 1, so copying left's factor or
    // multiplying the two would fail the check below.
    s.widthScale = 0.25;
    T left = c.left;
    left.widthScale = 4;
    s.MultiplyLeft(left, c.carry);
    ExpectSameTransformation(s, c.expected);
    EXPECT_EQ(s.widthScale, 0.25);  // composition never alters the width factor
    // Without carry the result is not s followed by left. For the translation (1, 0) and the
    // quarter turn it sends the origin to (1, 0), while the two steps in turn give (0, 1).
    if (!c.carry) continue;
    // With carry the result maps every point as this one and then L.
    for (auto [px, py] : probes) {
      double ax = px, ay = py;
      s.ApplyTransformationToPoint(ax, ay);
      double bx = px, by = py;
      c.s.ApplyTransformationToPoint(bx, by);
      c.left.ApplyTransformationToPoint(bx, by);
      EXPECT_NEAR(ax, bx, kEps) << "probe " << px << ", " << py;
      EXPECT_NEAR(ay, by, kEps) << "probe " << px << ", " << py;
    }
  }
}

TEST(Transformation, ScaleDeterminantAndHalfWidth) {
  struct Case {
    const char* id;
    // False passes a null pointer, and the row's t goes unused.
    bool hasT;
    T t;
    double scale, determinant;
    // Half of width 4 without and with the width-factor bit 0x200.
    double halfPlain, halfFactor;
  };
  T factorHalf = Translation(9, 9);
  factorHalf.widthScale = 0.5;
  T scaledWithFactor = General(3, 0, 0, 3, 0, 0);
  scaledWithFactor.widthScale = 0.5;
  T negativeFactor = T{};
  negativeFactor.widthScale = -2;
  // Without the bit, half of 4 is multiplied by the scale: 2 * 3 = 6. With it, widthScale takes
  // the place of the scale: 2 * 0.5 = 1, even in the row whose matrix scales by 3. A factor of 0
  // or below gives 0.
  const Case cases[] = {
      {"no transformation", false, T{}, 1, 1, 2, 0},
      {"translation", true, Translation(5, 5), 1, 1, 2, 0},
      {"uniform scale 3", true, General(3, 0, 0, 3, 1, 1), 3, 9, 6, 0},
      {"rotation scaled by 2", true, General(0, -2, 2, 0, 0, 0), 2, 4, 4, 0},
      {"mirror", true, General(1, 0, 0, -1, 0, 0), 1, -1, 2, 0},
      {"width factor 0.5", true, factorHalf, 1, 1, 2, 1},
      {"width factor ignores the matrix scale", true, scaledWithFactor, 3, 9, 6, 1},
      {"negative width factor drops the width", true, negativeFactor, 1, 1, 2, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    T const* t = c.hasT ? &c.t : nullptr;
    EXPECT_NEAR(VORNScaleOf(t), c.scale, kEps);
    EXPECT_NEAR(VORNDeterminantOf(t), c.determinant, kEps);
    EXPECT_NEAR(VORNHalfWidth(4, 0, t), c.halfPlain, kEps);
    EXPECT_NEAR(VORNHalfWidth(4, 0x200, t), c.halfFactor, kEps);
    EXPECT_NEAR(VORNHalfWidth(4, 0x201, t), c.halfFactor, kEps);  // other bits do not matter
  }
}

TEST(VectorHelpers, RotateVector) {
  struct Case {
    const char* id;
    double x, y, angle;
    bool ok;
    double ex, ey;  // NaN: the component becomes NaN
  };
  const double nan = std::nan("");
  const double pi = std::numbers::pi;
  // A zero vector returns false whatever the angle, even NaN, while angle 0 on a non-zero vector
  // still returns true.
  const Case cases[] = {
      {"(1, 0) by pi/2", 1, 0, pi / 2, true, 0, 1},
      {"(2, -1) by pi", 2, -1, pi, true, -2, 1},
      {"(0, 3) by -pi/2", 0, 3, -pi / 2, true, 3, 0},
      {"angle 0 leaves the vector", 3, 4, 0, true, 3, 4},
      {"zero vector", 0, 0, pi / 2, false, 0, 0},
      {"negative zero is zero", -0.0, 0, pi / 2, false, -0.0, 0},
      {"zero vector with a NaN angle", 0, 0, nan, false, 0, 0},
      {"NaN angle counts as non-zero", 1, 0, nan, true, nan, nan},
  };
  SVORN2DBaseEntity e(BaseEntityPolyline);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    double x = c.x, y = c.y;
    EXPECT_EQ(e.RotateVector(x, y, c.angle), c.ok);
    // EXPECT_NEAR fails on NaN, so those rows need isnan. Testing ex alone is enough because the
    // table sets ex and ey to NaN together.
    if (std::isnan(c.ex)) {
      EXPECT_TRUE(std::isnan(x));
      EXPECT_TRUE(std::isnan(y));
    } else {
      EXPECT_NEAR(x, c.ex, kEps);
      EXPECT_NEAR(y, c.ey, kEps);
    }
  }
}

TEST(VectorHelpers, NormalizeVector) {
  struct Case {
    const char* id;
    double x, y;
    bool ok;
    double ex, ey;
  };
  const double h = std::sqrt(0.5);
  // The last two rows rule out a plain sqrt(x*x + y*y): 3e-300 squared becomes 0 and 1e200 squared
  // becomes infinity, although both directions are well defined.
  const Case cases[] = {
      {"(3, 4)", 3, 4, true, 0.6, 0.8},
      {"(-5, 0)", -5, 0, true, -1, 0},
      {"unit vector stays", 0, -1, true, 0, -1},
      {"zero vector", 0, 0, false, 0, 0},
      {"tiny vector whose squares underflow", 3e-300, -4e-300, true, 0.6, -0.8},
      {"huge vector whose squares overflow", 1e200, 1e200, true, h, h},
  };
  SVORN2DBaseEntity e(BaseEntityPolyline);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    double x = c.x, y = c.y;
    EXPECT_EQ(e.NormalizeVector(x, y), c.ok);
    // Checked after a false return as well: the zero vector must come back as (0, 0), not as NaN
    // from a division by zero.
    EXPECT_NEAR(x, c.ex, kEps);
    EXPECT_NEAR(y, c.ey, kEps);
  }
}
