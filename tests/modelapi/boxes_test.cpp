// Bounding boxes of the document and of given entities, with the library scale.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Box {
  double v[4] = {0, 0, 0, 0};
};

bool WholeBox(Doc& doc, Box& b, double widthScale = 0, bool margin = false) {
  return doc.Get2DBoundingBox(4, b.v, widthScale, 0, nullptr, margin);
}

TEST(Boxes, LibraryScale) {
  struct Case {
    std::string id;
    double u1, u2;  // the document's units
    double l1, l2;  // the library's
    double scale;
  };
  const Case cases[] = {
      {"between meter sizes", 1, 1e-6, 1, 1e-9, 0.001},
      {"into the library's user units when the document has none", 1, 1, 0.001, 1e-9, 0.001},
      {"out of the document's user units when the library has none", 0.01, 1e-8, 1, 1, 100},
      {"equal meter sizes: none, whatever the user units", 0.5, 1e-9, 0.25, 1e-9, 1},
      {"an infinite meter size: none", 1, 1e-6, 1, kInf, 1},
      {"a meter size that is not a number: none", 1, 1e-6, 1, std::nan(""), 1},
      {"an infinite user unit: none", 1, 1, kInf, 1e-9, 1},
      {"a scale that underflows to 0: none", 1, 1e300, 1, 1e-300, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    doc.SetUnit(VORNUnitUser, c.u1, true);
    doc.SetUnit(VORNUnitMetersPerUnit, c.u2, true);
    auto* library = Library(doc, {Structure(doc, {Rect(doc, 0, 0, 10, 20)})}, c.l1, c.l2);
    ReadFile(doc, {library});
    Box b;
    ASSERT_TRUE(WholeBox(doc, b));
    EXPECT_DOUBLE_EQ(b.v[2], 10 * c.scale);
    EXPECT_DOUBLE_EQ(b.v[3], 20 * c.scale);
    SVORNBaseEntity* given[1] = {library};
    ASSERT_TRUE(doc.Get2DBoundingBox(4, b.v, 0, 1, given, false));
    EXPECT_DOUBLE_EQ(b.v[2], 10 * c.scale);
  }
}

bool WithinOneUlp(double a, double b) { return a == b || std::nextafter(a, b) == b; }

TEST(Boxes, MarginWidensByTwoAndAHalfPercent) {
  Doc doc;
  ReadFile(doc, {Rect(doc, 0, 0, 100, 50)});
  Box b;
  ASSERT_TRUE(WholeBox(doc, b, 0, true));
  EXPECT_EQ(b.v[0], -2.5);
  EXPECT_EQ(b.v[1], -1.25);
  EXPECT_TRUE(WithinOneUlp(b.v[2], 102.5)) << b.v[2];
  EXPECT_TRUE(WithinOneUlp(b.v[3], 51.25)) << b.v[3];
}

TEST(Boxes, CachedBoxOnlyGrows) {
  Doc doc;
  auto* dot = Point(doc, 10, 10);
  dot->SetWidth(4);
  dot->SetAttribute(0x200);  // the dot's width follows the width factor
  E* square = Rect(doc, 0, 0, 10, 10);
  ReadFile(doc, {square, dot});
  struct Step {
    double widthScale;
    double max;
  };
  // Factor 0 ignores the dot's width; 2 grows the box by 4; 0 again recomputes but the cache
  // keeps what it has grown to.
  for (Step s : {Step{0, 10}, Step{2, 14}, Step{0, 14}}) {
    SCOPED_TRACE(s.widthScale);
    Box b;
    ASSERT_TRUE(WholeBox(doc, b, s.widthScale));
    EXPECT_EQ(b.v[2], s.max);
    EXPECT_EQ(b.v[3], s.max);
  }
  SVORNBaseEntity* e = square;
  doc.DeleteAndRemoveBaseEntity(e, VORNEntityCategoryMain);
  Box b;
  ASSERT_TRUE(WholeBox(doc, b));
  EXPECT_EQ(b.v[0], 0);
}

TEST(Boxes, NoBoxUntilOneIsComputed) {
  {
    SCOPED_TRACE("a lone point at the origin has no extent");
    Doc doc;
    ReadFile(doc, {Point(doc, 0, 0)});
    Box b;
    EXPECT_FALSE(WholeBox(doc, b));
  }
  {
    SCOPED_TRACE("entities added after the last file are not in the cache");
    Doc doc;
    doc.AddEntity(Rect(doc, 0, 0, 1, 1), VORNEntityCategoryMain);
    Box b;
    EXPECT_FALSE(WholeBox(doc, b));
    doc.EndReadingFile(false);
    EXPECT_TRUE(WholeBox(doc, b));
  }
  {
    SCOPED_TRACE("markup joins the document box");
    Doc doc;
    doc.AddEntity(Rect(doc, 5, 5, 6, 6), VORNEntityCategoryMarkup);
    doc.EndReadingFile(false);
    Box b;
    ASSERT_TRUE(WholeBox(doc, b));
    EXPECT_EQ(b.v[0], 5);
  }
  {
    SCOPED_TRACE("bad arguments");
    Doc doc;
    ReadFile(doc, {Rect(doc, 0, 0, 1, 1)});
    Box b;
    EXPECT_FALSE(doc.Get2DBoundingBox(3, b.v, 0, 0, nullptr, false));
    EXPECT_FALSE(doc.Get2DBoundingBox(4, nullptr, 0, 0, nullptr, false));
  }
}

// A library big enough for its structures' fast boxes to be filled on several threads before
// the union: four leaves of 30,000 squares each, placed by a top structure. Every leaf keeps
// its own box and the document's box is the union of the placed leaves.
TEST(Boxes, LargeLibraryGivesTheUnionOfItsPlacedStructures) {
  constexpr int kShapes = 30000;
  struct Placement {
    double x, y;
  };
  const Placement placements[] = {{0, 0}, {5000, 0}, {0, 5000}, {-5000, -5000}};
  constexpr int kLeaves = 4;
  Doc doc;
  auto* library = Make<SVORN2DBaseLibrary>(doc, BaseEntityLibrary);
  library->children = doc.CreateArrayOf2DEntityPointers(kLeaves + 1, BaseEntityNone);
  library->numChildren = kLeaves + 1;
  auto* top = Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
  top->children = doc.CreateArrayOf2DEntityPointers(kLeaves, BaseEntityNone);
  top->numChildren = kLeaves;
  SVORN2DBaseStructure* leaves[kLeaves];
  for (int leaf = 0; leaf < kLeaves; ++leaf) {
    auto* s = Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
    s->children = doc.CreateArrayOf2DEntityPointers(kShapes, BaseEntityNone);
    s->numChildren = kShapes;
    // Squares of side 5 on a grid of 100 columns, shifted right by the leaf's number.
    for (int i = 0; i < kShapes; ++i) {
      const double x = (i % 100) * 10 + leaf, y = (i / 100) * 10;
      s->children[i] = Rect(doc, x, y, x + 5, y + 5);
    }
    leaves[leaf] = s;
    library->children[leaf] = s;
    top->children[leaf] = Ref(doc, s, placements[leaf].x, placements[leaf].y);
  }
  library->children[kLeaves] = top;
  ReadFile(doc, {library});

  for (int leaf = 0; leaf < kLeaves; ++leaf) {
    SCOPED_TRACE(leaf);
    ASSERT_TRUE(VORNCacheIsReady(leaves[leaf]->approxBoxValid));
    const double expected[4] = {0.0 + leaf, 0, 995.0 + leaf, 2995};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(leaves[leaf]->approxBox[k], expected[k]);
  }
  Box b;
  ASSERT_TRUE(WholeBox(doc, b));
  EXPECT_EQ(b.v[0], -4997);
  EXPECT_EQ(b.v[1], -5000);
  EXPECT_EQ(b.v[2], 5996);
  EXPECT_EQ(b.v[3], 7995);
}

// Many small tools, as a board has one for each aperture select: the workers take them in runs,
// and every tool's fast box is still filled once and right, whichever worker took its run.
TEST(Boxes, ManySmallToolsAreFilledWhicheverWorkerTakesThem) {
  constexpr int kTools = 5000;
  constexpr int kPoints = 25;  // 125,000 children: the workers fill the boxes
  Doc doc;
  auto* library = Make<SVORN2DBaseLibrary>(doc, BaseEntityLibrary);
  library->children = doc.CreateArrayOf2DEntityPointers(kTools, BaseEntityNone);
  library->numChildren = kTools;
  std::vector<SVORN2DBaseTool*> tools;
  for (int i = 0; i < kTools; ++i) {
    auto* tool = Make<SVORN2DBaseTool>(doc, BaseEntityTool);
    tool->aperture = Aperture(doc, {Circle(doc, 0, 0, 1 + i % 3)});
    tool->ownsAperture = true;
    tool->children = doc.CreateArrayOf2DEntityPointers(kPoints, BaseEntityNone);
    tool->numChildren = kPoints;
    for (int k = 0; k < kPoints; ++k) tool->children[k] = Point(doc, i * 10.0 + k, k);
    library->children[i] = tool;
    tools.push_back(tool);
  }
  ReadFile(doc, {library});

  int wrong = 0;
  for (int i = 0; i < kTools; ++i) {
    SVORN2DBaseTool* tool = tools[i];
    const double expected[4] = {i * 10.0, 0, i * 10.0 + kPoints - 1, kPoints - 1};
    if (!VORNCacheIsReady(tool->approxBoxValid)) {
      ++wrong;
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      if (tool->approxBox[k] != expected[k]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  // The document's box holds each tool's aperture twice beyond its points (the fast box and
  // the exact box's growth): radius 1 at the first tool, 3 below, 2 at the last.
  Box b;
  ASSERT_TRUE(WholeBox(doc, b));
  EXPECT_EQ(b.v[0], -2);
  EXPECT_EQ(b.v[1], -6);
  EXPECT_EQ(b.v[2], 49990 + 24 + 4);
  EXPECT_EQ(b.v[3], 24 + 6);
}

TEST(Boxes, GivenEntitiesSkipNullsAndFiles) {
  Doc doc;
  SVORNBaseFile file;
  E* a = Rect(doc, 0, 0, 2, 2);
  E* b = Rect(doc, 5, -1, 6, 1);
  doc.AddEntity(a, VORNEntityCategoryMain);
  doc.AddEntity(b, VORNEntityCategoryMain);
  SVORNBaseEntity* given[4] = {nullptr, &file, a, b};
  Box box;
  ASSERT_TRUE(doc.Get2DBoundingBox(4, box.v, 0, 4, given, false));
  EXPECT_EQ(box.v[0], 0);
  EXPECT_EQ(box.v[1], -1);
  EXPECT_EQ(box.v[2], 6);
  EXPECT_EQ(box.v[3], 2);
  Box untouched;
  EXPECT_FALSE(doc.Get2DBoundingBox(4, untouched.v, 0, 2, given, false));
  EXPECT_EQ(untouched.v[2], 0);
  // Given entities leave the cached document box alone.
  EXPECT_FALSE(WholeBox(doc, box));
}

}  // namespace
