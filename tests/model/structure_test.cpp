#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "arc.h"
#include "model_fixtures.h"
#include "polygon.h"
#include "structure.h"

using namespace quillon_test;

TEST(Containers, NoChildrenGiveNoBox) {
  SVORN2DBaseStructure structure;
  SVORN2DBaseTool tool;
  SVORN2DBaseLibrary library;
  SVORN2DBaseAperture aperture;
  struct Case {
    const char* name;
    SVORN2DBaseEntity* entity;
  } cases[] = {{"structure", &structure}, {"tool", &tool}, {"library", &library},
               {"aperture", &aperture}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box b{};
    EXPECT_FALSE(ExactBox(*c.entity, b));
    EXPECT_FALSE(ExactBox(*c.entity, b, 1));
    EXPECT_FALSE(FastBox(*c.entity, b));
  }
  EXPECT_FALSE(VORNCacheIsReady(structure.approxBoxValid));
}

TEST(Containers, OriginBoxCountsAsNoneInTheUnion) {
  SVORN2DBaseStructure only;
  SetChildren(only, {MakeBoxEntity(0, 0, 0, 0)});
  Box b{1, 1, 1, 1};
  ASSERT_TRUE(ExactBox(only, b));
  EXPECT_BOX_NEAR(b, 0, 0, 0, 0, 0);

  SVORN2DBaseStructure two;
  SetChildren(two, {MakeBoxEntity(0, 0, 0, 0), nullptr, MakeBoxEntity(5, 5, 6, 6)});
  ASSERT_TRUE(ExactBox(two, b));
  EXPECT_BOX_NEAR(b, 5, 5, 6, 6, 0);
  ASSERT_TRUE(FastBox(two, b));
  EXPECT_BOX_NEAR(b, 5, 5, 6, 6, 0);
}

TEST(Containers, CachedFastBoxSurvivesALaterChild) {
  SVORN2DBaseStructure s;
  SetChildren(s, {MakeBoxEntity(1, 1, 2, 2)});
  Box b{};
  ASSERT_TRUE(ExactBox(s, b, 1));
  EXPECT_BOX_NEAR(b, 1, 1, 2, 2, 0);
  EXPECT_TRUE(VORNCacheIsReady(s.approxBoxValid));

  // Replace the children with a larger set: the cache is never invalidated.
  VORNDeleteEntityArray(s.children, s.numChildren);
  SetChildren(s, {MakeBoxEntity(1, 1, 2, 2), MakeBoxEntity(-50, -50, 50, 50)});
  ASSERT_TRUE(ExactBox(s, b, 1));
  EXPECT_BOX_NEAR(b, 1, 1, 2, 2, 0);
  ASSERT_TRUE(ExactBox(s, b, 0));  // the exact box walks the children again
  EXPECT_BOX_NEAR(b, -50, -50, 50, 50, 0);

  // Under a transformation the cached box is mapped by its corners.
  SVORN2DBaseTransformation r = VORNRotationTransformation(std::numbers::pi / 2);
  ASSERT_TRUE(FastBox(s, b, &r));
  EXPECT_BOX_NEAR(b, -2, 1, -1, 2, 1e-12);
}

TEST(Containers, LibraryCountsOnlyTopStructures) {
  SVORN2DBaseLibrary lib;
  auto* top = new SVORN2DBaseStructure();
  SetChildren(*top, {MakeBoxEntity(0, 0, 10, 10)});
  auto* below = new SVORN2DBaseStructure();
  below->referenced = true;
  SetChildren(*below, {MakeBoxEntity(100, 100, 200, 200)});
  SetChildren(lib, {below, top});
  Box b{};
  ASSERT_TRUE(ExactBox(lib, b));
  EXPECT_BOX_NEAR(b, 0, 0, 10, 10, 0);
  SVORN2DBaseTransformation shift = Translation(5, 0);
  ASSERT_TRUE(FastBox(lib, b, &shift));
  EXPECT_BOX_NEAR(b, 5, 0, 15, 10, 0);
}

TEST(Containers, ToolGrowsByTheApertureSize) {
  struct Case {
    const char* name;
    bool originFirst;
    unsigned long flags;
    Box expected;
  } cases[] = {
      {"exact", false, 0, {-5, -5, 105, 5}},
      {"fast box adds the aperture twice", false, 1, {-10, -10, 110, 10}},
      // A point at the origin is a point of the tool's drawing also when it comes first.
      {"origin first", true, 0, {-5, -5, 105, 5}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto aperture = std::make_unique<SVORN2DBaseAperture>();
    SetShapes(*aperture, {MakePoint(0, 0, 10)});
    SVORN2DBaseTool tool;
    tool.aperture = aperture.get();
    if (c.originFirst)
      SetChildren(tool, {MakePoint(0, 0), MakePoint(100, 0)});
    else
      SetChildren(tool, {MakePoint(100, 0), MakePoint(0, 0)});
    Box b{};
    ASSERT_TRUE(ExactBox(tool, b, c.flags));
    EXPECT_BOX_NEAR(b, c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1, 1e-12);
  }
}

// The aperture's own box, kept or worked out again, grows the tool alike for every shape kind:
// plain shapes (a circle, a rectangle polygon), a flash of an aperture of its own, an aperture
// nested as a shape, and mixes, for exact boxes with and without bit 0x1 and before and after
// the fast box was asked.
TEST(Containers, ToolGrowsByItsApertureBoxWhateverItsShapes) {
  auto circle = [](double cx, double cy, double r) {
    auto* c = new SVORN2DBaseCircle();
    double v[2] = {cx, cy};
    c->SetXYCoords(2, v);
    c->SetRadius(r);
    return c;
  };
  auto rectangle = [](double x0, double y0, double x1, double y1) {
    auto* p = new SVORN2DBasePolygon();
    double v[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    p->SetXYCoords(10, v);
    return p;
  };
  SVORN2DBaseAperture inner;  // the aperture a flash among the shapes shows
  SetShapes(inner, {circle(0, 0, 4)});
  auto flash = [&inner](double x, double y) {
    SVORN2DBasePoint* p = MakePoint(x, y);
    p->flashAperture = &inner;
    return p;
  };
  struct Case {
    const char* name;
    std::function<void(SVORN2DBaseAperture&)> shapes;
    double halfWidth, halfHeight;
  } cases[] = {
      {"circle", [&](SVORN2DBaseAperture& a) { SetShapes(a, {circle(0, 0, 5)}); }, 5, 5},
      {"rectangle and circle",
       [&](SVORN2DBaseAperture& a) { SetShapes(a, {rectangle(-6, -1, 6, 1), circle(0, 0, 2)}); },
       6, 2},
      {"flash", [&](SVORN2DBaseAperture& a) { SetShapes(a, {flash(1, 0)}); }, 4, 4},
      {"circle and flash",
       [&](SVORN2DBaseAperture& a) { SetShapes(a, {circle(0, 0, 1), flash(10, 0)}); }, 7.5, 4},
      {"nested aperture of a rectangle and a flash",
       [&](SVORN2DBaseAperture& a) {
         auto* nested = new SVORN2DBaseAperture();
         SetShapes(*nested, {rectangle(-2, -8, 2, 8), flash(0, 0)});
         SetShapes(a, {nested});
       },
       4, 8},
  };
  for (auto& c : cases) {
    for (bool fastFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fastFirst ? ", fast box first" : ""));
      SVORN2DBaseAperture aperture;
      c.shapes(aperture);
      SVORN2DBaseTool tool;
      tool.aperture = &aperture;
      SetChildren(tool, {MakePoint(100, 0), MakePoint(0, 50)});
      Box b{};
      if (fastFirst) {
        ASSERT_TRUE(FastBox(tool, b));
      }
      const double w = c.halfWidth, h = c.halfHeight;
      ASSERT_TRUE(ExactBox(tool, b, 0));
      EXPECT_BOX_NEAR(b, -w, -h, 100 + w, 50 + h, 1e-12);
      // With bit 0x1 the fast box, which holds the aperture once, grows by it again.
      ASSERT_TRUE(ExactBox(tool, b, 1));
      EXPECT_BOX_NEAR(b, -2 * w, -2 * h, 100 + 2 * w, 50 + 2 * h, 1e-12);
    }
  }
}

TEST(Containers, ToolOwnsItsApertureOnlyWhenAsked) {
  auto* kept = new SVORN2DBaseAperture();
  SetShapes(*kept, {MakePoint(0, 0, 10)});
  {
    SVORN2DBaseTool tool;
    tool.aperture = kept;
    tool.ownsAperture = false;
  }
  Box b{};
  ASSERT_TRUE(ExactBox(*kept, b));  // still alive (a sanitizer run would catch a use after free)
  EXPECT_BOX_NEAR(b, -5, -5, 5, 5, 0);
  SVORN2DBaseTool owner;
  owner.aperture = kept;
  owner.ownsAperture = true;  // deleted with the tool (a leak check would catch it otherwise)
}

TEST(Containers, CopiesCarryNameAndCacheButNoChildren) {
  SVORN2DBaseStructure source;
  source.CopyString(source.name, "TOP");
  source.referenced = true;
  source.generated = true;
  source.layer = 7;
  SetChildren(source, {MakeBoxEntity(1, 2, 3, 4)});
  Box b{};
  ASSERT_TRUE(FastBox(source, b));

  SVORN2DBaseStructure copy;
  copy.CopyStaticData(source);
  copy.CopyDynamicData(source);
  ASSERT_NE(copy.name, nullptr);
  EXPECT_NE(copy.name, source.name);
  EXPECT_STREQ(copy.name, "TOP");
  EXPECT_TRUE(copy.referenced);
  EXPECT_EQ(copy.layer, 7);
  EXPECT_FALSE(copy.generated);
  EXPECT_EQ(copy.numChildren, 0);
  EXPECT_EQ(copy.children, nullptr);
  ASSERT_TRUE(VORNCacheIsReady(copy.approxBoxValid));
  ASSERT_TRUE(FastBox(copy, b));  // answered from the copied cache, with no children
  EXPECT_BOX_NEAR(b, 1, 2, 3, 4, 0);

  // A source whose cache was never filled gives an empty cache.
  SVORN2DBaseStructure fresh;
  SVORN2DBaseStructure copy2;
  copy2.CopyDynamicData(fresh);
  EXPECT_FALSE(VORNCacheIsReady(copy2.approxBoxValid));

  SVORN2DBaseLibrary lib;
  lib.CopyString(lib.name, "a.gds");
  lib.userUnit = 0.001;
  lib.metersPerUnit = 1e-9;
  SVORN2DBaseLibrary libCopy;
  libCopy.CopyStaticData(lib);
  libCopy.CopyDynamicData(lib);
  EXPECT_STREQ(libCopy.name, "a.gds");
  EXPECT_EQ(libCopy.userUnit, 0.001);
  EXPECT_EQ(libCopy.metersPerUnit, 1e-9);

  SVORNBaseFile file;
  file.CopyString(file.name, "f");
  file.shortValue1 = 3;
  file.realValue2 = 2.5;
  SVORNBaseFile fileCopy;
  fileCopy.CopyStaticData(file);
  fileCopy.CopyDynamicData(file);
  EXPECT_STREQ(fileCopy.name, "f");
  EXPECT_EQ(fileCopy.shortValue1, 3);
  EXPECT_EQ(fileCopy.realValue2, 2.5);
}
