// The walk of large arrays: elements the filter treats alike stand for one another, only the
// elements that can meet the window are walked, the counts are those of a walk of every
// element, and a stop request ends the walk within a few thousand elements.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "struct_tree_traverser.h"
#include "tree_builders.h"

using tree_test::Tree;
using tree_test::Walk;

namespace {

// Answers true until it has been asked limit times, and counts the questions.
class StoppingTraverser : public CVORN2DStructTreeTraverser {
 public:
  bool CallBack() override { return ++asked <= limit; }
  int64_t asked = 0;
  int64_t limit = std::numeric_limits<int64_t>::max();
};

// An array of cols x rows placements of target: its origin at (x, y), the column step
// (ax, ay) and the row step (bx, by), any direction.
SVORN2DBaseArrayReference* LatticeArray(Tree& tree, SVORN2DBaseEntity* target, int cols, int rows,
                                        double x, double y, double ax, double ay, double bx,
                                        double by) {
  auto* a = tree.Array(target, cols, rows, 0, 0, 1, 1);
  double v[6] = {x, y, x + cols * ax, y + cols * ay, x + rows * bx, y + rows * by};
  a->SetXYCoords(6, v);
  return a;
}

}  // namespace

// Three arrays of 32767 x 32767, each placing a structure that holds the next: the walk ends
// on its own after a few elements per level, every count held at its largest value where the
// true one is larger, and the placement counts are those of a walk of every element.
TEST(StructTreeArray, NestedHugeArraysAreWalkedByTheirFirstElements) {
  Tree tree;
  constexpr int kN = 32767;
  auto* leaf = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* inner = tree.Structure({tree.Array(leaf, kN, kN, 0, 0, 2, 2)});
  auto* middle = tree.Structure({tree.Array(inner, kN, kN, 0, 0, 2 * kN, 2 * kN)});
  auto* top = tree.Structure({tree.Array(middle, kN, kN, 0, 0, 4.0 * kN * kN, 4.0 * kN * kN)});
  StoppingTraverser t;
  ASSERT_TRUE(Walk(t, Tree::List({top})));
  constexpr int64_t kElements = int64_t(kN) * kN;
  // Each structure is placed kElements times by the one walk of its parent that was not
  // taken from a summary.
  for (auto* s : {leaf, inner, middle}) {
    CVORN2DStructTreeNode* node = t.GetNode(s);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->numVisits, kElements);
    ASSERT_EQ(node->instances.size(), 1u);
    EXPECT_EQ(node->instances.begin()->second, kElements);
  }
  EXPECT_EQ(t.GetNode(inner)->insideNumEntities, kElements);
  EXPECT_EQ(t.GetNode(middle)->insideNumEntities, kElements * kElements);
  EXPECT_EQ(t.GetNode(top)->insideNumEntities, std::numeric_limits<int64_t>::max());
  // A handful of questions per level, not one per element.
  EXPECT_LT(t.asked, 100);
}

// Under a window the elements are counted as a walk of each of them counts them: wholly inside,
// partly inside, or not at all, for square, rotated and sheared lattices and for lattices
// whose steps are zero along one axis or both (elements on top of each other).
TEST(StructTreeArray, WindowedLargeArraysCountLikeEveryElementWalked) {
  struct Case {
    char const* name;
    int cols, rows;
    double ax, ay, bx, by;
  };
  const Case cases[] = {
      {"square", 200, 150, 3, 0, 0, 3},
      {"rotated", 200, 150, 2.4, 1.8, -1.8, 2.4},
      {"sheared", 120, 160, 3, 0.5, 1, 2.5},
      {"no column step", 500, 90, 0, 0, 0, 3},
      {"no steps", 100, 100, 0, 0, 0, 0},
  };
  const double window[4] = {40.5, 30.25, 250, 180};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    auto* leaf = tree.Structure({tree.Box(0, 0, 2, 2)});
    auto* array = LatticeArray(tree, leaf, c.cols, c.rows, 50, 40, c.ax, c.ay, c.bx, c.by);
    auto* top = tree.Structure({array});
    StoppingTraverser t;
    t.filter.windowFilter = true;
    std::copy(window, window + 4, t.filter.window);
    ASSERT_TRUE(Walk(t, Tree::List({top})));

    // Every element by itself: its box against the window.
    int64_t whole = 0, partial = 0;
    for (int col = 0; col < c.cols; ++col) {
      for (int row = 0; row < c.rows; ++row) {
        SVORN2DBaseTransformation m = array->Create2DBaseTransformationForElement(col, row, 0);
        double b[4];
        ASSERT_TRUE(leaf->GetBoundingBox(b[0], b[1], b[2], b[3], 1, &m));
        const double x0 = std::max(b[0], window[0]), y0 = std::max(b[1], window[1]);
        const double x1 = std::min(b[2], window[2]), y1 = std::min(b[3], window[3]);
        if (x1 < x0 || y1 < y0) continue;
        const bool inside = x0 == b[0] && y0 == b[1] && x1 == b[2] && y1 == b[3];
        (inside ? whole : partial) += 1;
      }
    }
    CVORN2DStructTreeNode* node = t.GetNode(leaf);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->numWholeVisits, whole);
    EXPECT_EQ(node->numPartialVisits, partial);
    EXPECT_EQ(node->numVisits, whole + partial);
    EXPECT_GT(whole + partial, 0);
  }
}

// A stop request during the walk of an array whose elements must each be walked (under a
// window that cuts a billion of them) ends the walk within one check interval.
TEST(StructTreeArray, StopRequestEndsAHugeArrayWalk) {
  Tree tree;
  auto* leaf = tree.Structure({tree.Box(0, 0, 2, 2)});
  auto* top = tree.Structure({tree.Array(leaf, 32767, 32767, 0, 0, 1, 1)});
  StoppingTraverser t;
  t.filter.windowFilter = true;
  const double window[4] = {0.5, 0.5, 20000.5, 30000.5};
  std::copy(window, window + 4, t.filter.window);
  t.limit = 10000;
  ASSERT_TRUE(Walk(t, Tree::List({top})));
  EXPECT_GT(t.asked, t.limit);
  EXPECT_LE(t.asked, t.limit + 1 + CVORN2DStructTreeTraverser::kArrayElementsWalkedOneByOne);
  EXPECT_LE(t.GetNode(leaf)->numVisits, t.limit);
}
