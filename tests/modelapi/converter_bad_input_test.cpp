// Hostile input to the converter: exploding arrays, reference cycles, deep nesting and
// coordinates that are not numbers all end in a clean, bounded false.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "convert_fixtures.h"

namespace {

using namespace convert_test;

using I = CVORNBaseApplicationInterface;

// Restores the default budget when a test ends.
struct BudgetLimit {
  explicit BudgetLimit(int64_t limit) { CVORNConverter::SetBudgetLimitForThread(limit); }
  ~BudgetLimit() { CVORNConverter::SetBudgetLimitForThread(0); }
};

// A polygon under two nested arrays of 1000 x 1000 would be 10^12 polygons; the budget
// stops the flattening after its limit of products and placements.
TEST(ConverterBadInput, NestedArraysStopAtTheBudget) {
  Doc in, out;
  auto* cell = Structure(in, {Rect(in, 0, 0, 1, 1)}, "CELL");
  auto* row = Structure(in, {Array(in, cell, 1000, 1000, {0, 0, 2000, 0, 0, 2000})}, "ROW");
  auto* top = Structure(in, {Array(in, row, 1000, 1000, {0, 0, 3e6, 0, 0, 3e6})}, "TOP");
  Add(in, {Library(in, {top, row, cell})});

  BudgetLimit limit(10000);
  SConvertParams p = Params(&in, &out, 0x8);
  EXPECT_FALSE(in.ConvertData(&p));
  const SVORNConversionBudget spent = CVORNConverter::LastBudgetOnThread();
  EXPECT_TRUE(spent.exhausted);
  EXPECT_LE(spent.Spent(), 10000);
  EXPECT_LE(spent.placements, 10000);
  EXPECT_LE(out.GetNumEntities(VORNEntityCategoryMain), 10000);
  EXPECT_GT(out.GetNumEntities(VORNEntityCategoryMain), 0);
  EXPECT_EQ(spent.produced, out.GetNumEntities(VORNEntityCategoryMain));
}

// A -> B -> A built through the interface, as a reader builds it: every operation ends.
TEST(ConverterBadInput, ReferenceCyclesEnd) {
  struct Case {
    char const* id;
    unsigned long flags;
    bool result;
  } cases[] = {
      {"flatten", 0x8, false},
      {"union", 0x202, false},
      {"connected polylines", 0x4, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc, out;
    I& in = doc;
    auto* a = dynamic_cast<SVORN2DBaseStructure*>(in.Create2DEntity(BaseEntityStructure));
    auto* b = dynamic_cast<SVORN2DBaseStructure*>(in.Create2DEntity(BaseEntityStructure));
    auto* toB =
        dynamic_cast<SVORN2DBaseEntityReference*>(in.Create2DEntity(BaseEntityEntityReference));
    auto* toA =
        dynamic_cast<SVORN2DBaseEntityReference*>(in.Create2DEntity(BaseEntityEntityReference));
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(in.Create2DEntity(BaseEntityLibrary));
    ASSERT_TRUE(a && b && toB && toA && library);
    double origin[] = {0, 0};
    toB->SetXYCoords(2, origin);
    toA->SetXYCoords(2, origin);
    toB->referencedEntity = b;
    toA->referencedEntity = a;
    b->referenced = true;
    a->children = in.CreateArrayOf2DEntityPointers(2, BaseEntityNone);
    a->children[0] = Rect(doc, 0, 0, 1, 1);
    a->children[1] = toB;
    a->numChildren = 2;
    b->children = in.CreateArrayOf2DEntityPointers(2, BaseEntityNone);
    b->children[0] = Rect(doc, 5, 5, 6, 6);
    b->children[1] = toA;
    b->numChildren = 2;
    library->children = in.CreateArrayOf2DEntityPointers(2, BaseEntityNone);
    library->children[0] = a;
    library->children[1] = b;
    library->numChildren = 2;
    ASSERT_TRUE(in.AddEntity(library, VORNEntityCategoryMain));

    SConvertParams p = Params(&doc, &out, c.flags);
    EXPECT_EQ(in.ConvertData(&p), c.result);
    EXPECT_GT(out.GetNumEntities(VORNEntityCategoryMain), 0);
  }
}

// A placement path deeper than the cap fails without producing what lies beyond it.
TEST(ConverterBadInput, NestingBeyondTheCapFails) {
  Doc in, out;
  std::vector<SVORN2DBaseStructure*> chain{Structure(in, {Rect(in, 0, 0, 1, 1)})};
  for (int i = 0; i < CVORNConverter::kMaxNesting + 10; ++i)
    chain.push_back(Structure(in, {Ref(in, chain.back(), 1, 0)}));
  chain.back()->referenced = false;
  for (auto* s : chain) Add(in, {s});
  SConvertParams p = Params(&in, &out, 0x8);
  CVORNConverter::EntityList listA{chain.back()}, listB;
  CVORNConverter converter(&p, &out, &in, listA, nullptr, listB);
  EXPECT_FALSE(converter.Convert(0));
  EXPECT_EQ(out.GetNumEntities(VORNEntityCategoryMain), 0);
}

// Coordinates that are not numbers make the union fail, cleanly.
TEST(ConverterBadInput, NotANumberMakesTheUnionFalse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Doc in, out;
  Add(in, {Library(in, {Structure(in, {Rect(in, 0, 0, 10, 10),
                                       Polygon(in, {0, 0, nan, 1, 5, nan, 0, 0})})})});
  SConvertParams p = Params(&in, &out, 0x202);
  EXPECT_FALSE(in.ConvertData(&p));
  // The result library is still delivered, holding what could be united.
  EXPECT_EQ(out.GetNumEntities(VORNEntityCategoryMain), 1);
}

}  // namespace
