#include "struct_tree_traverser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "saturate.h"
#include "tree_builders.h"

using tree_test::RecordingTraverser;
using tree_test::Tree;
using tree_test::Walk;

// A count of 0 or a null array is refused, and the nodes of earlier walks stay.
TEST(StructTreeTraverser, RefusesEmptyInputAndKeepsNodes) {
  Tree tree;
  auto* a = tree.Structure({tree.Box(0, 0, 1, 1)});
  RecordingTraverser t;
  ASSERT_TRUE(Walk(t, Tree::List({a})));
  const int64_t traversed = t.GetNumEntitiesTraversed();
  std::vector<SVORNBaseEntity*> tops = Tree::List({a});
  struct Case {
    char const* id;
    int count;
    SVORNBaseEntity** entities;
  };
  const Case cases[] = {
      {"count 0", 0, tops.data()}, {"negative count", -1, tops.data()}, {"null array", 1, nullptr}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(t.Traverse(c.count, c.entities, nullptr));
    EXPECT_NE(t.GetNode(a), nullptr);
    EXPECT_TRUE(t.IsEntryNode(a));
    EXPECT_EQ(t.GetNumEntitiesTraversed(), traversed);
  }
}

// Structures given at the top (or top-level in a library) are entry nodes; structures reached
// only through references get nodes but are not entry nodes. Null and non-2D entries are
// skipped.
TEST(StructTreeTraverser, EntryNodesAreTheTopStructures) {
  Tree tree;
  auto* leaf = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* top = tree.Structure({tree.Ref(leaf, 5, 5)});
  auto* libLeaf = tree.Structure({tree.Box(0, 0, 1, 1)});
  libLeaf->referenced = true;
  auto* libTop = tree.Structure({tree.Ref(libLeaf, 0, 0)});
  auto* library = tree.Library({libTop, libLeaf});
  SVORNBaseFile file;
  std::vector<SVORNBaseEntity*> tops = {nullptr, top, &file, library};
  RecordingTraverser t;
  ASSERT_TRUE(t.Traverse(static_cast<int>(tops.size()), tops.data(), nullptr));
  struct Case {
    char const* id;
    SVORN2DBaseStructure* s;
    bool entry;
  };
  const Case cases[] = {{"top structure", top, true},
                        {"placed only", leaf, false},
                        {"library top structure", libTop, true},
                        {"library structure placed only", libLeaf, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_NE(t.GetNode(c.s), nullptr);
    EXPECT_EQ(t.IsEntryNode(c.s), c.entry);
  }
  EXPECT_FALSE(t.IsEntryNode(nullptr));
  EXPECT_EQ(t.GetNode(nullptr), nullptr);
  // The library's placed-only structure is walked once, through its reference.
  EXPECT_EQ(t.Met(libLeaf->children[0]), 1);
  EXPECT_EQ(t.GetNodes().Size(), 4u);
}

// With the default filter every shape is met, inside and not tiny, on every level.
TEST(StructTreeTraverser, DefaultFilterPassesEverything) {
  Tree tree;
  auto* deep = tree.Structure({tree.Box(0, 0, 1, 1), tree.Box(2, 2, 3, 3)});
  auto* mid = tree.Structure({tree.Ref(deep, 10, 0), tree.Box(-5, -5, -4, -4)});
  auto* top = tree.Structure({tree.Ref(mid, 0, 10), tree.Box(100, 100, 101, 101)});
  RecordingTraverser t;
  ASSERT_TRUE(Walk(t, Tree::List({top, tree.Box(7, 7, 8, 8)})));
  EXPECT_EQ(t.shapes.size(), 5u);
  for (auto const& s : t.shapes) {
    EXPECT_TRUE(s.inside);
    EXPECT_FALSE(s.tiny);
  }
  EXPECT_EQ(t.filter, SVORN2DFilter());
}

// maxDepth n walks n levels of structures below... counting the top one as the first.
TEST(StructTreeTraverser, MaxDepthLimitsStructureLevels) {
  Tree tree;
  SVORN2DBasePolygon* shapes[4];
  for (auto& s : shapes) s = tree.Box(0, 0, 1, 1);
  auto* d = tree.Structure({shapes[3]});
  auto* c = tree.Structure({shapes[2], tree.Ref(d, 1, 1)});
  auto* b = tree.Structure({shapes[1], tree.Ref(c, 1, 1)});
  auto* a = tree.Structure({shapes[0], tree.Ref(b, 1, 1)});
  struct Case {
    char const* id;
    int32_t maxDepth;
    int levels;
  };
  const Case cases[] = {{"1: the structure and its direct placements", 1, 2},
                        {"2", 2, 3},
                        {"0: no limit", 0, 4},
                        {"negative: no limit", -4, 4}};
  for (Case const& k : cases) {
    SCOPED_TRACE(k.id);
    RecordingTraverser t;
    t.filter.maxDepth = k.maxDepth;
    ASSERT_TRUE(Walk(t, Tree::List({a})));
    for (int level = 0; level < 4; ++level) {
      EXPECT_EQ(t.Met(shapes[level]), level < k.levels ? 1 : 0) << "level " << level;
    }
  }
}

// Shapes on layers mapped to false are skipped and not counted; unmapped layers pass.
TEST(StructTreeTraverser, LayerFilterSkipsHiddenLayers) {
  Tree tree;
  auto* shown = tree.Box(0, 0, 1, 1, 1);
  auto* hidden = tree.Box(0, 0, 1, 1, 2);
  auto* unmapped = tree.Box(0, 0, 1, 1, 3);
  auto* s = tree.Structure({shown, hidden, unmapped});
  struct Case {
    char const* id;
    bool layerFilter;
    int hiddenMet;
    int64_t traversed;
  };
  const Case cases[] = {{"filter on", true, 0, 3}, {"filter off", false, 1, 4}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingTraverser t;
    t.filter.layerFilter = c.layerFilter;
    t.filter.layerVisibility = {{1, true}, {2, false}};
    ASSERT_TRUE(Walk(t, Tree::List({s})));
    EXPECT_EQ(t.Met(shown), 1);
    EXPECT_EQ(t.Met(hidden), c.hiddenMet);
    EXPECT_EQ(t.Met(unmapped), 1);
    EXPECT_EQ(t.GetNumEntitiesTraversed(), c.traversed);  // the structure and its shapes
  }
}

// An array walks its structure once per element, column by column, rows within each column.
TEST(StructTreeTraverser, ArrayWalksEveryElementInColumnOrder) {
  Tree tree;
  auto* cell = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* top = tree.Structure({tree.Array(cell, 3, 2, 0, 0, 10, 20)});
  RecordingTraverser t;
  t.watched = cell;
  ASSERT_TRUE(Walk(t, Tree::List({top})));
  const double expected[6][2] = {{0, 0}, {0, 20}, {10, 0}, {10, 20}, {20, 0}, {20, 20}};
  ASSERT_EQ(t.watchedPlacements.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(t.watchedPlacements[i].tx, expected[i][0]);
    EXPECT_DOUBLE_EQ(t.watchedPlacements[i].ty, expected[i][1]);
  }
  EXPECT_EQ(t.GetNode(cell)->numVisits, 6);
}

// What a step reports for points, apertures and shapes.
TEST(StructTreeTraverser, CountsPointsAndApertures) {
  Tree tree;
  auto* aperture = tree.Aperture(2, 1);
  struct Case {
    char const* id;
    SVORN2DBaseEntity* entity;
    bool result;
    bool found;
    int64_t numEntities;
  };
  const Case cases[] = {
      {"point without aperture", tree.Point(1, 2), true, true, 0},
      {"aperture with 2 shapes and 1 hole", aperture, true, true, 3},
      {"point flashing that aperture", tree.Point(1, 2, aperture), true, true, 3},
      {"polygon", tree.Box(0, 0, 1, 1), true, true, 1},
      {"grid-like entity without a step", new SVORN2DBaseEntity(BaseEntityGrid), false, false, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingTraverser t;
    SVORNTraversalResult R;
    EXPECT_EQ(t.TraverseEntity(R, c.entity, nullptr), c.result);
    EXPECT_EQ(R.found, c.found);
    EXPECT_EQ(R.numEntities, c.numEntities);
  }
  delete cases[4].entity;
}

// A library's structures are scaled from the library's units to the walk's.
TEST(StructTreeTraverser, LibraryScalesToTheWalksUnits) {
  struct Case {
    char const* id;
    double libraryUser, libraryMeters, walkUser, walkMeters;
    double scale;
  };
  const Case cases[] = {
      {"nanometre library in a micrometre walk", 1e-3, 1e-9, 1e-3, 1e-6, 0.001},
      {"all units 1", 1.0, 1.0, 1.0, 1.0, 1.0},
      {"same meters", 0.5, 1e-9, 2.0, 1e-9, 1.0},
      {"walk without units: the library's user unit", 0.01, 1e-8, 1.0, 1.0, 0.01},
      {"library without units: one over the walk's user unit", 1.0, 1.0, 0.25, 1e-7, 4.0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* shape = tree.Box(0, 0, 1, 1);
    auto* library = tree.Library({tree.Structure({shape})}, c.libraryUser, c.libraryMeters);
    RecordingTraverser t;
    t.userUnit = c.walkUser;
    t.metersPerUnit = c.walkMeters;
    ASSERT_TRUE(Walk(t, Tree::List({library})));
    ASSERT_EQ(t.shapes.size(), 1u);
    SVORN2DBaseTransformation const& m = t.shapes[0].placement;
    EXPECT_NEAR(m.m00, c.scale, 1e-12 * c.scale);
    EXPECT_NEAR(m.m11, c.scale, 1e-12 * c.scale);
    EXPECT_EQ(m.translationOnly, c.scale == 1.0);
  }
}

// When CallBack answers false the walk still succeeds: the top structures get nodes and
// nothing is walked.
TEST(StructTreeTraverser, StoppedWalkVisitsNothing) {
  Tree tree;
  auto* leaf = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* a = tree.Structure({tree.Ref(leaf, 0, 0)});
  auto* b = tree.Structure({tree.Box(0, 0, 1, 1)});
  RecordingTraverser t;
  t.callBackAnswer = false;
  EXPECT_TRUE(Walk(t, Tree::List({a, b})));
  EXPECT_TRUE(t.IsEntryNode(a));
  EXPECT_TRUE(t.IsEntryNode(b));
  EXPECT_EQ(t.GetNode(leaf), nullptr);
  EXPECT_TRUE(t.shapes.empty());
  EXPECT_EQ(t.GetNumEntitiesTraversed(), 0);
}

// The window skips what lies outside, marks what lies across its edge, and lets the children
// of a container wholly inside pass untested. The filter is as it was after every walk.
TEST(StructTreeTraverser, WindowFilterAndRestoredFilter) {
  Tree tree;
  auto* inner = tree.Box(1, 1, 2, 2);
  auto* across = tree.Box(8, 8, 12, 12);
  auto* outside = tree.Box(20, 20, 21, 21);
  auto* cut = tree.Structure({inner, across, outside});
  auto* innerOfWhole = tree.Box(3, 3, 4, 4);
  auto* whole = tree.Structure({innerOfWhole});
  struct Case {
    char const* id;
    bool approximate;
  };
  const Case cases[] = {{"exact boxes", false}, {"fast boxes", true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingTraverser t;
    t.filter.windowFilter = true;
    t.filter.approximateBox = c.approximate;
    t.filter.window[0] = 0;
    t.filter.window[1] = 0;
    t.filter.window[2] = 10;
    t.filter.window[3] = 10;
    t.filter.sizeFilter = true;
    t.filter.pixelsPerUnit = 0.5;
    t.filter.pixelTest = true;
    t.filter.layerFilter = true;
    t.filter.layerVisibility = {{5, false}};
    const SVORN2DFilter before = t.filter;
    ASSERT_TRUE(Walk(t, Tree::List({cut, whole})));
    EXPECT_EQ(t.filter, before);
    EXPECT_EQ(t.Met(outside), 0);
    ASSERT_EQ(t.Met(inner), 1);
    ASSERT_EQ(t.Met(across), 1);
    ASSERT_EQ(t.Met(innerOfWhole), 1);
    for (auto const& s : t.shapes) {
      EXPECT_EQ(s.inside, s.entity != across);
      // At half a pixel per unit the unit squares fit one pixel; the 4 x 4 one does not.
      EXPECT_EQ(s.tiny, s.entity != across);
    }
  }
}

// Entities smaller than the minimum size in pixels both ways are skipped.
TEST(StructTreeTraverser, MinimumSizeSkipsSmallEntities) {
  Tree tree;
  auto* small = tree.Box(0, 0, 1, 1);
  auto* wide = tree.Box(0, 0, 10, 1);
  auto* large = tree.Box(0, 0, 10, 10);
  auto* s = tree.Structure({small, wide, large});
  struct Case {
    char const* id;
    double pixelsPerUnit;
    int32_t minPixelSize;
    int smallMet, wideMet, largeMet;
  };
  const Case cases[] = {{"5 pixels at 1 pixel per unit", 1.0, 5, 0, 1, 1},
                        {"50 pixels at 1 pixel per unit", 1.0, 50, 0, 0, 0},
                        {"5 pixels at 10 pixels per unit", 10.0, 5, 1, 1, 1},
                        {"no pixel size: no test", 0.0, 5, 1, 1, 1}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingTraverser t;
    t.filter.sizeFilter = true;
    t.filter.pixelsPerUnit = c.pixelsPerUnit;
    t.filter.minPixelSize = c.minPixelSize;
    ASSERT_TRUE(Walk(t, Tree::List({s})));
    EXPECT_EQ(t.Met(small), c.smallMet);
    EXPECT_EQ(t.Met(wide), c.wideMet);
    EXPECT_EQ(t.Met(large), c.largeMet);
  }
}

// A chain of 64 structures, each placing the next twice, holds 2^64 shapes: every count on the
// way up stops at the largest int64_t instead of wrapping round to a negative number.
TEST(StructTreeTraverser, CountsOfADeepDagSaturate) {
  Tree tree;
  SVORN2DBaseStructure* next = tree.Structure({tree.Box(0, 0, 1, 1)});
  std::vector<SVORN2DBaseStructure*> levels = {next};
  for (int i = 0; i < 64; ++i) {
    next = tree.Structure({tree.Ref(next, 0, 0), tree.Ref(next, 2, 0)});
    levels.push_back(next);
  }
  RecordingTraverser t;
  ASSERT_TRUE(Walk(t, Tree::List({next})));
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Level k holds 2^k shapes: exact up to 2^62, held at the maximum from 2^63 on.
  for (int k : {0, 1, 62, 63, 64}) {
    SCOPED_TRACE(k);
    CVORN2DStructTreeNode* node = t.GetNode(levels[size_t(k)]);
    ASSERT_NE(node, nullptr);
    const int64_t expected = k < 63 ? int64_t(1) << k : kMax;
    EXPECT_EQ(node->insideNumEntities, expected);
    EXPECT_GE(node->totalNumEntities, expected);
  }
  // The sum of two saturated counts stays at the maximum, and a given cap holds too.
  EXPECT_EQ(VORNSaturatingAdd(kMax, kMax), kMax);
  EXPECT_EQ(VORNSaturatingAdd<int64_t>(kMax - 1, 1), kMax);
  EXPECT_EQ(VORNSaturatingAdd<int64_t>(5, 7, 10), 10);
  EXPECT_EQ(VORNSaturatingAdd<int32_t>(3, 4), 7);
}
