// Dithering of polygon and polyline coordinates. A document whose draws are scripted shows
// exactly where every value goes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// Every draw lands at the same fraction of its interval; the intervals are recorded.
class SVORNScriptedDocument : public CVORN2DApplicationInterface {
 public:
  bool GetRandomDouble(double& out, double a, double b) override {
    draws.emplace_back(a, b);
    out = a + fraction * (b - a);
    return true;
  }
  double fraction = 0.75;
  std::vector<std::pair<double, double>> draws;
};

std::vector<double> ValuesOf(E const& e) {
  std::vector<double> v;
  for (int i = 0; i < e.numXYCoords; ++i) v.push_back(e.GetXYCoord(i));
  return v;
}

TEST(Dithering, MovesEveryValueWithinTheAmplitude) {
  struct Case {
    std::string id;
    enumCoordStorageType storage;
    std::vector<double> before;
    std::vector<double> after;  // with amplitude 1 and every draw at 3/4: v + 0.5
    enumBaseEntityType type = BaseEntityPolygon;
  };
  const Case cases[] = {
      {"a closed outline stays closed",
       CoordStorageDouble,
       {0, 0, 4, 0, 4, 3, 0, 0},
       {0.5, 0.5, 4.5, 0.5, 4.5, 3.5, 0.5, 0.5}},
      {"an open path moves both ends",
       CoordStorageDouble,
       {0, 0, 4, 0, 4, 3, 1, 1},
       {0.5, 0.5, 4.5, 0.5, 4.5, 3.5, 1.5, 1.5}},
      {"an integer store truncates toward zero",
       CoordStorageInt32,
       {10, -10, 20, -20, 30, -7},
       {10, -9, 20, -19, 30, -6}},
      {"a float store stays a float store",
       CoordStorageFloat,
       {0.25, 0.5, 1.25, 0.5},
       {0.75, 1.0, 1.75, 1.0}},
      {"an open polyline moves both ends",
       CoordStorageDouble,
       {0, 0, 4, 0, 4, 3},
       {0.5, 0.5, 4.5, 0.5, 4.5, 3.5},
       BaseEntityPolyline},
      {"a polyline of one point moves",
       CoordStorageDouble,
       {2, 2},
       {2.5, 2.5},
       BaseEntityPolyline},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORNScriptedDocument doc;
    auto* polygon = Make<SVORN2DBaseEntity>(doc, c.type);
    const int n = static_cast<int>(c.before.size());
    if (c.storage == CoordStorageInt32) {
      std::vector<int> ints(c.before.begin(), c.before.end());
      polygon->SetXYCoords(n, ints.data());
    } else if (c.storage == CoordStorageFloat) {
      std::vector<float> floats(c.before.begin(), c.before.end());
      polygon->SetXYCoords(n, floats.data());
    } else {
      polygon->SetXYCoords(n, const_cast<double*>(c.before.data()));
    }
    doc.AddEntity(Library(doc, {Structure(doc, {polygon})}), VORNEntityCategoryMain);

    EXPECT_TRUE(doc.DoDithering2D(1.0, false));
    EXPECT_EQ(ValuesOf(*polygon), c.after);
    // One draw per moved value, in storage order, each within v - 1 and v + 1.
    const bool closed =
        n > 3 && c.before[0] == c.before[n - 2] && c.before[1] == c.before[n - 1];
    ASSERT_EQ(doc.draws.size(), static_cast<size_t>(closed ? n - 2 : n));
    for (size_t i = 0; i < doc.draws.size(); ++i) {
      EXPECT_EQ(doc.draws[i].first, c.before[i] - 1);
      EXPECT_EQ(doc.draws[i].second, c.before[i] + 1);
    }
    // Integer stores stay integer stores (of any offset width).
    const bool isInteger = polygon->xyStorage != CoordStorageDouble &&
                           polygon->xyStorage != CoordStorageFloat;
    EXPECT_EQ(isInteger, c.storage == CoordStorageInt32);
    if (!isInteger) {
      EXPECT_EQ(polygon->xyStorage, c.storage);
    }
  }
}

TEST(Dithering, ReachesPolygonsThroughLibrariesAndStructuresOnly) {
  SVORNScriptedDocument doc;
  auto* inLibrary = Rect(doc, 0, 0, 1, 1);
  auto* inReferenced = Rect(doc, 0, 0, 2, 2);
  auto* referenced = Structure(doc, {inReferenced});
  auto* point = Point(doc, 3, 3);
  doc.AddEntity(Library(doc, {Structure(doc, {inLibrary, Ref(doc, referenced, 5, 5), point}),
                              referenced}),
                VORNEntityCategoryMain);
  EXPECT_TRUE(doc.DoDithering2D(1.0, false));
  EXPECT_EQ(inLibrary->GetXYCoord(0), 0.5);
  // A library hands down its referenced structures too (once), and no reference is followed.
  EXPECT_EQ(inReferenced->GetXYCoord(0), 0.5);
  EXPECT_EQ(point->GetXYCoord(0), 3);

  // A top-level circle cannot be dithered: the answer is false, the polygons still move.
  doc.AddEntity(Circle(doc, 0, 0, 1), VORNEntityCategoryMain);
  EXPECT_FALSE(doc.DoDithering2D(1.0, false));
  EXPECT_EQ(inLibrary->GetXYCoord(0), 1.0);
}

TEST(Dithering, WhatIsLeftAlone) {
  SVORNScriptedDocument doc;
  EXPECT_FALSE(doc.DoDithering2D(1.0, false));  // nothing in the main list
  doc.StartReadingFile("f");
  auto* hidden = Rect(doc, 0, 0, 1, 1);
  doc.InsertEntityIntoLayer(4, hidden, -1, 0);
  doc.SetLayerVisibility(hidden->qlnLayerId, false);
  auto* empty = Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
  doc.AddEntity(hidden, VORNEntityCategoryMain);
  doc.AddEntity(empty, VORNEntityCategoryMain);
  // The hidden polygon reports false and stays; a polygon without values reports true.
  EXPECT_FALSE(doc.DoDithering2D(1.0, true));
  EXPECT_EQ(hidden->GetXYCoord(0), 0);
  EXPECT_TRUE(doc.draws.empty());
  EXPECT_TRUE(doc.DoDithering2DForBaseEntity(1.0, empty, nullptr, true));
  EXPECT_FALSE(doc.DoDithering2DForBaseEntity(1.0, nullptr, nullptr, false));
}

TEST(Dithering, RandomIntTruncatesTowardZero) {
  struct Case {
    int a, b;
    double fraction;
    int expected;
  };
  const Case cases[] = {{0, 10, 0.75, 7}, {-10, -9, 0.5, -9}, {-1, 1, 0.2, 0}};
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    SVORNScriptedDocument doc;
    doc.fraction = c.fraction;
    int out = 99;
    EXPECT_TRUE(doc.GetRandomInt(out, c.a, c.b));
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
