// The container renderers: structures, tools, libraries, entity and array references, apertures.
// Counting renderers stand in the polygon, polyline and text slots; the containers are real.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "container_fixture.h"
#include "container_guard.h"
#include "document.h"
#include "drawing_fakes.h"
#include "drawing_traverser.h"
#include "raster_surface.h"
#include "render_containers.h"

using namespace render_test;

namespace {

// Puts counting renderers in three slots of the drawer, so a test can see which entities a
// container passed on, in what order, at what depth and under which placement, without depending
// on how polygons, polylines or texts are painted.
struct SContainerFixture : SRenderFixture {
  SContainerFixture() {
    polygons = InstallCounter(drawer, CVORN2DDrawer::SlotPolygon);
    polylines = InstallCounter(drawer, CVORN2DDrawer::SlotPolyline);
    texts = InstallCounter(drawer, CVORN2DDrawer::SlotText);
  }
  CCountingRenderer* polygons;
  CCountingRenderer* polylines;
  CCountingRenderer* texts;
};

// Compares matrix and translation within 1e-9, since two ways of composing a placement may round
// differently. The width factor is not compared; tests that depend on it check it separately.
bool SamePlacement(SVORN2DBaseTransformation const& a, SVORN2DBaseTransformation const& b) {
  auto near = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
  return near(a.m00, b.m00) && near(a.m01, b.m01) && near(a.m10, b.m10) && near(a.m11, b.m11) &&
         near(a.tx, b.tx) && near(a.ty, b.ty) && a.translationOnly == b.translationOnly;
}

SVORN2DBaseTransformation Rotated(double angle, double tx, double ty) {
  SVORN2DBaseTransformation t = VORNRotationTransformation(angle);
  t.tx = tx;
  t.ty = ty;
  // The factor 0.5 differs from 1, so a test can tell whether it was carried into a composed
  // placement.
  t.widthScale = 0.5;
  return t;
}

// Three structures, each placing the next by a reference, each with one square.
struct SThreeLevels {
  // Built from the innermost level outwards, because a reference needs its target to exist.
  SThreeLevels() {
    level3 = NewStructure({NewSquare(0, 0)});
    level2 = NewStructure({NewSquare(0, 0), NewReference(level3, 1, 0)});
    level1 = NewStructure({NewSquare(0, 0), NewReference(level2, 1, 0)});
  }
  // A reference only points at its target and does not delete it, so each level has to be deleted
  // here, once.
  ~SThreeLevels() {
    delete level1;
    delete level2;
    delete level3;
  }
  SVORN2DBaseStructure* level1;
  SVORN2DBaseStructure* level2;
  SVORN2DBaseStructure* level3;
};

}  // namespace

TEST(ContainerRenderers, DepthLimitCountsStructuresOnly) {
  for (int32_t maxDepth : {0, 1, 2, 3}) {
    SCOPED_TRACE(maxDepth);
    SContainerFixture f;
    SThreeLevels tree;
    f.drawer.SetMaxStructureDepth(maxDepth);
    EXPECT_TRUE(f.Draw(tree.level1));
    // A limit of 0 means no limit, so all three squares are drawn. A limit of 2 stops after the
    // second structure.
    const size_t expected = maxDepth == 0 ? 3 : size_t(maxDepth);
    ASSERT_EQ(f.polygons->calls.size(), expected);
    // The square of level i + 1 is drawn at depth i + 1: the references in between add nothing to
    // the depth. If they did, the third square would be at 5.
    for (size_t i = 0; i < expected; ++i) EXPECT_EQ(f.polygons->calls[i].depth, int32_t(i + 1));
  }
}

TEST(ContainerRenderers, ChildrenLayerListDecidesVisibility) {
  struct Case {
    char const* name;
    std::map<int32_t, bool> visibility;
    bool childrenDrawn;
  } cases[] = {
      {"all listed layers off", {{3, false}, {4, false}}, false},
      {"one listed layer without an entry", {{3, false}}, true},
      {"one listed layer on", {{3, false}, {4, true}}, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SContainerFixture f;
    // The square is on layer 9, which is not in the list, so what decides here is the structure's
    // own list of layers 3 and 4.
    std::unique_ptr<SVORN2DBaseStructure> s(NewStructure({NewSquare(0, 0, 9)}));
    SetChildrenLayers(*s, {3, 4});
    f.drawer.SetLayerFilter(c.visibility, true);
    // A structure skipped for its layers still answers true and counts itself as drawn, which
    // gives the count of 1 in the hidden case. Callers cannot take true to mean that something was
    // painted.
    EXPECT_TRUE(f.Draw(s.get()));
    EXPECT_EQ(f.polygons->calls.size(), c.childrenDrawn ? 1u : 0u);
    EXPECT_EQ(f.drawer.drawnCount, c.childrenDrawn ? 2u : 1u);
  }
}

TEST(ContainerRenderers, StructureWithoutListInsideListedTopEntityIsNotDrawn) {
  SContainerFixture f;
  std::unique_ptr<SVORN2DBaseStructure> s(NewStructure({NewSquare(0, 0)}));
  // Setting the flag by hand puts the drawer in the state it has inside a top-level entity that
  // carries a layer list.
  VORNLibraryRenderer(f.drawer)->SetChildrenLayersValid(true);
  EXPECT_FALSE(f.Draw(s.get()));
  std::unique_ptr<SVORN2DBaseArrayReference> a(NewArray(s.get(), 1, 1, {0, 0, 1, 0, 0, 1}));
  // The array has a valid grid and target; the refusal of its only element makes the array answer
  // false as well.
  EXPECT_FALSE(f.Draw(a.get()));
  SetChildrenLayers(*s, {1});
  EXPECT_TRUE(f.Draw(s.get()));
  EXPECT_EQ(f.polygons->calls.size(), 1u);

  // Through Draw: the flag follows the top-level entity and is cleared after it.
  SContainerFixture g;
  std::unique_ptr<SVORN2DBaseStructure> inner(NewStructure({NewSquare(0, 0)}));
  std::unique_ptr<SVORN2DBaseStructure> listed(NewStructure({NewReference(inner.get(), 0, 0)}));
  SetChildrenLayers(*listed, {1});
  // The listed structure comes first on purpose: if the flag outlived it, the second entry would
  // be refused too and no square would be drawn.
  SVORNBaseEntity* list[2] = {listed.get(), inner.get()};
  EXPECT_TRUE(g.drawer.Draw(g.surface, 2, list, &g.fit));
  // Inside the listed one the unlisted structure is refused; on its own it is drawn.
  EXPECT_EQ(g.polygons->calls.size(), 1u);
  EXPECT_FALSE(VORNLibraryRenderer(g.drawer)->AreChildrenLayersValid());
}

TEST(ContainerRenderers, ArrayDrawsColumnByColumnUnderComposedPlacements) {
  for (bool withT : {false, true}) {
    SCOPED_TRACE(withT);
    SContainerFixture f;
    std::unique_ptr<SVORN2DBaseStructure> cell(NewStructure({NewSquare(0, 0)}));
    std::unique_ptr<SVORN2DBaseArrayReference> array(
        NewArray(cell.get(), 3, 2, {10, 20, 40, 20, 10, 60}));
    // The array and the outer placement both rotate, so the test covers the element's own
    // placement as well as its composition with T.
    array->angle = 0.3;
    SVORN2DBaseTransformation T = Rotated(0.7, 5, -3);
    EXPECT_TRUE(f.Draw(array.get(), withT ? &T : nullptr));
    ASSERT_EQ(f.polygons->calls.size(), 6u);
    int k = 0;
    // The column is the outer loop, so the expected order is (0,0), (0,1), (1,0), (1,1), (2,0),
    // (2,1). The running index k ties each recorded call to its element.
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 2; ++r, ++k) {
        SVORN2DBaseTransformation N =
            array->Create2DBaseTransformationForElement(c, r, withT ? T.widthScale : 0.0);
        // Multiplying from the left applies the element's placement first and then T.
        if (withT) N.MultiplyLeft(T, true);
        ASSERT_TRUE(f.polygons->calls[k].placement);
        EXPECT_TRUE(SamePlacement(*f.polygons->calls[k].placement, N)) << c << "," << r;
      }
    }
  }
}

TEST(ContainerRenderers, MalformedReferencesAreNotDrawn) {
  SContainerFixture f;
  std::unique_ptr<SVORN2DBaseStructure> cell(NewStructure({NewSquare(0, 0)}));
  struct Case {
    char const* name;
    SVORN2DBaseEntity* entity;
  };
  std::unique_ptr<SVORN2DBaseEntity> owned[] = {
      std::unique_ptr<SVORN2DBaseEntity>(NewArray(cell.get(), 0, 2, {0, 0, 1, 0, 0, 1})),
      std::unique_ptr<SVORN2DBaseEntity>(NewArray(cell.get(), 2, -1, {0, 0, 1, 0, 0, 1})),
      std::unique_ptr<SVORN2DBaseEntity>(NewArray(cell.get(), 2, 2, {0, 0, 1, 0})),
      std::unique_ptr<SVORN2DBaseEntity>(NewArray(nullptr, 2, 2, {0, 0, 1, 0, 0, 1})),
      std::unique_ptr<SVORN2DBaseEntity>(NewArray(cell.get(), 2, 2, {})),
      std::unique_ptr<SVORN2DBaseEntity>(NewReference(nullptr, 0, 0)),
      std::unique_ptr<SVORN2DBaseEntity>(NewReference(cell.get(), 0, 0)),
      std::unique_ptr<SVORN2DBaseEntity>(NewReference(cell.get(), 0, 0)),
  };
  double one[1] = {1};
  double three[3] = {1, 2, 3};
  // A reference needs exactly one point, that is two values. These two start out valid and are
  // then given one value too few and one too many.
  owned[6]->SetXYCoords(1, one);
  owned[7]->SetXYCoords(3, three);
  char const* names[] = {"array of 0 columns", "array of -1 rows", "array with 4 XY values",
                         "array without target", "array without XY values",
                         "reference without target", "reference with 1 XY value",
                         "reference with 3 XY values"};
  // Names and entities are paired by index, so a new case needs an entry at the same position in
  // both arrays.
  for (size_t i = 0; i < std::size(owned); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_FALSE(f.Draw(owned[i].get()));
  }
  EXPECT_EQ(f.polygons->calls.size(), 0u);
  // A malformed reference must not be counted either, unlike a container that is skipped because
  // of its layer.
  EXPECT_EQ(f.drawer.drawnCount, 0u);
}

TEST(ContainerRenderers, ToolIgnoresLayerAndSizeAndKeepsItsAperture) {
  SContainerFixture f;
  auto tool = std::make_unique<SVORN2DBaseTool>();
  tool->qlnLayerId = 5;
  tool->layer = 5;
  tool->numChildren = 2;
  tool->children = NewChildArray({NewSquare(0, 0, 5, 0.1), MakePoint(1, 1, 5).release()});
  SVORN2DBaseAperture aperture;
  tool->aperture = &aperture;
  // Layer 5 is off and the threshold of 1000 pixels is far above the size of the tool, yet the
  // renderers of both its children are called.
  f.drawer.SetLayerFilter({{5, false}}, true);
  f.drawer.SetPixelThreshold(1000);
  auto* points = InstallCounter(f.drawer, CVORN2DDrawer::SlotPoint);
  EXPECT_TRUE(f.Draw(tool.get()));
  EXPECT_EQ(f.polygons->calls.size(), 1u);
  EXPECT_EQ(points->calls.size(), 1u);
  // A tool does not open a structure level, so the depth is back at, or still at, 0.
  EXPECT_EQ(f.drawer.structureDepth, 0);
  EXPECT_EQ(f.drawer.currentToolAperture, &aperture);
  // Drawing something else does not clear it.
  std::unique_ptr<SVORN2DBasePolygon> other(NewSquare(0, 0));
  f.Draw(other.get());
  EXPECT_EQ(f.drawer.currentToolAperture, &aperture);
  // Outside the clip rectangle the tool is not drawn at all.
  f.drawer.SetClipRectangle(100, 100, 200, 200, true);
  EXPECT_FALSE(f.Draw(tool.get()));
}

TEST(ContainerRenderers, LibraryUnitRules) {
  struct Case {
    char const* rule;
    double u, m, unitStep, unitStepMeters, scale;
  } cases[] = {
      {"1: same meters", 5, 1e-9, 3, 1e-9, 1},
      {"2: meters ratio", 1, 1e-9, 1, 1e-6, 0.001},
      {"3: document in plain units, library units", 0.001, 1e-9, 1, 1, 0.001},
      {"4: library in plain units, document steps", 1, 1, 0.01, 1e-8, 100},
      {"5: nothing applies", 0, 0, 1, 1e-6, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_DOUBLE_EQ(CVORN2DDrawerLibrary::UnitScale(c.u, c.m, c.unitStep, c.unitStepMeters),
                     c.scale);
    SContainerFixture f;
    f.drawer.SetTinyEntitiesAsDots(false);
    // Unit 1 is the document's step and unit 2 the same step in meters; they must be set before
    // drawing, as the library scale is worked out from them.
    f.drawer.SetUnit(1, c.unitStep);
    f.drawer.SetUnit(2, c.unitStepMeters);
    auto library = std::make_unique<SVORN2DBaseLibrary>();
    library->userUnit = c.u;
    library->metersPerUnit = c.m;
    SVORN2DBaseStructure* top = NewStructure({NewSquare(0, 0)});
    SVORN2DBaseStructure* placed = NewStructure({NewSquare(0, 0)});
    // A structure marked as referenced is left to the references that place it. Drawing it
    // directly from the library as well would show it a second time at its own origin.
    placed->referenced = true;
    library->numChildren = 2;
    library->children = NewChildArray({top, placed});
    EXPECT_TRUE(f.Draw(library.get()));
    // Only the top structure; without a placement when the scale is 1.
    ASSERT_EQ(f.polygons->calls.size(), 1u);
    auto const& placement = f.polygons->calls[0].placement;
    if (c.scale == 1) {
      // At scale 1 the children get a null placement rather than an identity one, so a renderer
      // below a library has to accept null.
      EXPECT_FALSE(placement);
    } else {
      ASSERT_TRUE(placement);
      EXPECT_DOUBLE_EQ(placement->m00, c.scale);
      EXPECT_DOUBLE_EQ(placement->m11, c.scale);
      EXPECT_DOUBLE_EQ(VORNScaleOf(&*placement), c.scale);
    }
  }
}

TEST(ContainerRenderers, LibraryOnHiddenLayerIsSkippedAsDrawn) {
  SContainerFixture f;
  auto library = std::make_unique<SVORN2DBaseLibrary>();
  library->qlnLayerId = 2;
  library->layer = 2;
  library->numChildren = 1;
  library->children = NewChildArray({NewStructure({NewSquare(0, 0)})});
  f.drawer.SetLayerFilter({{2, false}}, true);
  // True here means handled, not painted: the hidden library passes none of its children on. A
  // library without children answers false instead.
  EXPECT_TRUE(f.Draw(library.get()));
  EXPECT_EQ(f.polygons->calls.size(), 0u);
  auto empty = std::make_unique<SVORN2DBaseLibrary>();
  EXPECT_FALSE(f.Draw(empty.get()));
}

TEST(ContainerRenderers, PlacementComposition) {
  SVORN2DBaseTransformation N = Rotated(0.5, 3, 4);
  N.widthScale = 0.25;
  // T null: unchanged.
  SVORN2DBaseTransformation a = N;
  VORNComposePlacement(a, nullptr);
  EXPECT_TRUE(SamePlacement(a, N));
  // T translation-only: N's translation moves, its flag stays.
  SVORN2DBaseTransformation move;
  move.tx = 10;
  move.ty = -2;
  SVORN2DBaseTransformation b = N;
  VORNComposePlacement(b, &move);
  // The translations simply add up: 3 + 10 = 13 and 4 - 2 = 2. The rotation of N is untouched,
  // which is why its flag must stay false.
  EXPECT_DOUBLE_EQ(b.tx, 13);
  EXPECT_DOUBLE_EQ(b.ty, 2);
  EXPECT_FALSE(b.translationOnly);
  SVORN2DBaseTransformation plain;
  plain.tx = 1;
  VORNComposePlacement(plain, &move);
  EXPECT_TRUE(plain.translationOnly);
  EXPECT_DOUBLE_EQ(plain.tx, 11);
  // General T: matrix T x N, translation T.matrix * N.t + T.t, and a point maps as N then T.
  SVORN2DBaseTransformation T = Rotated(1.1, -7, 8);
  // Doubling only the first column makes T more than a rotation. Plane rotations give the same
  // product in either order, so without this a swapped multiplication would pass unnoticed.
  T.m00 *= 2;
  T.m10 *= 2;
  SVORN2DBaseTransformation c = N;
  VORNComposePlacement(c, &T);
  EXPECT_NEAR(c.m00, T.m00 * N.m00 + T.m01 * N.m10, 1e-12);
  EXPECT_NEAR(c.m01, T.m00 * N.m01 + T.m01 * N.m11, 1e-12);
  EXPECT_NEAR(c.tx, T.m00 * N.tx + T.m01 * N.ty + T.tx, 1e-12);
  EXPECT_NEAR(c.ty, T.m10 * N.tx + T.m11 * N.ty + T.ty, 1e-12);
  EXPECT_FALSE(c.translationOnly);
  // The width factor of N survives; the 0.5 of T is not multiplied in. Whoever builds N has to
  // take account of T's factor beforehand.
  EXPECT_DOUBLE_EQ(c.widthScale, 0.25);
  // The same point is mapped once through the composed placement and once in two steps, N and then
  // T; both ways must end in the same place.
  double x = 2, y = -5, px = 2, py = -5;
  c.ApplyTransformationToPoint(x, y);
  N.ApplyTransformationToPoint(px, py);
  T.ApplyTransformationToPoint(px, py);
  EXPECT_NEAR(x, px, 1e-9);
  EXPECT_NEAR(y, py, 1e-9);
}

TEST(ContainerRenderers, EntityReferenceTakesTheReferencePlacementAndWidthFactor) {
  SContainerFixture f;
  std::unique_ptr<SVORN2DBaseStructure> cell(NewStructure({NewSquare(0, 0)}));
  std::unique_ptr<SVORN2DBaseEntityReference> ref(NewReference(cell.get(), 20, 30));
  // A flag, a rotation and a scale are set together, so leaving any one of them out of the
  // placement would show up in the comparison.
  ref->reflectionFlags = 0x1;
  ref->angle = 0.25;
  ref->scale = 2;
  SVORN2DBaseTransformation T = Rotated(-0.4, 1, 2);
  EXPECT_TRUE(f.Draw(ref.get(), &T));
  ASSERT_EQ(f.polygons->calls.size(), 1u);
  // The expected placement is made the way an array element's is: T's width factor goes in first,
  // and then T is multiplied from the left.
  SVORN2DBaseTransformation N = ref->Create2DBaseTransformation(T.widthScale);
  N.MultiplyLeft(T, true);
  EXPECT_TRUE(SamePlacement(*f.polygons->calls[0].placement, N));
  // The factor 0.5 is the one handed over from T. The scale of 2 on the reference does not change
  // it.
  EXPECT_DOUBLE_EQ(f.polygons->calls[0].placement->widthScale, 0.5);
  // Hidden by its children-layer list: skipped, counted.
  SetChildrenLayers(*ref, {7});
  f.drawer.SetLayerFilter({{7, false}}, true);
  EXPECT_TRUE(f.Draw(ref.get()));
  // The count is still 1 from the first drawing, so the hidden reference added no polygon although
  // it answered true.
  EXPECT_EQ(f.polygons->calls.size(), 1u);
}

TEST(ContainerRenderers, ApertureDrawsItsShapesInItsPen) {
  SContainerFixture f;
  f.polygons->applyPen = true;
  // The second shape is null and numShapes still counts it, so the renderer has to step over empty
  // entries.
  std::unique_ptr<SVORN2DBaseAperture> aperture(NewAperture({NewSquare(0, 0, 3), nullptr}));
  aperture->qlnLayerId = 8;
  aperture->numShapes = 2;
  SVORN2DBaseTransformation at;
  at.tx = 4;
  EXPECT_TRUE(f.Draw(aperture.get(), &at));
  ASSERT_EQ(f.polygons->calls.size(), 1u);
  EXPECT_DOUBLE_EQ(f.polygons->calls[0].placement->tx, 4);
  // One drawn shape goes with two SetPen calls; the null entry adds none.
  EXPECT_EQ(f.surface.CountOf("SetPen"), 2u);
  auto empty = std::make_unique<SVORN2DBaseAperture>();
  EXPECT_FALSE(f.Draw(empty.get()));
}

TEST(StructureColours, CombineTheVisibleListedLayers) {
  // Layer 1 is "BLUE", 8 "RED", 3 "GOLD" (the colour database's (204, 127, 50)).
  struct Case {
    char const* name;
    int32_t rop;
    std::vector<int> layers;
    std::map<int32_t, bool> visibility;
    int32_t ownLayer;
    SVORNColour colour;
  } cases[] = {
      {"OR red and blue", VORN_OR, {1, 8}, {{1, true}, {8, true}}, 0, {255, 0, 255, true}},
      {"AND red and blue", VORN_AND, {1, 8}, {{1, true}, {8, true}}, 0, {0, 0, 0, true}},
      {"AND no visible layer", VORN_AND, {1, 8}, {{1, false}}, 0, {0, 0, 0, true}},
      {"OR no visible layer", VORN_OR, {1, 8}, {{1, false}}, 0, {255, 255, 255, true}},
      {"OR own layer not counted", VORN_OR, {1, 8}, {{1, true}, {8, true}}, 8, {0, 0, 255, true}},
      {"AND one layer", VORN_AND, {3}, {{3, true}}, 0, {204, 127, 50, true}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    SContainerFixture f;
    f.drawer.SetRasterOperation(c.rop);
    f.drawer.SetLayerFilter(c.visibility, false);
    std::unique_ptr<SVORN2DBaseStructure> s(NewStructure({NewSquare(0, 0)}, c.ownLayer));
    SetChildrenLayers(*s, c.layers);
    auto* renderer =
        dynamic_cast<CVORN2DDrawerStructure*>(f.drawer.GetRenderer(CVORN2DDrawer::SlotStructure));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetStructureColour(s.get()), c.colour);
    // The pen of the structure is that colour.
    f.drawer.ApplyEntityPenAndBrush(f.surface, s.get());
    EXPECT_EQ(f.surface.GetPen().colour, c.colour);
    // Computed once: later changes of visibility do not change it.
    f.drawer.SetLayerFilter({}, false);
    // A fresh calculation would now find no visible layer and turn gold into black under AND. The
    // visibility must therefore be set before a structure's colour is first asked for.
    EXPECT_EQ(renderer->GetStructureColour(s.get()), c.colour);
  }
}

TEST(StructureColours, WithoutListTheOwnLayerColour) {
  SContainerFixture f;
  auto* renderer =
      dynamic_cast<CVORN2DDrawerStructure*>(f.drawer.GetRenderer(CVORN2DDrawer::SlotStructure));
  std::unique_ptr<SVORN2DBaseStructure> s(NewStructure({}, 8));
  // A structure without a layer list takes the colour of its own layer, here the red of layer 8.
  EXPECT_EQ(renderer->GetStructureColour(s.get()), (SVORNColour{255, 0, 0, true}));
  EXPECT_EQ(renderer->GetStructureColour(nullptr), (SVORNColour{0, 0, 0, true}));
  f.drawer.SetRasterOperation(VORN_OR);
  // The answer for null follows the current raster operation each time and is not kept, so it
  // changes from black to white between the two calls.
  EXPECT_EQ(renderer->GetStructureColour(nullptr), (SVORNColour{255, 255, 255, true}));
}

namespace {

// A traverser that hands out one prepared image with a fixed placement, and counts requests.
class CImageTraverser : public CVORNDrawingTraverser {
 public:
  using CVORNDrawingTraverser::CVORNDrawingTraverser;
  // Records what was asked and answers with the prepared image. The placement parameter is an
  // output: it receives the placement the image was made for, which the caller needs to work out
  // where to copy it. The returned image stays a member of the traverser, so the caller must not
  // delete it.
  CVORNRasterSurface* GetInstanceBitmap(SVORN2DBaseTransformation& placement,
                                        SVORN2DTransformedEntityKey const& key,
                                        SVORNFitTransform const*, double minimum) override {
    ++requests;
    asked = key.entity;
    askedPlacement = key.transformation;
    minimumComplexity = minimum;
    placement = given;
    return &image;
  }
  CVORNRasterSurface image;
  SVORN2DBaseTransformation given;
  int requests = 0;
  SVORNBaseEntity* asked = nullptr;
  SVORN2DBaseTransformation askedPlacement;
  double minimumComplexity = 0;
};

}  // namespace

TEST(ContainerRenderers, InstanceImageIsCopiedInsteadOfTheChildren) {
  SContainerFixture f;
  auto owned = std::make_unique<CImageTraverser>(&f.drawer);
  // The drawer takes ownership below, so this plain pointer is kept to read the counters
  // afterwards. It is valid as long as the drawer keeps this traverser.
  CImageTraverser* traverser = owned.get();
  ASSERT_TRUE(traverser->image.Create(7, 5));
  traverser->given.tx = 2.5;
  traverser->given.ty = -1.25;
  f.drawer.SetTraverser(std::move(owned));
  std::unique_ptr<SVORN2DBaseStructure> s(NewStructure({NewSquare(0, 0)}));

  // Without a scratch surface the traverser is never asked.
  EXPECT_TRUE(f.Draw(s.get()));
  EXPECT_EQ(traverser->requests, 0);
  EXPECT_EQ(f.polygons->calls.size(), 1u);

  CVORNRasterSurface scratch;
  f.drawer.SetScratchSurface(&scratch);
  f.drawer.SetRasterOperation(VORN_OR);
  // The count and the recorded calls still hold the first drawing, which went through the child;
  // they are cleared so that the numbers below belong to the copy alone.
  f.drawer.drawnCount = 0;
  f.surface.ClearCalls();
  SVORN2DBaseTransformation T;
  T.tx = 10.75;
  T.ty = 3.5;
  EXPECT_TRUE(f.Draw(s.get(), &T));
  EXPECT_EQ(traverser->requests, 1);
  EXPECT_EQ(traverser->asked, s.get());
  EXPECT_DOUBLE_EQ(traverser->askedPlacement.tx, 10.75);
  EXPECT_DOUBLE_EQ(traverser->minimumComplexity, 1.0);
  // The polygon counter is not reset, so 1 is still the call from the first drawing.
  EXPECT_EQ(f.polygons->calls.size(), 1u);  // no child drawn again
  auto blits = f.surface.CallsNamed("Blit");
  ASSERT_EQ(blits.size(), 1u);
  // A = (2.5, 100 + 1.25), B = (10.75, 100 - 3.5): offset (8.25, -4.75) truncated.
  EXPECT_EQ(blits[0].args, (std::vector<int64_t>{8, -4, 7, 5, 0, 0, VORN_OR, 0, 0}));
  // 35 pixels, and the structure itself.
  EXPECT_EQ(f.drawer.drawnCount, 36u);
}

// ---------------------------------------------------------------------------------------------
// Cycles, deep chains and cancelled arrays

TEST(ContainerMends, ReferenceCycleBuiltThroughTheDocumentDrawsEachOnce) {
  CVORN2DApplicationInterface doc;
  auto* a = static_cast<SVORN2DBaseStructure*>(doc.Create2DEntity(BaseEntityStructure));
  auto* b = static_cast<SVORN2DBaseStructure*>(doc.Create2DEntity(BaseEntityStructure));
  auto* toB = static_cast<SVORN2DBaseEntityReference*>(doc.Create2DEntity(BaseEntityEntityReference));
  auto* toA = static_cast<SVORN2DBaseEntityReference*>(doc.Create2DEntity(BaseEntityEntityReference));
  auto* pa = static_cast<SVORN2DBasePolygon*>(doc.Create2DEntity(BaseEntityPolygon));
  auto* pb = static_cast<SVORN2DBasePolygon*>(doc.Create2DEntity(BaseEntityPolygon));
  ASSERT_TRUE(a && b && toB && toA && pa && pb);
  double square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  double origin[2] = {0, 0};
  pa->SetXYCoords(8, square);
  pb->SetXYCoords(8, square);
  toB->SetXYCoords(2, origin);
  toA->SetXYCoords(2, origin);
  // These two assignments close the circle: a places b through toB, and b places a through toA.
  toB->referencedEntity = b;
  toA->referencedEntity = a;
  a->numChildren = 2;
  a->children = doc.CreateArrayOf2DEntityPointers(2, BaseEntityStructure);
  a->children[0] = pa;
  a->children[1] = toB;
  b->numChildren = 2;
  b->children = doc.CreateArrayOf2DEntityPointers(2, BaseEntityStructure);
  b->children[0] = pb;
  b->children[1] = toA;
  // Both structures are accepted although they refer to each other, so the drawing has to be the
  // one that stops.
  ASSERT_TRUE(doc.AddEntity(a, VORNEntityCategoryMain));
  ASSERT_TRUE(doc.AddEntity(b, VORNEntityCategoryMain));

  SContainerFixture f;
  f.drawer.SetTinyEntitiesAsDots(false);
  SVORNBaseEntity* list[1] = {a};
  // The refused reference back to a does not make the whole drawing fail.
  EXPECT_TRUE(f.drawer.Draw(f.surface, 1, list, &f.fit));
  ASSERT_EQ(f.polygons->calls.size(), 2u);
  EXPECT_EQ(f.polygons->calls[0].entity, pa);
  EXPECT_EQ(f.polygons->calls[1].entity, pb);
  // A, the reference to B, B and both squares; the reference back to A is refused.
  EXPECT_EQ(f.drawer.drawnCount, 5u);
}

namespace {

// A chain of n structures, each placing the next by a reference; the last holds a square.
struct SChain {
  // Built from the innermost structure outwards, so the last one added is the top. With n = 1
  // there is only the structure with the square.
  explicit SChain(int n) {
    SVORN2DBaseStructure* next = NewStructure({NewSquare(0, 0)});
    structures.emplace_back(next);
    for (int i = 1; i < n; ++i) {
      next = NewStructure({NewReference(next, 0, 0)});
      structures.emplace_back(next);
    }
  }
  SVORN2DBaseStructure* Top() const { return structures.back().get(); }
  // The vector owns each structure directly and references only point at theirs. Destroying 5,000
  // of them therefore runs one after another and does not nest 5,000 calls deep.
  std::vector<std::unique_ptr<SVORN2DBaseStructure>> structures;
};

}  // namespace

TEST(ContainerMends, DeepChainStopsAtTheGuardDepth) {
  SChain chain(5000);
  // Results leave through the reference parameters, so the same drawing can run on another thread
  // while the checks stay on this one. Each run has its own fixture; only the chain is shared.
  auto run = [&](size_t& squares, uint64_t& counted, bool& answer) {
    SContainerFixture f;
    f.drawer.SetTinyEntitiesAsDots(false);
    answer = f.Draw(chain.Top());
    squares = f.polygons->calls.size();
    counted = f.drawer.drawnCount;
  };
  size_t squares = 99;
  uint64_t counted = 0;
  bool answer = false;
  run(squares, counted, answer);
  // Reaching the guard depth is not a failure: the upper part of the chain is drawn and the answer
  // is true. The square at the very end is out of reach, so no polygon is drawn.
  EXPECT_TRUE(answer);
  EXPECT_EQ(squares, 0u);
  // 1,024 structures and the references between them.
  EXPECT_EQ(counted, uint64_t(2 * CVORNContainerGuard::kMaxOpenContainers - 1));
  // The same on a worker thread with the default stack.
  size_t threadSquares = 99;
  uint64_t threadCounted = 0;
  bool threadAnswer = false;
  std::thread worker([&] { run(threadSquares, threadCounted, threadAnswer); });
  // The results may be read only after the join, since the worker writes them without a lock.
  worker.join();
  EXPECT_TRUE(threadAnswer);
  EXPECT_EQ(threadCounted, counted);
  // A chain within the guard depth is drawn to its end.
  SChain shallow(1000);
  SContainerFixture g;
  g.drawer.SetTinyEntitiesAsDots(false);
  EXPECT_TRUE(g.Draw(shallow.Top()));
  EXPECT_EQ(g.polygons->calls.size(), 1u);
}

TEST(ContainerMends, CancelledArrayLeavesItsLoops) {
  // With 10,000 rows the first case has 1e9 elements, which still fits in 32 bits; the second has
  // about 2.1e13, which does not. Neither would finish in reasonable time if the loops ran on
  // after the cancel.
  for (int32_t cols : {100000, INT32_MAX}) {
    SCOPED_TRACE(cols);
    SContainerFixture f;
    // Every element on the surface: a large array draws only the visible ones.
    f.surface.SetSize(1 << 24, 1 << 24);
    drawing_test::CFakeThreadLink link(&f.drawer);
    link.destroyAnswer = true;  // the 100th handled entity cancels
    f.drawer.SetThread(&link);
    std::unique_ptr<SVORN2DBasePolygon> square(NewSquare(0, 0));
    std::unique_ptr<SVORN2DBaseArrayReference> array(
        NewArray(square.get(), cols, 10000, {0, 0, 1e6, 0, 0, 1e6}));
    // A cancelled array still answers true; the cancel itself is seen only through the link.
    EXPECT_TRUE(f.Draw(array.get()));
    EXPECT_EQ(link.cancels, 1);
    // The polygon renderer is not asked again after the cancel.
    EXPECT_LE(f.polygons->calls.size(), 101u);
    // The lower bound shows that the array was really being drawn when it was cancelled. Without
    // it, an array that was refused at once would pass as well.
    EXPECT_GE(f.polygons->calls.size(), 100u);
  }
}

// A thread link that counts how often the drawing asks for the state once it is cancelled.
class CCountingCancelLink : public drawing_test::CFakeThreadLink {
 public:
  using CFakeThreadLink::CFakeThreadLink;
  // Passes the state on unchanged, so the drawing behaves as with the plain link, and counts a
  // read only if its answer was the cancelled state.
  int32_t GetState() const override {
    const int32_t s = CFakeThreadLink::GetState();
    if (s == kCancelled) readsAfterCancel.fetch_add(1);
    return s;
  }
  // Mutable because the counter changes inside a const method.
  mutable std::atomic<int> readsAfterCancel{0};
};

// A cancelled drawing leaves a structure's and a library's children at the first refused
// child: the 20,000 later children cost no call each.
TEST(ContainerMends, CancelledContainersLeaveTheirChildren) {
  constexpr int kChildren = 20000;
  for (bool library : {false, true}) {
    SCOPED_TRACE(library ? "library" : "structure");
    SContainerFixture f;
    CCountingCancelLink link(&f.drawer);
    link.destroyAnswer = true;  // the 100th handled entity cancels
    f.drawer.SetThread(&link);
    std::vector<SVORN2DBaseEntity*> squares;
    // The squares are handed over as plain pointers to the library or the structure, whichever
    // this round draws.
    for (int i = 0; i < kChildren; ++i) squares.push_back(NewSquare(i, 0));
    std::unique_ptr<SVORN2DBaseStructure> structure;
    auto lib = std::make_unique<SVORN2DBaseLibrary>();
    if (library) {
      lib->numChildren = kChildren;
      lib->children = NewChildArray(squares);
    } else {
      structure.reset(NewStructure(squares));
    }
    // As with the array, a cancel partway through the children does not turn the answer into
    // false.
    EXPECT_TRUE(library ? f.Draw(lib.get()) : f.Draw(structure.get()));
    EXPECT_EQ(link.cancels, 1);
    // Exactly 100, because the 100th handled entity is itself a square and the container is
    // counted only after its children or not at all by then.
    EXPECT_EQ(f.polygons->calls.size(), 100u);
    // Going on through the remaining 19,900 children would read the state about once for each. A
    // few reads are allowed, as each open level may look at it once more on the way out.
    EXPECT_LT(link.readsAfterCancel.load(), 10);
  }
}
