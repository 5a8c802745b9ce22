// The converter's driver over set A and its two filters.

#include "converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "convert_fixtures.h"

namespace {

using namespace convert_test;

SVORN2DBasePolygon* OnLayer(short layer, SVORN2DBasePolygon* p) {
  p->SetLayer(layer);
  return p;
}

// What a case sets up: set A in the input's main list (or in the record's array), the record,
// its layer switches and a placement for the converter.
struct DriverSetup {
  Doc in;
  // The output is null here because every case gets its own output document from the test loop,
  // which fills it in before prepare runs.
  SConvertParams p = Params(&in, nullptr, 0x8);
  // The records are owned here, while layers holds the plain pointers the parameter record takes.
  // Holding them through unique_ptr keeps their addresses valid when the vector grows.
  std::vector<std::unique_ptr<CVORNLayerInfo>> records;
  std::vector<CVORNLayerInfo*> layers;
  std::vector<SVORNBaseEntity*> array;
  T placement;
  bool usePlacement = false;

  void SwitchLayer(short layer, bool visible, short fileId = 0) {
    records.push_back(std::make_unique<CVORNLayerInfo>());
    records.back()->layer = layer;
    records.back()->visible = visible;
    records.back()->fileId = fileId;
    layers.push_back(records.back().get());
  }
};

// The return value and the number of entities produced are checked separately, since a call can
// return false and still deliver entities, as the case with the text shows.
struct DriverCase {
  char const* id;
  std::function<void(DriverSetup&)> prepare;
  bool result;
  size_t produced;
};

TEST(Converter, DriverAndFilters) {
  const std::vector<DriverCase> cases = {
      {"flags 0 gives false",
       [](DriverSetup& s) {
         Add(s.in, {Rect(s.in, 0, 0, 1, 1)});
         s.p.flags = 0;
       },
       false, 0},
      {"layer 5 switched off is skipped and the call is true",
       [](DriverSetup& s) {
         Add(s.in, {OnLayer(5, Rect(s.in, 0, 0, 1, 1)), OnLayer(6, Rect(s.in, 0, 0, 1, 1)),
                    OnLayer(7, Rect(s.in, 0, 0, 1, 1)), OnLayer(-1, Rect(s.in, 0, 0, 1, 1))});
         s.SwitchLayer(5, false);
         s.SwitchLayer(7, true);
         // The null record is counted in layerCountA, so the filter meets it and has to pass over
         // it. Layers 6 and -1 have no record and stay visible; of four rectangles only the one on
         // layer 5 drops out, leaving 3.
         s.layers.push_back(nullptr);
       },
       true, 3},
      {"with duplicate layer-5 records the last one wins",
       [](DriverSetup& s) {
         Add(s.in, {OnLayer(5, Rect(s.in, 0, 0, 1, 1))});
         s.SwitchLayer(5, false, 0);
         s.SwitchLayer(5, true, 3);
       },
       true, 1},
      {"a minimum size of 10 drops 9 x 9 and keeps 9 x 11 and 0 x 10",
       [](DriverSetup& s) {
         // A shape is dropped only when both sides are below the minimum. 9 x 11 stays because 11
         // reaches 10, and 0 x 10 stays because a side equal to the minimum is enough.
         Add(s.in,
             {Rect(s.in, 0, 0, 9, 9), Rect(s.in, 0, 0, 9, 11), Polygon(s.in, {0, 0, 0, 5, 0, 10})});
         s.p.minimumSize = 10;
       },
       true, 2},
      {"a scale of 2 lets 6 x 6 pass",
       [](DriverSetup& s) {
         Add(s.in, {Rect(s.in, 0, 0, 6, 6)});
         s.p.minimumSize = 10;
         // The size is judged after placement: 6 x 2 = 12 reaches 10, while the unscaled 6 would
         // not.
         s.placement = Scaling(2);
         s.usePlacement = true;
       },
       true, 1},
      {"a text and a polygon under 0x8: the polygon is carried over and the call is false",
       [](DriverSetup& s) {
         auto* text = Make<SVORN2DBaseText>(s.in, BaseEntityText);
         SetCoords(*text, {0, 0});
         Add(s.in, {text, Rect(s.in, 0, 0, 1, 1)});
       },
       false, 1},
      {"null entries in set A are passed over",
       [](DriverSetup& s) {
         auto* a = Rect(s.in, 0, 0, 1, 1);
         auto* b = Rect(s.in, 2, 2, 3, 3);
         Add(s.in, {a, b, Rect(s.in, 4, 4, 5, 5)});
         // An array in the record replaces the main list as set A. The third rectangle is only in
         // the main list, so 2 entities come out instead of 3.
         s.array = {nullptr, a, nullptr, b};
       },
       true, 2},
      {"(0, 0)-(5, 0) of width 3 has a box of 11 x 6 and passes a minimum size of 10",
       [](DriverSetup& s) {
         // The box grows by the full width on every side: 5 + 2 x 3 = 11 and 0 + 2 x 3 = 6.
         Add(s.in, {Polyline(s.in, {0, 0, 5, 0}, 3)});
         s.p.minimumSize = 10;
       },
       true, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    DriverSetup s;
    Doc out;
    s.p.outputInterface = &out;
    // The case must run before the pointers and counts below are taken, because its push_back
    // calls can move the vectors' storage.
    c.prepare(s);
    if (!s.layers.empty()) {
      s.p.layerFilterA = true;
      s.p.layerCountA = static_cast<int>(s.layers.size());
      s.p.layersA = s.layers.data();
    }
    if (!s.array.empty()) {
      s.p.countA = static_cast<int>(s.array.size());
      s.p.entitiesA = s.array.data();
    }
    CVORNConverter::EntityList listA, listB;
    CVORNConverter converter(&s.p, &out, &s.in, listA, nullptr, listB);
    if (s.usePlacement) converter.Set2DTransform(&s.placement, true);
    EXPECT_EQ(converter.Convert(0), c.result);
    EXPECT_EQ(Main(out).size(), c.produced);
  }
}

// ConvertData makes the output document when the record names none; a second call with the
// same record converts into that same document.
TEST(Converter, ConvertDataMakesTheOutputOnce) {
  Doc in;
  Add(in, {Rect(in, 0, 0, 1, 1)});
  SConvertParams p = Params(&in, nullptr, 0x8);
  ASSERT_TRUE(in.ConvertData(&p));
  // The caller owns the document made by the call. The record keeps the plain pointer, which is
  // how the second call finds the same output and brings the count from 1 to 2.
  std::unique_ptr<CVORNBaseApplicationInterface> made(p.outputInterface);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNumEntities(VORNEntityCategoryMain), 1);
  ASSERT_TRUE(in.ConvertData(&p));
  EXPECT_EQ(p.outputInterface, made.get());
  EXPECT_EQ(made->GetNumEntities(VORNEntityCategoryMain), 2);
  EXPECT_FALSE(in.ConvertData(nullptr));
}

}  // namespace
