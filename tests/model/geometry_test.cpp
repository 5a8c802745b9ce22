// The generic geometry of the 2D entity base: boxes of value lists and of the stored points
// (exact and fast), vertices inside a rectangle, distance to the chain of points, the saturating
// conversion behind the integer box, and the box union of containers.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "box.h"
#include "entity.h"
#include "saturate.h"
#include "test_transforms.h"

using namespace quillon_test;

namespace {

using T = SVORN2DBaseTransformation;

// Absolute tolerance, so it loosens as values shrink and tightens as they grow. Near 2e9,
// neighbouring doubles lie about 2.4e-7 apart, so a row of that size must match exactly, while
// results through a square root or a sum such as -1 + 0.7 get room for their last few bits.
constexpr double kEps = 1e-12;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();



// Chooses the element type in which StoreXY hands over its values, and with it the SetXYCoords
// overload under test.
enum class Family { Int, Double, Float };

// Lets the case tables keep their input as doubles whichever element type is to be stored. The
// count handed on is the number of single values, not of points, and odd counts pass through
// unchanged because several rows depend on them.
bool StoreXY(SVORN2DBaseEntity& e, Family family, std::vector<double> const& values) {
  const int n = static_cast<int>(values.size());
  // No setter is called here, so the entity stays as constructed. Returning true lets the
  // ASSERT_TRUE around the call pass, and the row goes on to check how an empty entity answers.
  if (n == 0) return true;  // an empty entity
  switch (family) {
    case Family::Int: {
      std::vector<int> v(values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        int32_t r = 0;
        // A plain cast of a double outside the int range is undefined behaviour, whereas this
        // conversion saturates. Its return value is dropped, so a NaN in an integer row would be
        // stored as 0 without notice.
        VORNTruncateToInt32(values[i], r);
        v[i] = r;
      }
      return e.SetXYCoords(n, v.data());
    }
    case Family::Double: {
      // The copy yields a mutable pointer, which the const parameter cannot.
      std::vector<double> v(values);
      return e.SetXYCoords(n, v.data());
    }
    case Family::Float: {
      // Narrowing to float loses digits, so float rows need values that a float holds exactly,
      // such as 0.25 or -1.5. A value like 0.1 would come back about 1.5e-9 off, far more than
      // kEps allows.
      std::vector<float> v(values.begin(), values.end());
      return e.SetXYCoords(n, v.data());
    }
  }
  // Reached only if family holds none of the three enumerators; it keeps the function from ending
  // without a value.
  return false;
}

// Filled by position throughout the tables, so the member order must stay as it is: both minima
// first, then both maxima. An empty {} gives four zeros.
struct Box {
  double xmin, ymin, xmax, ymax;
};

// The actual bounds come first, the expected box last. The checks are non-fatal, so one wrong side
// does not hide the others, and a NaN bound fails because it is not within any tolerance.
void ExpectBox(double xmin, double ymin, double xmax, double ymax, Box const& e) {
  EXPECT_NEAR(xmin, e.xmin, kEps);
  EXPECT_NEAR(ymin, e.ymin, kEps);
  EXPECT_NEAR(xmax, e.xmax, kEps);
  EXPECT_NEAR(ymax, e.ymax, kEps);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Saturating conversion

TEST(Saturate, TruncateToInt32) {
  // ok tells whether a number came out at all. Clamping to a limit counts as success, so only NaN
  // is expected to give false.
  struct Case {
    const char* id;
    double value;
    bool ok;
    int32_t result;
  };
  // The limits are probed from both sides. 2147483647.75 still truncates to INT32_MAX, while
  // 2147483648.0 is the first whole number that has to be clamped. Doubles hold all these values
  // exactly, so no row drifts across the limit by rounding.
  const Case cases[] = {
      {"zero", 0.0, true, 0},
      {"whole number", -42.0, true, -42},
      {"positive fraction toward zero", 2.9, true, 2},
      {"negative fraction toward zero", -2.9, true, -2},
      {"just below one", 0.999999, true, 0},
      {"just above minus one", -0.999999, true, 0},
      {"int32 maximum", 2147483647.0, true, INT32_MAX},
      {"int32 maximum with a fraction", 2147483647.75, true, INT32_MAX},
      {"int32 minimum", -2147483648.0, true, INT32_MIN},
      {"int32 minimum with a fraction", -2147483648.75, true, INT32_MIN},
      {"one past the maximum", 2147483648.0, true, INT32_MAX},
      {"one past the minimum", -2147483649.0, true, INT32_MIN},
      {"1e300", 1e300, true, INT32_MAX},
      {"-1e300", -1e300, true, INT32_MIN},
      {"+inf", kInf, true, INT32_MAX},
      {"-inf", -kInf, true, INT32_MIN},
      {"NaN", kNaN, false, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    // No row expects 12345, so a result that was never written shows up. The NaN row therefore
    // also proves that 0 is written although the conversion returns false.
    int32_t result = 12345;
    EXPECT_EQ(VORNTruncateToInt32(c.value, result), c.ok);
    EXPECT_EQ(result, c.result);
  }
}

// ---------------------------------------------------------------------------------------------
// Boxes of value lists

TEST(Geometry, IntegerBoxOfList) {
  // An empty t means a null transformation pointer. In rows with ok false the four bounds are mere
  // fillers and are not compared.
  struct Case {
    const char* id;
    std::vector<int> values;
    std::optional<T> t;
    bool ok;
    int xmin, ymin, xmax, ymax;
  };
  // The two kinds of transformation round at different moments. A translation is truncated first
  // and then added: with 0.7, x = -1 stays -1, whereas truncating the sum -0.3 would give 0. The
  // matrix form truncates the mapped value: -3 * 0.5 = -1.5 becomes -1. In the row with NaN on a
  // later point, (1, 0) maps to infinity, which only saturates, but (0, 0) yields infinity times
  // 0, which is NaN and fails the whole call.
  const Case cases[] = {
      {"no transformation", {3, -2, -1, 5}, std::nullopt, true, -1, -2, 3, 5},
      {"a stray odd value takes no part", {1, 2, 100}, std::nullopt, true, 1, 2, 1, 2},
      {"translation (0.7, -0.7) adds 0 and 0", {3, -2, -1, 5}, Translation(0.7, -0.7), true, -1,
       -2, 3, 5},
      {"translation (2.9, -2.9) adds 2 and -2", {3, -2, -1, 5}, Translation(2.9, -2.9), true, 1,
       -4, 5, 3},
      {"matrix form truncates toward zero", {3, -3}, General(0.5, 0, 0, 0.5, 0.3, 0), true, 1,
       -1, 1, -1},
      {"matrix form maps before the extremes", {1, 0, 0, 1}, General(0, -1, 1, 0, 0, 0), true,
       -1, 0, 0, 1},
      {"translation 1e300 saturates", {3, -2, -1, 5}, Translation(1e300, -1e300), true,
       INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
      {"matrix form with 1e300 saturates", {3, -2}, General(1, 0, 0, 1, -1e300, 1e300), true,
       INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
      {"infinite translation saturates", {0, 0}, Translation(kInf, -kInf), true, INT32_MAX,
       INT32_MIN, INT32_MAX, INT32_MIN},
      {"int32 extremes plus a fraction stay put", {INT32_MAX, INT32_MIN}, Translation(0.9, -0.9),
       true, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
      {"NaN translation", {3, -2}, Translation(kNaN, 0), false, 0, 0, 0, 0},
      {"NaN in the matrix", {3, -2}, General(1, kNaN, 0, 1, 0, 0), false, 0, 0, 0, 0},
      {"NaN on a later point only", {1, 0, 0, 0}, General(kInf, 0, 0, 1, 0, 0), false, 0, 0, 0,
       0},
      {"one value", {3}, std::nullopt, false, 0, 0, 0, 0},
      {"no values", {}, std::nullopt, false, 0, 0, 0, 0},
  };
  // One entity can serve all rows, since the points come in as arguments and nothing is ever
  // stored in it.
  SVORN2DBaseEntity e(BaseEntityPolygon);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<int> values = c.values;
    int xmin = 77, ymin = 77, xmax = 77, ymax = 77;  // left untouched on failure
    // The size passed is the count of values, so a list of two points passes 4. An empty list goes
    // in as a null pointer with count 0.
    const bool ok = e.GetBoundingBoxForCoords(xmin, ymin, xmax, ymax,
                                              static_cast<int>(values.size()),
                                              values.empty() ? nullptr : values.data(),
                                              c.t ? &*c.t : nullptr);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(xmin, c.xmin);
      EXPECT_EQ(ymin, c.ymin);
      EXPECT_EQ(xmax, c.xmax);
      EXPECT_EQ(ymax, c.ymax);
    } else {
      // Bounds must be written only once the whole list has been mapped. The row whose second
      // point turns into NaN would expose a call that writes as it goes.
      EXPECT_EQ(xmin, 77);
      EXPECT_EQ(ymin, 77);
      EXPECT_EQ(xmax, 77);
      EXPECT_EQ(ymax, 77);
    }
  }
}

// In contrast to the integer form, the translation keeps its fraction: x = -1 with 0.7 gives -0.3,
// and y = 5 with -0.7 gives 4.3.
TEST(Geometry, DoubleBoxOfList) {
  struct Case {
    const char* id;
    std::vector<double> values;
    std::optional<T> t;
    bool ok;
    Box box;
  };
  const Case cases[] = {
      {"no transformation", {0.5, -2, -1.5, 5, 2, 0}, std::nullopt, true, {-1.5, -2, 2, 5}},
      {"translation is added unrounded", {3, -2, -1, 5}, Translation(0.7, -0.7), true,
       {-0.3, -2.7, 3.7, 4.3}},
      {"rotation", {2, 0, 0, 1}, General(0, -1, 1, 0, 0, 0), true, {-1, 0, 0, 2}},
      {"a stray odd value takes no part", {1, 2, 100}, std::nullopt, true, {1, 2, 1, 2}},
      {"one value", {3}, std::nullopt, false, {}},
  };
  SVORN2DBaseEntity e(BaseEntityPolygon);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<double> values = c.values;
    double xmin = 77, ymin = 77, xmax = 77, ymax = 77;
    EXPECT_EQ(e.GetBoundingBoxForCoords(xmin, ymin, xmax, ymax, static_cast<int>(values.size()),
                                        values.data(), c.t ? &*c.t : nullptr),
              c.ok);
    // For a failing row the expected box is made of the start values, so the same check proves
    // that the outputs were left alone.
    ExpectBox(xmin, ymin, xmax, ymax, c.ok ? c.box : Box{77, 77, 77, 77});
  }
  double xmin = 77, ymin = 77, xmax = 77, ymax = 77;
  // A count of 4 would be enough for two points, so it is the null list that has to make this call
  // fail.
  EXPECT_FALSE(e.GetBoundingBoxForCoords(xmin, ymin, xmax, ymax, 4, static_cast<double*>(nullptr),
                                         nullptr));
}

// ---------------------------------------------------------------------------------------------
// Boxes of the stored points

TEST(Geometry, ExactAndFastBoxOfStoredPoints) {
  // exact is the box of the points after mapping each of them; fast is the box of the mapped
  // corners of the untransformed box. They differ only where the transformation turns the box off
  // the axes.
  struct Case {
    const char* id;
    Family family;
    std::vector<double> values;
    std::optional<T> t;
    bool ok;
    Box exact;
    Box fast;
  };
  // Coordinate of a diamond tip after 45 degrees: (1, 0) lands on (r, r), about (0.707, 0.707).
  const double r = std::sqrt(2.0) / 2;
  // Reach of a turned box corner: (1, 1) lands on (0, s), about (0, 1.414).
  const double s = std::sqrt(2.0);
  // Each tip touches the middle of one side of the box from -1 to 1. Turning by 45 degrees shrinks
  // the exact box to r while the corner box grows to s, which makes this shape tell the two
  // methods apart.
  const std::vector<double> diamond = {1, 0, 0, 1, -1, 0, 0, -1};
  // The integer rows widen the spread of the coordinates step by step. In the full-range row the
  // first two points are 4e9 apart in x, more than an int32 difference can hold, and the box must
  // still be right. Three values count as one point, and a trailing odd value such as -99 must not
  // pull the box down.
  const Case cases[] = {
      {"one point", Family::Int, {3, 4}, std::nullopt, true, {3, 4, 3, 4}, {3, 4, 3, 4}},
      {"three values: the first point", Family::Int, {3, 4, 9}, std::nullopt, true, {3, 4, 3, 4},
       {3, 4, 3, 4}},
      {"8-bit offsets", Family::Int, {10, 10, -20, 30, 40, -5}, std::nullopt, true,
       {-20, -5, 40, 30}, {-20, -5, 40, 30}},
      {"stray odd value takes no part", Family::Int, {10, 10, -20, 30, -99}, std::nullopt, true,
       {-20, 10, 10, 30}, {-20, 10, 10, 30}},
      {"16-bit offsets", Family::Int, {0, 0, -3000, 200, 100, -9000}, std::nullopt, true,
       {-3000, -9000, 100, 200}, {-3000, -9000, 100, 200}},
      {"32-bit offsets", Family::Int, {0, 0, 100000, -5, -3, 200000}, std::nullopt, true,
       {-3, -5, 100000, 200000}, {-3, -5, 100000, 200000}},
      {"full-range integers kept as doubles", Family::Int, {-2e9, 0, 2e9, 0, 0, 0}, std::nullopt,
       true, {-2e9, 0, 2e9, 0}, {-2e9, 0, 2e9, 0}},
      {"doubles", Family::Double, {0.5, 0.25, -1.5, 3}, std::nullopt, true, {-1.5, 0.25, 0.5, 3},
       {-1.5, 0.25, 0.5, 3}},
      {"floats", Family::Float, {0.5, 0.25, -1.5, 3}, std::nullopt, true, {-1.5, 0.25, 0.5, 3},
       {-1.5, 0.25, 0.5, 3}},
      {"translation", Family::Int, {0, 0, 10, 5}, Translation(100, -50), true,
       {100, -50, 110, -45}, {100, -50, 110, -45}},
      {"mirror in x", Family::Int, {1, 2, 3, 4}, General(-1, 0, 0, 1, 0, 0), true,
       {-3, 2, -1, 4}, {-3, 2, -1, 4}},
      {"diamond under 45 degrees", Family::Int, diamond,
       VORNRotationTransformation(std::numbers::pi / 4), true, {-r, -r, r, r}, {-s, -s, s, s}},
      {"empty", Family::Int, {}, std::nullopt, false, {}, {}},
      {"one value", Family::Int, {3}, std::nullopt, false, {}, {}},
      {"one value, transformed", Family::Double, {3}, Translation(1, 1), false, {}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    // A new entity for each row matters for the empty one: StoreXY stores nothing there, so a
    // shared entity would still hold the points of the row before.
    SVORN2DBaseEntity e(BaseEntityPolygon);
    // Storing a single value is expected to succeed too; only the box calls below report that
    // there is no complete point.
    ASSERT_TRUE(StoreXY(e, c.family, c.values));
    T const* t = c.t ? &*c.t : nullptr;
    double xmin = 77, ymin = 77, xmax = 77, ymax = 77;
    EXPECT_EQ(e.GetBoundingBox(xmin, ymin, xmax, ymax, 0, t), c.ok);
    if (c.ok) ExpectBox(xmin, ymin, xmax, ymax, c.exact);
    // The flags do not matter to the generic box.
    double fx0 = 77, fy0 = 77, fx1 = 77, fy1 = 77;
    EXPECT_EQ(e.GetBoundingBox(fx0, fy0, fx1, fy1, 0x1, t), c.ok);
    if (c.ok) ExpectBox(fx0, fy0, fx1, fy1, c.exact);

    double ax0 = 77, ay0 = 77, ax1 = 77, ay1 = 77;
    EXPECT_EQ(e.GetBoundingBoxApproximation(ax0, ay0, ax1, ay1, t), c.ok);
    // Without a box there is nothing to compare, and the bounds still hold whatever the failed
    // calls left in them.
    if (!c.ok) continue;
    ExpectBox(ax0, ay0, ax1, ay1, c.fast);
    // The fast box never is smaller than the exact one.
    EXPECT_LE(ax0, xmin + kEps);
    EXPECT_LE(ay0, ymin + kEps);
    EXPECT_GE(ax1, xmax - kEps);
    EXPECT_GE(ay1, ymax - kEps);
  }
}

// ---------------------------------------------------------------------------------------------
// Vertices inside a rectangle

TEST(Geometry, VerticesInsideRect) {
  // The square (0, 0), (10, 0), (10, 10), (0, 10) with its box centre (5, 5).
  struct Case {
    const char* id;
    std::optional<T> t;
    Box rect;
    // Value 1 asks for the vertices and value 4 for the box centre, and 0 stands for the vertices
    // as well. Other bits are ignored but still make the flags non-zero: 9 acts like 1, while 8
    // alone selects nothing.
    unsigned long flags;
    std::vector<double> list;  // empty: the stored points (first forms)
    // x, y pairs in the order of output: vertices in stored or list order, then the centre.
    std::vector<double> found;
  };
  // One unit of margin on each side, so the untransformed square and its centre lie well inside.
  const Box all = {-1, -1, 11, 11};
  const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10};
  // The rectangle is compared with mapped points. Under Translation(100, 0) the square starts at
  // (100, 0) and its centre is (105, 5), so a rectangle ending at (105, 5) keeps just these two.
  // With a list, the points come from the list, but the centre is still that of the stored square:
  // (50, 50), (1, 2), then (5, 5).
  const Case cases[] = {
      {"flags 0 count the vertices", std::nullopt, all, 0, {}, square},
      {"flags 1 the same", std::nullopt, all, 1, {}, square},
      {"flags 4 only the box centre", std::nullopt, all, 4, {}, {5, 5}},
      {"flags 5 vertices and centre", std::nullopt, all, 5, {}, {0, 0, 10, 0, 10, 10, 0, 10, 5, 5}},
      {"flags 9 as the document passes them", std::nullopt, all, 9, {}, square},
      {"other bits alone ask for nothing", std::nullopt, all, 8, {}, {}},
      {"edges are inside", std::nullopt, {10, 0, 10, 10}, 5, {}, {10, 0, 10, 10}},
      {"centre only where it lies inside", std::nullopt, {4, 4, 6, 6}, 5, {}, {5, 5}},
      {"nothing inside", std::nullopt, {20, 20, 30, 30}, 5, {}, {}},
      {"rectangle in the transformed space", Translation(100, 0), {100, 0, 105, 5}, 5, {},
       {100, 0, 105, 5}},
      {"rotated, centre of the rotated box", General(0, -1, 1, 0, 0, 0), {-10, 0, 0, 10}, 5, {},
       {0, 0, 0, 10, -10, 10, -10, 0, -5, 5}},
      {"list: every point regardless of bit 1", std::nullopt, all, 8, {50, 50, 1, 2, 3}, {1, 2}},
      {"list: bit 4 adds the entity's own centre", std::nullopt, {0, 0, 60, 60}, 4,
       {50, 50, 1, 2}, {50, 50, 1, 2, 5, 5}},
      {"list: mapped through T", Translation(0, 1), all, 0, {1, 2, 3, 10.5}, {1, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolyline);
    ASSERT_TRUE(StoreXY(e, Family::Int, square));
    // A mutable copy, because c.t is const and the calls receive a non-const pointer. The default
    // T{} only fills the variable when the row has no transformation; t is null then.
    T copyT = c.t.value_or(T{});
    T* t = c.t ? &copyT : nullptr;
    // The counting call returns points, whereas fill counts single values, hence the half.
    const int expectedCount = static_cast<int>(c.found.size() / 2);
    // The longest expected result has 10 values, so capacity 32 never limits a row, and the slot
    // after the last value is there to be checked.
    std::vector<double> storage(32, -999);
    double* buffer = storage.data();
    int fill = 0;
    if (c.list.empty()) {
      EXPECT_EQ(e.GetNumVerticesInsideRect(t, c.rect.xmin, c.rect.ymin, c.rect.xmax, c.rect.ymax,
                                           c.flags),
                expectedCount);
      EXPECT_TRUE(e.GetVerticesInsideRect(t, fill, 32, buffer, c.rect.xmin, c.rect.ymin,
                                          c.rect.xmax, c.rect.ymax, c.flags));
    } else {
      const int n = static_cast<int>(c.list.size());
      EXPECT_EQ(e.GetNumVerticesInsideRect(t, c.rect.xmin, c.rect.ymin, c.rect.xmax, c.rect.ymax,
                                           n, c.list.data(), c.flags),
                expectedCount);
      EXPECT_TRUE(e.GetVerticesInsideRect(t, fill, 32, buffer, c.rect.xmin, c.rect.ymin,
                                          c.rect.xmax, c.rect.ymax, n, c.list.data(), c.flags));
    }
    EXPECT_EQ(buffer, storage.data());  // the caller's buffer is never replaced
    // Fatal on purpose: the loop below runs up to fill and would read past the end of c.found if
    // the two sizes differed.
    ASSERT_EQ(fill, static_cast<int>(c.found.size()));
    for (int i = 0; i < fill; ++i) EXPECT_NEAR(storage[i], c.found[i], kEps) << "value " << i;
    EXPECT_EQ(storage[fill], -999);
  }
}

TEST(Geometry, VerticesBufferLimits) {
  // Three points inside the rectangle; the box centre (5, 0) lies inside too.
  struct Case {
    const char* id;
    int startFill;
    int capacity;
    bool useBuffer;
    unsigned long flags;
    bool ok;
    int fill;
    std::vector<double> written;  // from startFill on
  };
  // Capacity counts values and includes what the buffer already holds: starting at 2 with capacity
  // 8 leaves room for exactly three pairs. A pair is written whole or not at all, so 5 holds no
  // more than 4. Running out returns false but keeps the pairs written so far, with fill behind
  // the last one. The INT_MIN row guards the arithmetic, as subtracting from that capacity would
  // overflow.
  const Case cases[] = {
      {"room for everything", 0, 6, true, 0, true, 6, {0, 0, 5, 0, 10, 0}},
      {"capacity 4 takes the first two", 0, 4, true, 0, false, 4, {0, 0, 5, 0}},
      {"capacity 5 still takes two", 0, 5, true, 0, false, 4, {0, 0, 5, 0}},
      {"appends after an earlier fill", 2, 8, true, 0, true, 8, {0, 0, 5, 0, 10, 0}},
      {"no room left for the centre", 0, 6, true, 5, false, 6, {0, 0, 5, 0, 10, 0}},
      {"capacity 0", 0, 0, true, 0, false, 0, {}},
      {"negative capacity", 0, -6, true, 0, false, 0, {}},
      {"capacity INT_MIN", 0, INT_MIN, true, 5, false, 0, {}},
      {"fill already beyond capacity", 10, 4, true, 0, false, 10, {}},
      {"no buffer", 0, 6, false, 0, false, 0, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolyline);
    ASSERT_TRUE(StoreXY(e, Family::Double, {0, 0, 5, 0, 10, 0}));
    std::vector<double> storage(16, -999);
    double* buffer = c.useBuffer ? storage.data() : nullptr;
    // Fill is both input and output: writing begins at this index, and afterwards it is the end of
    // the valid values.
    int fill = c.startFill;
    EXPECT_EQ(e.GetVerticesInsideRect(nullptr, fill, c.capacity, buffer, -1, -1, 11, 1, c.flags),
              c.ok);
    EXPECT_EQ(fill, c.fill);
    for (size_t i = 0; i < c.written.size(); ++i)
      EXPECT_EQ(storage[c.startFill + i], c.written[i]) << "value " << i;
    EXPECT_EQ(storage[c.startFill + c.written.size()], -999);  // nothing beyond the last pair
  }
}

// Having no points differs from finding none. Here the fetching calls return false, whereas a
// rectangle that merely misses all vertices gives true with nothing written. The counting calls
// return 0 in both situations.
TEST(Geometry, VerticesOfAnEmptyEntityOrList) {
  SVORN2DBaseEntity e(BaseEntityPolyline);
  double storage[4] = {};
  double* buffer = storage;
  int fill = 0;
  EXPECT_EQ(e.GetNumVerticesInsideRect(nullptr, -1, -1, 1, 1, 5), 0);
  EXPECT_FALSE(e.GetVerticesInsideRect(nullptr, fill, 4, buffer, -1, -1, 1, 1, 5));
  // A valid pointer for the calls with count 0, so that the count alone makes the list empty. The
  // calls with count 2 and a null pointer test the opposite case.
  double one[] = {0};
  // From here on the entity holds half a point, which must be treated like no point.
  EXPECT_TRUE(StoreXY(e, Family::Int, {0}));
  EXPECT_EQ(e.GetNumVerticesInsideRect(nullptr, -1, -1, 1, 1, 5), 0);
  EXPECT_FALSE(e.GetVerticesInsideRect(nullptr, fill, 4, buffer, -1, -1, 1, 1, 5));
  EXPECT_EQ(e.GetNumVerticesInsideRect(nullptr, -1, -1, 1, 1, 0, one, 0), 0);
  EXPECT_EQ(e.GetNumVerticesInsideRect(nullptr, -1, -1, 1, 1, 2, nullptr, 0), 0);
  EXPECT_FALSE(e.GetVerticesInsideRect(nullptr, fill, 4, buffer, -1, -1, 1, 1, 0, one, 0));
  EXPECT_FALSE(e.GetVerticesInsideRect(nullptr, fill, 4, buffer, -1, -1, 1, 1, 2, nullptr, 0));
  // Fill is never reset between the calls, so this one check covers all four attempts to fetch.
  EXPECT_EQ(fill, 0);
}

// ---------------------------------------------------------------------------------------------
// Distance to the chain of stored points

TEST(Geometry, DistanceToPoint) {
  struct Case {
    const char* id;
    Family family;
    std::vector<double> values;
    std::optional<T> t;
    double x, y;
    // -1 stands for no distance, which cannot be confused with a real one since those are zero or
    // more.
    double distance;
  };
  const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10};
  // Past either end the nearest end point counts: (13, -4) is 3 and 4 away from (10, 0), so 5.
  // Repeated points form a segment of length zero, where projecting would divide by zero. Three
  // values give -1 even though the query hits the first point, unlike the boxes, which accept that
  // point. For the open square, (-1, 5) is sqrt(1 + 25) from the nearest corners; a closing edge
  // would make it 1.
  const Case cases[] = {
      {"empty", Family::Int, {}, std::nullopt, 0, 0, -1},
      {"one value", Family::Int, {3}, std::nullopt, 0, 0, -1},
      {"one point: the plain distance", Family::Int, {3, 4}, std::nullopt, 0, 0, 5},
      {"one point, transformed", Family::Double, {3, 4}, Translation(1, 1), 1, 1, 5},
      {"three values", Family::Int, {3, 4, 9}, std::nullopt, 3, 4, -1},
      {"foot point inside the segment", Family::Int, {0, 0, 10, 0}, std::nullopt, 5, 3, 3},
      {"before the start", Family::Int, {0, 0, 10, 0}, std::nullopt, -3, 4, 5},
      {"past the end", Family::Int, {0, 0, 10, 0}, std::nullopt, 13, -4, 5},
      {"diagonal segment", Family::Double, {0, 0, 10, 10}, std::nullopt, 0, 10, std::sqrt(50.0)},
      {"repeated point only", Family::Int, {2, 2, 2, 2}, std::nullopt, 5, 6, 5},
      {"repeated point inside a chain", Family::Int, {0, 0, 10, 0, 10, 0, 10, 10}, std::nullopt,
       13, 4, 3},
      {"the nearest of several segments", Family::Int, square, std::nullopt, 11, 5, 1},
      {"the chain is not closed", Family::Int, square, std::nullopt, -1, 5, std::sqrt(26.0)},
      {"in the transformed space", Family::Int, {0, 0, 10, 0}, General(0, -1, 1, 0, 0, 0), 3, 5,
       3},
      {"on the chain", Family::Float, {0, 0, 4, 0, 4, 4}, std::nullopt, 4, 2, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseEntity e(BaseEntityPolyline);
    ASSERT_TRUE(StoreXY(e, c.family, c.values));
    T copyT = c.t.value_or(T{});
    EXPECT_NEAR(e.GetDistanceToPoint(c.t ? &copyT : nullptr, c.x, c.y), c.distance, kEps);
  }
}

// ---------------------------------------------------------------------------------------------
// Union of boxes and the corner rule

TEST(Geometry, BoxUnion) {
  struct Case {
    const char* id;
    std::vector<Box> boxes;
    Box expected;
  };
  // A union that is still all zeros counts as empty, so the next box replaces it instead of
  // growing it. That makes the order matter: the origin box before (5, 5, 6, 6) vanishes, but
  // after it pulls the minimum down to (0, 0).
  const Case cases[] = {
      {"nothing added", {}, {0, 0, 0, 0}},
      {"one box", {{1, 2, 3, 4}}, {1, 2, 3, 4}},
      {"grows to both", {{1, 2, 3, 4}, {-1, 3, 2, 8}}, {-1, 2, 3, 8}},
      {"an origin box first counts as none", {{0, 0, 0, 0}, {5, 5, 6, 6}}, {5, 5, 6, 6}},
      {"an origin box later counts", {{5, 5, 6, 6}, {0, 0, 0, 0}}, {0, 0, 6, 6}},
      {"several origin boxes first count as none", {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 3, 3}},
       {2, 2, 3, 3}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORNBoxUnion u;
    // Added strictly in table order, since the rows with origin boxes depend on it.
    for (Box const& b : c.boxes) u.Add(b.xmin, b.ymin, b.xmax, b.ymax);
    ExpectBox(u.box.xmin, u.box.ymin, u.box.xmax, u.box.ymax, c.expected);
  }
}

TEST(Geometry, MapBoxCorners) {
  struct Case {
    const char* id;
    std::optional<T> t;
    Box expected;
  };
  const double s = std::sqrt(2.0);
  // All rows map the box (-1, -2, 3, 4). Mirroring swaps the roles of the corners, so the extremes
  // must be sought anew: x from -1 to 3 becomes -3 to 1. At 45 degrees x becomes (x - y) / s, with
  // x - y between -5 and 5, which gives 2.5 * s either way; y becomes (x + y) / s, with sums from
  // -3 to 7, hence -1.5 * s and 3.5 * s.
  const Case cases[] = {
      {"no transformation", std::nullopt, {-1, -2, 3, 4}},
      {"translation", Translation(10, 20), {9, 18, 13, 24}},
      {"mirror in both axes", General(-1, 0, 0, -1, 0, 0), {-3, -4, 1, 2}},
      {"45 degrees", VORNRotationTransformation(std::numbers::pi / 4),
       {-2.5 * s, -1.5 * s, 2.5 * s, 3.5 * s}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    // Left uninitialised, so the call has to set all four in each row, including the one that
    // passes no transformation.
    double xmin, ymin, xmax, ymax;
    VORNMapBoxCorners(-1, -2, 3, 4, c.t ? &*c.t : nullptr, xmin, ymin, xmax, ymax);
    ExpectBox(xmin, ymin, xmax, ymax, c.expected);
  }
}
