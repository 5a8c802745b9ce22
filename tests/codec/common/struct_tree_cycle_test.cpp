#include <gtest/gtest.h>

#include <vector>

#include "container_guard.h"
#include "struct_tree_traverser.h"
#include "tree_builders.h"

using tree_test::RecordingTraverser;
using tree_test::Tree;
using tree_test::Walk;

// Structures that place themselves, directly or through others, are walked once per
// path and the walk ends, with or without a depth limit.
TEST(StructTreeCycles, CyclesTerminate) {
  struct Case {
    char const* id;
    int ring;  // structures in the cycle
    int32_t maxDepth;
  };
  const Case cases[] = {{"A places A, no limit", 1, 0},
                        {"A and B place each other, no limit", 2, 0},
                        {"ring of 5, no limit", 5, 0},
                        {"A and B place each other, limit 100", 2, 100}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    std::vector<SVORN2DBaseStructure*> ring;
    std::vector<SVORN2DBasePolygon*> shapes;
    for (int i = 0; i < c.ring; ++i) ring.push_back(tree.Structure());
    for (int i = 0; i < c.ring; ++i) {
      shapes.push_back(tree.Box(0, 0, 1, 1));
      tree.SetChildren(*ring[i], {shapes[i], tree.Ref(ring[(i + 1) % c.ring], 1, 1)});
    }
    RecordingTraverser t;
    t.filter.maxDepth = c.maxDepth;
    std::vector<SVORNBaseEntity*> tops(ring.begin(), ring.end());
    EXPECT_TRUE(t.Traverse(static_cast<int>(tops.size()), tops.data(), nullptr));
    // Each member's shape is met once, on the first full walk of its node.
    for (int i = 0; i < c.ring; ++i) EXPECT_EQ(t.Met(shapes[i]), 1) << "member " << i;
    EXPECT_LE(t.deepest, c.ring);
    EXPECT_TRUE(t.GetNode(ring[0])->nonEmpty);
    EXPECT_EQ(t.GetDepth(), 0);
    // No container stays open after the walk.
    EXPECT_FALSE(CVORNContainerGuard::IsContainerOpen(ring[0]));
  }
}

// Tools enter no depth level, so only the open-path test ends their cycles.
TEST(StructTreeCycles, ToolCyclesTerminate) {
  struct Case {
    char const* id;
    bool throughHolder;
  };
  const Case cases[] = {{"tool places its holding structure", true}, {"tool places itself", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* tool = tree.Tool({});
    SVORN2DBaseStructure* top = tool;
    if (c.throughHolder) {
      top = tree.Structure();
      tree.SetChildren(*tool, {tree.Ref(top, 0, 0)});
      tree.SetChildren(*top, {tree.Box(0, 0, 1, 1), tool});
    } else {
      tree.SetChildren(*tool, {tree.Box(0, 0, 1, 1), tree.Ref(tool, 0, 0)});
    }
    RecordingTraverser t;
    EXPECT_TRUE(Walk(t, Tree::List({top})));
    EXPECT_EQ(t.shapes.size(), 1u);
  }
}

// Whatever maxDepth says, at most 1024 structures are entered at once; a 5000-deep chain
// stops there without exhausting the stack.
TEST(StructTreeCycles, DeepChainStopsAtTheNestingCap) {
  constexpr int kLevels = 5000;
  Tree tree;
  std::vector<SVORN2DBaseStructure*> chain(kLevels);
  std::vector<SVORN2DBasePolygon*> shapes(kLevels);
  chain[kLevels - 1] = tree.Structure({shapes[kLevels - 1] = tree.Box(0, 0, 1, 1)});
  for (int i = kLevels - 2; i >= 0; --i) {
    shapes[i] = tree.Box(0, 0, 1, 1);
    chain[i] = tree.Structure({shapes[i], tree.Ref(chain[i + 1], 0, 0)});
  }
  struct Case {
    char const* id;
    int32_t maxDepth;
    int32_t deepest;
  };
  const Case cases[] = {
      {"no limit", 0, 1024}, {"limit above the cap", 3000, 1024}, {"limit below the cap", 10, 11}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingTraverser t;
    t.filter.maxDepth = c.maxDepth;
    EXPECT_TRUE(Walk(t, Tree::List({chain[0]})));
    EXPECT_EQ(t.deepest, c.deepest);
    EXPECT_EQ(t.Met(shapes[c.deepest - 1]), 1);
    EXPECT_EQ(t.Met(shapes[c.deepest]), 0);
    EXPECT_EQ(t.GetNode(chain[c.deepest]), nullptr) << "the structure past the cap is skipped";
    EXPECT_EQ(t.shapes.size(), static_cast<size_t>(c.deepest));
  }
}
