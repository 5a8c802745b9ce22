// The library operations of the converter (union, connected polylines, flattening) and the
// two-set polygon Boolean driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert_fixtures.h"

namespace {

using namespace convert_test;

// A polygon on a layer of the document, as a reader puts it there, with a colour and datatype.
SVORN2DBasePolygon* OnLayer(Doc& doc, short layer, SVORN2DBasePolygon* p, unsigned char red,
                            short dataType) {
  EXPECT_TRUE(doc.InsertEntityIntoLayer(layer, p, 0, dataType));
  p->SetRGBColor(red, 0, 0);
  p->dataType = dataType;
  return p;
}

bool ConvertInto(Doc& in, Doc& out, unsigned long flags) {
  SConvertParams p = Params(&in, &out, flags);
  return in.ConvertData(&p);
}

// The union runs per layer, and each layer's result carries that layer's data.
TEST(ConverterLibrary, UnionKeepsLayersApart) {
  Doc in, out;
  auto* top = Structure(
      in,
      {OnLayer(in, 3, Rect(in, 0, 0, 10, 10), 30, 1), OnLayer(in, 4, Rect(in, 4, 4, 14, 14), 40, 2),
       OnLayer(in, 3, Rect(in, 5, 5, 15, 15), 31, 1)},
      "TOP");
  Add(in, {Library(in, {top})});
  ASSERT_TRUE(ConvertInto(in, out, 0x202));

  LibraryView view = OnlyLibrary(out);
  ASSERT_NE(view.library, nullptr);
  EXPECT_EQ(NameOf(view.library->name), "ENTITIES");
  EXPECT_EQ(view.library->userUnit, 1.0);
  EXPECT_EQ(view.library->metersPerUnit, 1.0);
  ASSERT_EQ(view.structures.size(), 1u);
  ASSERT_NE(view.structures[0], nullptr);
  EXPECT_EQ(NameOf(view.structures[0]->name), "ENTITIES");
  EXPECT_TRUE(view.structures[0]->generated);
  auto merged = ChildrenOf(*view.structures[0]);
  ASSERT_EQ(merged.size(), 2u);
  struct Expected {
    short layer;
    double area;
    unsigned char red;
    short dataType;
  } expected[] = {{3, 175, 30, 1}, {4, 100, 40, 2}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("layer " + std::to_string(expected[i].layer));
    auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(merged[i]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->layer, expected[i].layer);
    EXPECT_EQ(polygon->qlnLayerId, in.FindLayerIndex({0, expected[i].layer, expected[i].dataType}));
    EXPECT_NEAR(SignedArea(*polygon), expected[i].area, 1e-6);
    EXPECT_EQ(polygon->red, expected[i].red);
    EXPECT_EQ(polygon->dataType, expected[i].dataType);
  }
}

// A structure that only references place is converted only through them.
TEST(ConverterLibrary, ReferencedStructuresOnlyThroughTheirPlacements) {
  Doc in, out;
  auto* inner = Structure(in, {Rect(in, 0, 0, 10, 10), Rect(in, 5, 5, 15, 15)}, "INNER");
  auto* top = Structure(in, {Ref(in, inner, 100, 0)}, "TOP");
  Add(in, {Library(in, {top, inner})});
  ASSERT_TRUE(ConvertInto(in, out, 0x202));
  LibraryView view = OnlyLibrary(out);
  ASSERT_EQ(view.structures.size(), 1u);
  auto merged = ChildrenOf(*view.structures[0]);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_NEAR(SignedArea(*merged[0]), 175, 1e-6);
  EXPECT_TRUE(Covered(merged, 112, 12));
  EXPECT_FALSE(Covered(merged, 12, 12));
}

// Under 0x4 a library is rebuilt: copies of its structures, then "ENTITIES" with the tools'
// children, polylines joined. The source library's name goes along.
TEST(ConverterLibrary, ConnectedPolylinesRebuildTheLibrary) {
  struct Case {
    char const* id;
    bool withTool;
    size_t children;
    std::vector<bool> entitiesNull;  // slots of "ENTITIES" that are null
  } cases[] = {
      {"three collinear polylines give one polyline and two null slots",
       true,
       2,
       {false, true, true}},
      {"two structures and no tool give three children, the last an empty ENTITIES", false, 3, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc in, out;
    SVORN2DBaseLibrary* library = nullptr;
    if (c.withTool) {
      auto* tool = Tool(in, Aperture(in, {Circle(in, 0, 0, 0.5)}),
                        {Polyline(in, {0, 0, 10, 0}, 1), Polyline(in, {10, 0, 20, 0}, 1),
                         Polyline(in, {20, 0, 30, 0}, 1)});
      library = Library(in, {Structure(in, {Rect(in, 0, 0, 1, 1)}, "S"), tool}, 0.001, 1e-9);
    } else {
      library = Library(in,
                        {Structure(in, {Rect(in, 0, 0, 1, 1)}, "S1"),
                         Structure(in, {Rect(in, 0, 0, 2, 2)}, "S2")},
                        0.001, 1e-9);
    }
    library->CopyString(library->name, "MYLIB");
    library->SetLayer(2);
    Add(in, {library});
    ASSERT_TRUE(ConvertInto(in, out, 0x4));

    LibraryView view = OnlyLibrary(out);
    ASSERT_NE(view.library, nullptr);
    EXPECT_EQ(NameOf(view.library->name), "MYLIB");
    EXPECT_EQ(view.library->userUnit, 0.001);
    EXPECT_EQ(view.library->metersPerUnit, 1e-9);
    EXPECT_EQ(view.library->layer, 2);
    ASSERT_EQ(view.structures.size(), c.children);
    SVORN2DBaseStructure* entities = view.structures.back();
    ASSERT_NE(entities, nullptr);
    EXPECT_EQ(NameOf(entities->name), "ENTITIES");
    EXPECT_TRUE(entities->generated);
    std::vector<bool> nulls;
    for (E* e : ChildrenOf(*entities)) nulls.push_back(e == nullptr);
    EXPECT_EQ(nulls, c.entitiesNull);
    if (c.withTool) {
      ASSERT_NE(entities->children[0], nullptr);
      EXPECT_EQ(entities->children[0]->numXYCoords, 8);
      EXPECT_EQ(entities->children[0]->GetXYCoord(6), 30);
    }
  }
}

// The connected library takes the source's name alone: the source's children-layer list holds
// indices of the source document and does not come along.
TEST(ConverterLibrary, ConnectedLibraryTakesTheNameAlone) {
  Doc in, out;
  auto* library = Library(in, {Structure(in, {Rect(in, 0, 0, 1, 1)}, "S")}, 0.001, 1e-9);
  library->CopyString(library->name, "MYLIB");
  int stale[] = {40, 41, 42};
  ASSERT_TRUE(library->SetChildrenLayers(3, stale));
  Add(in, {library});
  ASSERT_TRUE(ConvertInto(in, out, 0x4));
  LibraryView view = OnlyLibrary(out);
  ASSERT_NE(view.library, nullptr);
  EXPECT_EQ(NameOf(view.library->name), "MYLIB");
  std::vector<int32_t> layers;
  if (view.library->childrenLayers != nullptr)
    layers.assign(view.library->childrenLayers,
                  view.library->childrenLayers + view.library->numChildrenLayers);
  for (int32_t staleIndex : stale) EXPECT_EQ(std::count(layers.begin(), layers.end(), staleIndex), 0);
}

// Under 0x4 nothing but libraries converts.
TEST(ConverterLibrary, TopLevelCircleUnderConnectedPolylinesFails) {
  Doc in, out;
  Add(in, {Circle(in, 0, 0, 1)});
  EXPECT_FALSE(ConvertInto(in, out, 0x4));
  EXPECT_EQ(out.GetNumEntities(VORNEntityCategoryMain), 0);
}

// The two-set Boolean driver. Set A holds S1 = (0, 0)-(10, 10) and set B S2 = (5, 5)-(15, 15),
// from documents, arrays or lists as each case says.
struct BooleanCase {
  char const* id;
  unsigned long flags;
  // Adds entities to set A and set B; a case may give the sets as arrays instead of documents.
  std::function<void(Doc& a, Doc& b, SConvertParams& p, std::vector<SVORNBaseEntity*>& arrayA,
                     std::vector<SVORNBaseEntity*>& arrayB)>
      prepare;
  bool result;
  std::function<void(Doc& out)> check;
};

// The far square (50, 50)-(60, 60) as a closed polyline: its points would count as a polygon
// outline if it took part.
SVORN2DBasePolyline* FarSquareLine(Doc& d) {
  return Polyline(d, {50, 50, 60, 50, 60, 60, 50, 60, 50, 50}, 0);
}

TEST(ConverterLibrary, TwoSetBooleans) {
  auto fromDocuments = [](Doc& a, Doc& b, SConvertParams& p, auto&, auto&) {
    Add(a, {Rect(a, 0, 0, 10, 10)});
    Add(b, {Rect(b, 5, 5, 15, 15)});
    p.interfaceA = &a;
    p.interfaceB = &b;
  };
  const std::vector<BooleanCase> cases = {
      {"0x40 on two documents gives ENTITIES with BOOLEAN_A_MINUS_B", 0x40, fromDocuments, true,
       [](Doc& out) {
         LibraryView view = OnlyLibrary(out);
         ASSERT_NE(view.library, nullptr);
         EXPECT_EQ(NameOf(view.library->name), "ENTITIES");
         EXPECT_EQ(view.library->userUnit, 1.0);
         EXPECT_EQ(view.library->metersPerUnit, 1.0);
         ASSERT_EQ(view.structures.size(), 1u);
         EXPECT_EQ(NameOf(view.structures[0]->name), "BOOLEAN_A_MINUS_B");
         EXPECT_TRUE(view.structures[0]->generated);
         auto results = ChildrenOf(*view.structures[0]);
         ASSERT_EQ(results.size(), 1u);
         EXPECT_NEAR(TotalArea(results), 75, 1e-6);
         // Registered in the output's layer table.
         EXPECT_GE(results[0]->qlnLayerId, 0);
         EXPECT_EQ(out.GetNumLayers(0), 1);
       }},
      {"0x410 puts the intersection straight into the main list", 0x410, fromDocuments, true,
       [](Doc& out) {
         auto results = Main(out);
         ASSERT_EQ(results.size(), 1u);
         EXPECT_EQ(results[0]->GetBaseEntityType(), BaseEntityPolygon);
         EXPECT_NEAR(TotalArea(results), 25, 1e-6);
         EXPECT_EQ(out.GetNumLayers(0), 0);
       }},
      {"a circle and a polyline among interfaceA's entities take no part", 0x440,
       [](Doc& a, Doc& b, SConvertParams& p, auto&, auto&) {
         Add(a, {Circle(a, 0, 0, 5), Rect(a, 0, 0, 10, 10), FarSquareLine(a)});
         Add(b, {Rect(b, 5, 5, 15, 15)});
         p.interfaceA = &a;
         p.interfaceB = &b;
       },
       true, [](Doc& out) { EXPECT_NEAR(TotalArea(Main(out)), 75, 1e-6); }},
      {"in a list with a circle and a polygon only the polygon takes part", 0x440,
       [](Doc& a, Doc& b, SConvertParams& p, auto& arrayA, auto& arrayB) {
         auto* circle = Circle(a, 0, 0, 5);
         auto* square = Rect(a, 0, 0, 10, 10);
         auto* line = FarSquareLine(a);
         auto* other = Rect(b, 5, 5, 15, 15);
         Add(a, {circle, square, line});
         Add(b, {other});
         arrayA = {circle, square, line};
         arrayB = {other};
         p.interfaceA = nullptr;
         p.interfaceB = nullptr;
       },
       true, [](Doc& out) { EXPECT_NEAR(TotalArea(Main(out)), 75, 1e-6); }},
      {"a disjoint AND is false without 0x400", 0x10,
       [](Doc& a, Doc& b, SConvertParams& p, auto&, auto&) {
         Add(a, {Rect(a, 0, 0, 1, 1)});
         Add(b, {Rect(b, 5, 5, 6, 6)});
         p.interfaceA = &a;
         p.interfaceB = &b;
       },
       false, [](Doc& out) { EXPECT_EQ(out.GetNumEntities(VORNEntityCategoryMain), 0); }},
      {"a disjoint AND under 0x410 is true and adds nothing", 0x410,
       [](Doc& a, Doc& b, SConvertParams& p, auto&, auto&) {
         Add(a, {Rect(a, 0, 0, 1, 1)});
         Add(b, {Rect(b, 5, 5, 6, 6)});
         p.interfaceA = &a;
         p.interfaceB = &b;
       },
       true, [](Doc& out) { EXPECT_EQ(out.GetNumEntities(VORNEntityCategoryMain), 0); }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc a, b, out;
    SConvertParams p = Params(nullptr, &out, c.flags);
    std::vector<SVORNBaseEntity*> arrayA, arrayB;
    c.prepare(a, b, p, arrayA, arrayB);
    if (!arrayA.empty()) {
      p.countA = static_cast<int>(arrayA.size());
      p.entitiesA = arrayA.data();
    }
    if (!arrayB.empty()) {
      p.countB = static_cast<int>(arrayB.size());
      p.entitiesB = arrayB.data();
    }
    EXPECT_EQ(a.DoBooleanOnPolygons(&p), c.result);
    c.check(out);
  }
}

// DoBooleanOnPolygons makes the output document when the record names none.
TEST(ConverterLibrary, BooleanMakesTheOutputWhenNoneIsNamed) {
  Doc a, b;
  Add(a, {Rect(a, 0, 0, 10, 10)});
  Add(b, {Rect(b, 5, 5, 15, 15)});
  SConvertParams p = Params(&a, nullptr, 0x410);
  p.interfaceB = &b;
  ASSERT_TRUE(a.DoBooleanOnPolygons(&p));
  std::unique_ptr<CVORNBaseApplicationInterface> made(p.outputInterface);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNumEntities(VORNEntityCategoryMain), 1);
  EXPECT_FALSE(a.DoBooleanOnPolygons(nullptr));
}

// Packing a result into a target: one the caller handed in stays valid and gains the library;
// with no source entities nothing is made and a null target stays null.
TEST(ConverterLibrary, ResultLibraryTarget) {
  Doc source, given;
  Add(source, {Rect(source, 0, 0, 1, 1)});
  SConvertParams p = Params(nullptr, nullptr, 0x20);
  CVORNConverter::EntityList listA, listB;
  CVORNConverter converter(&p, nullptr, nullptr, listA, nullptr, listB);

  CVORNBaseApplicationInterface* target = &given;
  EXPECT_TRUE(converter.CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(target, &source));
  EXPECT_EQ(target, &given);
  LibraryView view = OnlyLibrary(given);
  ASSERT_EQ(view.structures.size(), 1u);
  EXPECT_EQ(NameOf(view.structures[0]->name), "BOOLEAN_OR");

  Doc empty;
  CVORNBaseApplicationInterface* none = nullptr;
  EXPECT_FALSE(converter.CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(none, &empty));
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(converter.CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(none, &source));
  std::unique_ptr<CVORNBaseApplicationInterface> made(none);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetNumEntities(VORNEntityCategoryMain), 1);
}

// The failure path of packing a result: the budget runs out after the copies (a limit of one
// product, the one copy of the source's rectangle), before the library is handed over. A
// target the caller handed in is left as it was; one made for the call is deleted and reset.
TEST(ConverterLibrary, ResultLibraryFailureLeavesTheTarget) {
  struct Case {
    char const* id;
    bool given;
  } cases[] = {
      {"a target the caller handed in keeps its entities", true},
      {"a target made for the call is deleted and the pointer reset", false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc source, given;
    Add(source, {Rect(source, 0, 0, 1, 1)});
    Add(given, {Rect(given, 5, 5, 6, 6)});
    CVORNConverter::SetBudgetLimitForThread(1);
    SConvertParams p = Params(nullptr, nullptr, 0x20);
    CVORNConverter::EntityList listA, listB;
    CVORNConverter converter(&p, nullptr, nullptr, listA, nullptr, listB);
    CVORNConverter::SetBudgetLimitForThread(0);
    CVORNBaseApplicationInterface* target = c.given ? &given : nullptr;
    EXPECT_FALSE(
        converter.CreateInterfaceWithLibraryFromInterfaceWithSimpleEntities(target, &source));
    EXPECT_TRUE(converter.Budget().exhausted);
    if (c.given) {
      EXPECT_EQ(target, &given);
      ASSERT_EQ(given.GetNumEntities(VORNEntityCategoryMain), 1);
      EXPECT_EQ(Main(given)[0]->GetBaseEntityType(), BaseEntityPolygon);
    } else {
      EXPECT_EQ(target, nullptr);
    }
  }
}

}  // namespace
