// The structure tree without its window: the exact item texts, the order of the groups, lazy
// expansion, the cycle guard, the item budget and the 64-bit copy counts.

#include <gtest/gtest.h>

#include "structure_fixtures.h"
#include "structure_lists.h"

using namespace structures_test;
using Strings = std::vector<std::string>;

namespace {

std::vector<std::string> ChildTexts(CVORNStructureTree const& tree, std::vector<int> const& items) {
  Strings out;
  for (int i : items) out.push_back(tree.Item(i).text.utf8_string());
  return out;
}

}  // namespace

TEST(StructureTree, ArraysThenInstancesThenElements) {
  Doc doc;
  auto* t = Named(doc, "T");
  auto* a = Named(doc, "A");
  auto* b = Named(doc, "B");
  SetChildren(doc, a, {Rect(doc, 0, 0, 1, 1)});
  SetChildren(doc, t, {Ref(doc, a, 0, 0), Ref(doc, a, 5, 0),
                       Array(doc, b, 3, 2, {0, 0, 3, 0, 0, 2}), Rect(doc, 0, 0, 9, 9)});
  ReadFile(doc, {Library(doc, {t, a, b})});

  EXPECT_EQ(Texts(StructureItems(t)),
            (Strings{"ARRAY REFERENCES/INSERTIONS: \"B\" (1 array, 6 structures/blocks)",
                     "REFERENCES/INSERTIONS: \"A\" (2 instances)", "POLYGONS: 1 instance"}));

  CVORNStructureTree tree;
  ASSERT_EQ(tree.SetRoot(t), 0);
  EXPECT_EQ(tree.Item(0).text, "T");
  EXPECT_TRUE(tree.Item(0).expandable);
  EXPECT_EQ(tree.ItemCount(), 1);  // nothing below the root until it is expanded
  std::vector<int> under = tree.Expand(0);
  ASSERT_EQ(under.size(), 3u);
  EXPECT_FALSE(tree.Item(under[0]).expandable);  // B has no children
  EXPECT_TRUE(tree.Item(under[1]).expandable);   // A holds a polygon
  EXPECT_FALSE(tree.Item(under[2]).expandable);
  EXPECT_EQ(ChildTexts(tree, tree.Expand(under[1])), (Strings{"POLYGONS: 1 instance"}));
  EXPECT_TRUE(tree.Expand(0).empty());  // expanded once only
}

TEST(StructureTree, TargetsKeepTheOrderOfTheirFirstReference) {
  Doc doc;
  auto* s = Named(doc, "S");
  auto* x = Named(doc, "X");
  auto* y = Named(doc, "Y");
  auto* z = Named(doc, "Z");
  SetChildren(doc, s, {Ref(doc, z, 0, 0), Ref(doc, x, 0, 0), Ref(doc, z, 0, 0),
                       Ref(doc, y, 0, 0)});
  ReadFile(doc, {Library(doc, {s, x, y, z})});
  EXPECT_EQ(Texts(StructureItems(s)),
            (Strings{"REFERENCES/INSERTIONS: \"Z\" (2 instances)",
                     "REFERENCES/INSERTIONS: \"X\" (1 instance)",
                     "REFERENCES/INSERTIONS: \"Y\" (1 instance)"}));
}

TEST(StructureTree, PlacedCopiesCountIn64Bits) {
  const struct {
    char const* name;
    int arrays, cols, rows;
    char const* text;
  } cases[] = {
      {"three full arrays", 3, 32767, 32767,
       "ARRAY REFERENCES/INSERTIONS: \"B\" (3 arrays, 3221028867 structures/blocks)"},
      {"no columns", 1, 0, 4, "ARRAY REFERENCES/INSERTIONS: \"B\" (1 array, 0 structures/blocks)"},
      {"negative rows", 1, 2, -3,
       "ARRAY REFERENCES/INSERTIONS: \"B\" (1 array, 0 structures/blocks)"},
      {"one copy", 1, 1, 1, "ARRAY REFERENCES/INSERTIONS: \"B\" (1 array, 1 structure/block)"},
      {"two arrays of one", 2, 1, 1,
       "ARRAY REFERENCES/INSERTIONS: \"B\" (2 arrays, 2 structures/blocks)"},
  };
  for (auto const& c : cases) {
    Doc doc;
    auto* s = Named(doc, "S");
    auto* b = Named(doc, "B");
    std::vector<E*> arrays;
    for (int i = 0; i < c.arrays; ++i)
      arrays.push_back(Array(doc, b, c.cols, c.rows, {0, 0, 1, 0, 0, 1}));
    SetChildren(doc, s, arrays);
    ReadFile(doc, {Library(doc, {s, b})});
    EXPECT_EQ(Texts(StructureItems(s)), (Strings{c.text})) << c.name;
  }
}

TEST(StructureTree, CyclesShowNoExpandButton) {
  Doc doc;
  auto* a = Named(doc, "A");
  auto* b = Named(doc, "B");
  auto* s = Named(doc, "S");
  SetChildren(doc, a, {Ref(doc, b, 0, 0)});
  SetChildren(doc, b, {Ref(doc, a, 0, 0)});
  SetChildren(doc, s, {Ref(doc, s, 0, 0)});
  ReadFile(doc, {Library(doc, {a, b, s})});

  CVORNStructureTree tree;
  tree.SetRoot(a);
  std::vector<int> underA = tree.Expand(0);
  ASSERT_EQ(underA.size(), 1u);
  EXPECT_TRUE(tree.Item(underA[0]).expandable);  // B under A
  std::vector<int> underB = tree.Expand(underA[0]);
  ASSERT_EQ(ChildTexts(tree, underB), (Strings{"REFERENCES/INSERTIONS: \"A\" (1 instance)"}));
  EXPECT_FALSE(tree.Item(underB[0]).expandable);  // A under B: A is on its own path
  EXPECT_TRUE(tree.Expand(underB[0]).empty());

  tree.SetRoot(s);
  std::vector<int> underS = tree.Expand(0);
  ASSERT_EQ(ChildTexts(tree, underS), (Strings{"REFERENCES/INSERTIONS: \"S\" (1 instance)"}));
  EXPECT_FALSE(tree.Item(underS[0]).expandable);
  EXPECT_EQ(ExpandEverything(tree), 1);

  // Each structure of a cycle can still be a root of its own.
  tree.SetRoot(b);
  EXPECT_EQ(ExpandEverything(tree), 2);
}

TEST(StructureTree, PathExplosionStopsAtTheBudget) {
  // Thirty levels of two structures, each placing both structures of the next level: about
  // 2^30 paths. Expanding every item ends at the budget with the marker items.
  Doc doc;
  constexpr int kLevels = 30;
  std::vector<SVORN2DBaseStructure*> all;
  std::vector<SVORN2DBaseStructure*> next;
  for (int level = kLevels; level >= 0; --level) {
    std::vector<SVORN2DBaseStructure*> here;
    for (int k = 0; k < 2; ++k) {
      auto* s = Named(doc, ("L" + std::to_string(level) + "_" + std::to_string(k)).c_str());
      std::vector<E*> refs;
      for (auto* n : next) refs.push_back(Ref(doc, n, 0, 0));
      refs.push_back(Rect(doc, 0, 0, 1, 1));
      SetChildren(doc, s, refs);
      here.push_back(s);
      all.push_back(s);
    }
    next = here;
  }
  ReadFile(doc, {LibraryOf(doc, all)});

  CVORNStructureTree tree;
  tree.SetRoot(next[0]);
  // Every item expanded in order, but no more than a tree within its budget can hold (real
  // items, and a marker at most per expanded item): an unfolding without end stops here.
  constexpr int kMostItems = 2 * CVORNStructureTree::kDefaultBudget + 1;
  int expanded = 0;
  for (; expanded < tree.ItemCount() && expanded < kMostItems; ++expanded) tree.Expand(expanded);
  ASSERT_EQ(expanded, tree.ItemCount());
  int real = 0, markers = 0;
  for (int i = 0; i < tree.ItemCount(); ++i)
    (tree.Item(i).text == CVORNStructureTree::kTooManyItems ? markers : real)++;
  EXPECT_LE(real, CVORNStructureTree::kDefaultBudget);
  EXPECT_GT(real, CVORNStructureTree::kDefaultBudget - 3);
  EXPECT_GE(markers, 1);
  EXPECT_LE(markers, real);
}

TEST(StructureTree, SmallBudgetGivesTheMarkerInsteadOfChildren) {
  Doc doc;
  auto* s = Named(doc, "S");
  auto* t = Named(doc, "T");
  SetChildren(doc, t, {Rect(doc, 0, 0, 1, 1), Point(doc, 0, 0)});
  SetChildren(doc, s, {Ref(doc, t, 0, 0), Rect(doc, 0, 0, 1, 1)});
  ReadFile(doc, {Library(doc, {s, t})});
  CVORNStructureTree tree(4);
  tree.SetRoot(s);
  std::vector<int> under = tree.Expand(0);  // 1 + 2 items fit into 4
  ASSERT_EQ(under.size(), 2u);
  std::vector<int> underT = tree.Expand(under[0]);  // 3 + 2 would not
  EXPECT_EQ(ChildTexts(tree, underT), (Strings{"(too many items to show)"}));
  EXPECT_FALSE(tree.Item(underT[0]).expandable);
}

TEST(StructureTree, UnnamedRootAndTargets) {
  Doc doc;
  auto* root = Structure(doc, {});
  auto* target = Named(doc, "");
  SetChildren(doc, root, {Ref(doc, target, 0, 0)});
  ReadFile(doc, {Library(doc, {root, target})});
  CVORNStructureTree tree;
  tree.SetRoot(root);
  EXPECT_EQ(tree.Item(0).text, "Unnamed Structure");
  EXPECT_EQ(ChildTexts(tree, tree.Expand(0)),
            (Strings{"REFERENCES/INSERTIONS: \"Unnamed Structure\" (1 instance)"}));
  EXPECT_EQ(tree.SetRoot(nullptr), -1);
  EXPECT_EQ(tree.ItemCount(), 0);
}
