/*
 * Checks what a structure's node remembers while a tree is walked: visit counts, entity sums,
 * links to parents and children, and how many placements each orientation has. Most tests build a
 * small tree, run a recording traverser over it and then fetch the node, which exists only once
 * the walk or CreateNode has made it. The instance map ties the tests together, because its key
 * order decides which placements are counted as one and so what the complexity figure multiplies.
 * Two tests therefore exercise that order directly, on keys that belong to no structure. In each
 * walking test the tree is declared before the traverser and so outlives it.
 */
#include "struct_tree_node.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "struct_tree_traverser.h"
#include "tree_builders.h"

using tree_test::RecordingTraverser;
using tree_test::Tree;
using tree_test::Walk;

namespace {

// Clears translationOnly even for identity terms, so the flag never declares the four linear terms
// irrelevant.
SVORN2DBaseTransformation Matrix(double m00, double m01, double m10, double m11, double tx = 0,
                                 double ty = 0) {
  SVORN2DBaseTransformation t;
  t.m00 = m00;
  t.m01 = m01;
  t.m10 = m10;
  t.m11 = m11;
  t.tx = tx;
  t.ty = ty;
  t.translationOnly = false;
  return t;
}

}  // namespace

// A structure without children is never non-empty, however often it is visited.
TEST(StructTreeNode, ChildlessStructureStaysEmpty) {
  Tree tree;
  auto* empty = tree.Structure();
  auto* top = tree.Structure({tree.Ref(empty, 0, 0), tree.Ref(empty, 5, 0)});
  RecordingTraverser t;
  // The empty structure is met in two ways here, through the two references and as a top structure
  // of its own.
  ASSERT_TRUE(Walk(t, Tree::List({top, empty})));
  CVORN2DStructTreeNode* node = t.GetNode(empty);
  ASSERT_NE(node, nullptr);
  for (int visit = 0; visit < 3; ++visit) {
    SVORNTraversalResult R;
    EXPECT_FALSE(node->Traverse(R, nullptr));
    EXPECT_FALSE(R.found);
  }
  EXPECT_FALSE(node->nonEmpty);
  // Visits that find nothing leave no trace: neither the walk nor the three direct calls raise the
  // count or add an instance.
  EXPECT_EQ(node->numVisits, 0);
  EXPECT_TRUE(node->instances.empty());
  // Having children is not enough: both references of the top structure lead to nothing, so it
  // stays empty too.
  EXPECT_FALSE(t.GetNode(top)->nonEmpty);
}

// Placements under the same matrix share one instance key whatever their position; other
// orientations get keys of their own. Without a window the subtree is walked once.
TEST(StructTreeNode, InstancesCountPlacementsPerOrientation) {
  struct Case {
    char const* id;
    int unrotated;
    int rotated;
    std::vector<int64_t> counts;  // per key, unrotated first
  };
  const Case cases[] = {{"5 translations", 5, 0, {5}},
                        {"2 unrotated, 3 rotated by 90 degrees", 2, 3, {2, 3}}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* shape = tree.Box(0, 0, 1, 1);
    auto* cell = tree.Structure({shape});
    std::vector<SVORN2DBaseEntity*> refs;
    for (int i = 0; i < c.unrotated; ++i) refs.push_back(tree.Ref(cell, 10.0 * i, 0));
    // The first rotated reference shares the origin with the first unrotated one, so only the
    // matrix can tell their keys apart.
    for (int i = 0; i < c.rotated; ++i) refs.push_back(tree.Ref(cell, 0, 10.0 * i, M_PI / 2));
    auto* top = tree.Structure();
    tree.SetChildren(*top, refs);
    RecordingTraverser t;
    ASSERT_TRUE(Walk(t, Tree::List({top})));
    CVORN2DStructTreeNode const* node = t.GetNode(cell);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(t.Met(shape), 1) << "one full walk";
    EXPECT_EQ(node->numVisits, c.unrotated + c.rotated);
    EXPECT_EQ(node->numWholeVisits, c.unrotated + c.rotated);
    // The entity sum describes one placement's content, so with no window five visits still leave
    // it at 1.
    EXPECT_EQ(node->totalNumEntities, 1);
    ASSERT_EQ(node->instances.size(), c.counts.size());
    // The lookup key has no offset, yet it must find placements at x = 10, 20 and so on, because
    // translation takes no part in the comparison.
    SVORN2DTransformedEntityKey unrotated{cell, SVORN2DBaseTransformation()};
    EXPECT_EQ(node->instances.at(unrotated), c.counts[0]);
    if (c.rotated > 0) {
      SVORN2DTransformedEntityKey quarter{cell, VORNRotationTransformation(M_PI / 2)};
      EXPECT_EQ(node->instances.at(quarter), c.counts[1]);
    }
    // The link is kept at both ends: the child knows its parent, and the parent lists the child
    // among those met wholly inside.
    EXPECT_TRUE(node->parents.count(t.GetNode(top)));
    EXPECT_TRUE(t.GetNode(top)->insideChildren.count(t.GetNode(cell)));
  }
}

// Matrices within 1e-10 per entry are one orientation; translations never matter.
TEST(StructTreeNode, InstanceKeysMergeWithinTolerance) {
  struct Case {
    char const* id;
    SVORN2DBaseTransformation second;
    size_t keys;
  };
  // Terms are compared in steps of 1e-10. A difference of 1e-12 is 0.01 of a step and rounds away,
  // giving one key; 1e-9 is ten steps and gives two.
  const Case cases[] = {
      {"differs by 1e-12 in m01", Matrix(1, 1e-12, 0, 1), 1},
      {"differs by 1e-12 in m11", Matrix(1, 0, 0, 1 + 1e-12), 1},
      {"differs by 1e-9 in m10", Matrix(1, 0, 1e-9, 1), 2},
      {"differs by 1e-9 in m00", Matrix(1 + 1e-9, 0, 0, 1), 2},
      {"differs only in translation", Matrix(1, 0, 0, 1, 50, -7), 1},
      {"mirrored", Matrix(-1, 0, 0, 1), 2},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* cell = tree.Structure({tree.Box(0, 0, 1, 1)});
    RecordingTraverser t;
    // Creating the node without a walk leaves its instance map empty, so the two Traverse calls
    // below are the only source of keys.
    ASSERT_TRUE(t.CreateNode(cell, false));
    CVORN2DStructTreeNode* node = t.GetNode(cell);
    SVORN2DBaseTransformation first = Matrix(1, 0, 0, 1);
    SVORN2DBaseTransformation second = c.second;
    SVORNTraversalResult R1, R2;
    ASSERT_TRUE(node->Traverse(R1, &first));
    ASSERT_TRUE(node->Traverse(R2, &second));
    EXPECT_EQ(node->instances.size(), c.keys);
    EXPECT_EQ(R2.node, node);
  }
  // A NaN entry orders after every number and equal to another NaN, so the order stays strict.
  SVORN2DTransformedEntityKeyOrder before;
  SVORN2DTransformedEntityKey a{nullptr, Matrix(NAN, 0, 0, 1)};
  SVORN2DTransformedEntityKey b{nullptr, Matrix(1, 0, 0, 1)};
  SVORN2DTransformedEntityKey c{nullptr, Matrix(-NAN, 0, 0, 1)};
  // A plain less-than is false both ways for NaN, which would make it equivalent to every number
  // at once and break the ordering a map relies on. The sign of the NaN must not matter either.
  EXPECT_FALSE(before(a, b));
  EXPECT_TRUE(before(b, a));
  EXPECT_FALSE(before(a, c));
  EXPECT_FALSE(before(c, a));
  // cos 90 degrees is 0, and -0 is 0.
  SVORN2DTransformedEntityKey quarter{nullptr, Matrix(std::cos(M_PI / 2), -1, 1, 0)};
  SVORN2DTransformedEntityKey exact{nullptr, Matrix(-0.0, -1, 1, 0)};
  // In floating point the cosine is about 6e-17 rather than 0. Scaled by 1e10 it still rounds to
  // 0, so a computed quarter turn and an exact one share a key.
  EXPECT_FALSE(before(quarter, exact));
  EXPECT_FALSE(before(exact, quarter));
}

// The order agrees with a plain lexicographic comparison of the terms rounded to 1e-10, over
// matrices crowded around a few centres (where "within 1e-10" alone would not be transitive).
TEST(StructTreeNode, InstanceKeyOrderIsTheQuantisedOrder) {
  std::mt19937_64 random(19);
  // Three steps either way give seven rounded values per term, so four centres allow at most 4 x
  // 7^4 = 9604 distinct keys. The 10000 draws must therefore contain duplicates.
  std::uniform_real_distribution<double> jitter(-3e-10, 3e-10);
  std::uniform_int_distribution<int> centre(0, 3);
  double const centres[4][4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {0.5, 0.5, -0.5, 0.5}, {-1, 0, 0, 1}};
  std::vector<SVORN2DTransformedEntityKey> keys;
  for (int i = 0; i < 10000; ++i) {
    double const* m = centres[centre(random)];
    keys.push_back({nullptr, Matrix(m[0] + jitter(random), m[1] + jitter(random),
                                    m[2] + jitter(random), m[3] + jitter(random))});
  }
  auto quantised = [](SVORN2DTransformedEntityKey const& k) {
    auto q = [](double v) {
      const double r = std::round(v * 1e10);
      return r == 0 ? 0.0 : r;
    };
    SVORN2DBaseTransformation const& t = k.transformation;
    return std::array<double, 4>{q(t.m00), q(t.m01), q(t.m10), q(t.m11)};
  };
  SVORN2DTransformedEntityKeyOrder before;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    SVORN2DTransformedEntityKey const& x = keys[i];
    // The stride pairs distant keys, and never a key with itself: i * 7918 + 13 is odd, so it is
    // no multiple of 10000.
    SVORN2DTransformedEntityKey const& y = keys[(i * 7919 + 13) % keys.size()];
    // Both directions are compared, since two keys are equivalent only when neither comes before
    // the other.
    ASSERT_EQ(before(x, y), quantised(x) < quantised(y)) << i;
    ASSERT_EQ(before(y, x), quantised(y) < quantised(x)) << i;
  }
  std::set<std::array<double, 4>> distinct;
  CVORN2DInstanceMap map;
  for (auto const& k : keys) {
    distinct.insert(quantised(k));
    ++map[k];
  }
  // A map built with the order under test must merge exactly the keys whose rounded terms agree.
  EXPECT_EQ(map.size(), distinct.size());
}

// Complexity: (count - 1) x shapes per square pixel of one placement.
TEST(StructTreeNode, ComplexityOfRepeatedPlacements) {
  struct Case {
    char const* id;
    int placements;
    double pixelsPerUnit;
    double complexity;
  };
  // One placement covers 10 x 5 units, which is 20 x 10 = 200 square pixels at 2 pixels per unit.
  // Five placements of 100 shapes give 4 x 100 / 200 = 2. Without a pixel size the division is
  // left out and 400 remains.
  const Case cases[] = {{"placed once", 1, 2.0, 0.0},
                        {"placed 5 times, 2 pixels per unit", 5, 2.0, 2.0},
                        {"placed 5 times, no pixel size", 5, 0.0, 400.0}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    std::vector<SVORN2DBaseEntity*> shapes = {tree.Box(0, 0, 10, 5)};
    // These 99 boxes lie within the first one, so they raise the shape count to 100 without
    // enlarging the bounding box.
    for (int i = 1; i < 100; ++i) shapes.push_back(tree.Box(1, 1, 2, 2));
    auto* cell = tree.Structure();
    tree.SetChildren(*cell, shapes);
    std::vector<SVORN2DBaseEntity*> refs;
    for (int i = 0; i < c.placements; ++i) refs.push_back(tree.Ref(cell, 100.0 * i, 0));
    auto* top = tree.Structure();
    tree.SetChildren(*top, refs);
    RecordingTraverser t;
    ASSERT_TRUE(Walk(t, Tree::List({top})));
    CVORN2DStructTreeNode* node = t.GetNode(cell);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->totalNumEntities, 100);
    SVORN2DTransformedEntityKey key{cell, SVORN2DBaseTransformation()};
    EXPECT_DOUBLE_EQ(node->GetComplexityParameter(key, c.pixelsPerUnit), c.complexity);
    // An orientation that was never placed yields 0, while the default key below yields -1, so
    // callers can tell the two apart.
    SVORN2DTransformedEntityKey unknown{cell, VORNRotationTransformation(1.0)};
    EXPECT_EQ(node->GetComplexityParameter(unknown, c.pixelsPerUnit), 0.0);
    SVORN2DTransformedEntityKey none;
    EXPECT_EQ(node->GetComplexityParameter(none, c.pixelsPerUnit), -1.0);
  }
}

// With a window that cuts the structure, every placement walks its subtree again and adds to
// the partial sums.
TEST(StructTreeNode, PartlyOutsidePlacementsWalkAgain) {
  Tree tree;
  auto* in = tree.Box(0, 0, 1, 1);
  auto* out = tree.Box(50, 50, 51, 51);
  auto* cell = tree.Structure({in, out});
  // The structure spans 0 to 51, so each offset leaves it across the window edge at 10. The first
  // box stays inside at x = 0, 2 and 4, and the second stays outside.
  auto* top = tree.Structure({tree.Ref(cell, 0, 0), tree.Ref(cell, 2, 0), tree.Ref(cell, 4, 0)});
  RecordingTraverser t;
  t.filter.windowFilter = true;
  t.filter.window[0] = -10;
  t.filter.window[1] = -10;
  t.filter.window[2] = 10;
  t.filter.window[3] = 10;
  ASSERT_TRUE(Walk(t, Tree::List({top})));
  CVORN2DStructTreeNode const* node = t.GetNode(cell);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(t.Met(in), 3);
  EXPECT_EQ(t.Met(out), 0);
  EXPECT_EQ(node->numPartialVisits, 3);
  EXPECT_EQ(node->numWholeVisits, 0);
  EXPECT_EQ(node->partialNumEntities, 3);
  // Here the total grows with each placement, one visible shape times three, unlike the unwindowed
  // case where repeats add nothing.
  EXPECT_EQ(node->totalNumEntities, 3);
  EXPECT_EQ(node->numVisits, 3);
  EXPECT_TRUE(node->nonEmpty);
  // The parent files a cut child under partialChildren, the counterpart of insideChildren for
  // placements wholly inside.
  EXPECT_TRUE(t.GetNode(top)->partialChildren.count(t.GetNode(cell)));
}
