#include "boolean_wrappers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "convert_fixtures.h"

namespace {

using namespace convert_test;

struct Probe {
  double x, y;
};

// Two overlapping squares S1 = (0, 0)-(10, 10) and S2 = (5, 5)-(15, 15), combined by the flags.
struct OperationCase {
  char const* id;
  unsigned long flags;
  double area;
  std::vector<Probe> inside;
  std::vector<Probe> outside;
};

TEST(BooleanWrappers, FlagsChooseTheOperation) {
  const std::vector<OperationCase> cases = {
      {"0x30 runs AND (0x10 is tested first)", 0x30, 25, {{7, 7}}, {{2, 2}, {12, 12}}},
      {"0 runs AND", 0, 25, {{7, 7}}, {{2, 2}}},
      {"0x140 runs A minus B", 0x140, 75, {{2, 2}}, {{7, 7}, {12, 12}}},
      {"0x20 runs OR", 0x20, 175, {{12, 12}, {2, 2}}, {{12, 2}}},
      {"0x80 runs B minus A", 0x80, 75, {{12, 12}}, {{7, 7}, {2, 2}}},
      {"0x100 runs exclusive OR", 0x100, 150, {{2, 2}, {12, 12}}, {{7, 7}}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc scratch, out;
    std::unique_ptr<SVORN2DBasePolygon> s1(Rect(scratch, 0, 0, 10, 10));
    std::unique_ptr<SVORN2DBasePolygon> s2(Rect(scratch, 5, 5, 15, 15));
    SVORN2DBasePolygon* a[] = {s1.get()};
    SVORN2DBasePolygon* b[] = {s2.get()};
    CVORNBooleanEngine engine(&out, 1, a, 1, b);
    EXPECT_TRUE(engine.DoBoolean(c.flags));
    auto results = Main(out);
    EXPECT_NEAR(TotalArea(results), c.area, 1e-6);
    for (Probe p : c.inside) EXPECT_TRUE(Covered(results, p.x, p.y)) << p.x << ", " << p.y;
    for (Probe p : c.outside) EXPECT_FALSE(Covered(results, p.x, p.y)) << p.x << ", " << p.y;
  }
}

// A set B given as a null array counts as empty: A minus nothing is A, A and nothing is nothing.
TEST(BooleanWrappers, NullSetBIsEmpty) {
  struct Case {
    char const* id;
    unsigned long flags;
    double area;
    size_t polygons;
  };
  const Case cases[] = {{"A minus B", 0x40, 100, 1}, {"A and B", 0x10, 0, 0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc scratch, out;
    std::unique_ptr<SVORN2DBasePolygon> s1(Rect(scratch, 0, 0, 10, 10));
    SVORN2DBasePolygon* a[] = {s1.get()};
    CVORNBooleanEngine engine(&out, 1, a, 3, nullptr);
    EXPECT_TRUE(engine.DoBoolean(c.flags));
    EXPECT_EQ(Main(out).size(), c.polygons);
    EXPECT_NEAR(TotalArea(Main(out)), c.area, 1e-6);
  }
}

// The union of two overlapping squares is one closed polygon in the output's main list, with
// the defaults of a new polygon; the inputs keep their points and stay out of every list.
TEST(BooleanWrappers, UnionGivesOneClosedPolygonAndLeavesTheInputs) {
  Doc scratch, out;
  std::unique_ptr<SVORN2DBasePolygon> s1(Rect(scratch, 0, 0, 10, 10));
  std::unique_ptr<SVORN2DBasePolygon> s2(Rect(scratch, 5, 5, 15, 15));
  std::vector<double> before;
  for (int i = 0; i < s1->numXYCoords; ++i) before.push_back(s1->GetXYCoord(i));
  SVORN2DBasePolygon* both[] = {s1.get(), nullptr, s2.get()};

  PolygonsMerger merger(3, both, &out);
  EXPECT_EQ(merger.Merge(), 1);

  auto results = Main(out);
  ASSERT_EQ(results.size(), 1u);
  E* merged = results[0];
  EXPECT_EQ(merged->GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_NEAR(SignedArea(*merged), 175, 1e-6);
  const int n = merged->numXYCoords;
  ASSERT_GE(n, 8);
  EXPECT_EQ(merged->GetXYCoord(n - 2), merged->GetXYCoord(0));
  EXPECT_EQ(merged->GetXYCoord(n - 1), merged->GetXYCoord(1));
  EXPECT_EQ(merged->layer, -1);
  EXPECT_EQ(merged->qlnLayerId, -1);
  for (int i = 0; i < s1->numXYCoords; ++i) EXPECT_EQ(s1->GetXYCoord(i), before[i]);
  EXPECT_EQ(scratch.GetNumEntities(VORNEntityCategoryMain), 0);
}

// A result ring of four points is stored as five, the last a copy of the first.
TEST(BooleanWrappers, FourResultPointsAreStoredAsAClosedFivePointRing) {
  Doc scratch, out;
  std::unique_ptr<SVORN2DBasePolygon> open(Polygon(scratch, {0, 0, 4, 0, 4, 4, 0, 4}));
  SVORN2DBasePolygon* a[] = {open.get()};
  PolygonsMerger merger(1, a, &out);
  EXPECT_EQ(merger.Merge(), 1);
  auto results = Main(out);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0]->numXYCoords, 10);
  EXPECT_EQ(results[0]->GetXYCoord(8), results[0]->GetXYCoord(0));
  EXPECT_EQ(results[0]->GetXYCoord(9), results[0]->GetXYCoord(1));
  EXPECT_NEAR(SignedArea(*results[0]), 16, 1e-9);
}

// A point the engine refuses makes the union fail, and Merge says so.
TEST(BooleanWrappers, ARingAtTenToTheSeventeenMakesMergeFail) {
  Doc scratch, out;
  std::unique_ptr<SVORN2DBasePolygon> s1(Rect(scratch, 0, 0, 10, 10));
  std::unique_ptr<SVORN2DBasePolygon> far(Rect(scratch, 0, 0, 1e17, 1e17));
  SVORN2DBasePolygon* both[] = {s1.get(), far.get()};
  PolygonsMerger merger(2, both, &out);
  EXPECT_EQ(merger.Merge(), 0);
  EXPECT_EQ(out.GetNumEntities(VORNEntityCategoryMain), 0);
}

}  // namespace
