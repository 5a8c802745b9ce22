// Merging every library of the main list into one "ENTITIES" library.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// Each case builds a main list from an optional polygon and some libraries, calls MergeLibraries
// once and compares the result with pointers saved beforehand. A refused merge must leave the list
// as it was. A successful one must leave the polygon, if there was one, followed by a single
// library that holds the children of the others.
struct LibrarySpec {
  int numChildren;
  double userUnit;
  double metersPerUnit;
};

// The two unit fields are what the merged library must carry. They are read only when merges is
// true, so a refused case can leave them at 1.0.
struct MergeCase {
  std::string id;
  bool withPolygon;
  std::vector<LibrarySpec> libraries;
  bool merges;
  double userUnit = 1.0;
  double metersPerUnit = 1.0;
};

// In the last case both libraries have the same ratio, 1e-9 / 0.001 and 1e-6 / 1 both being 1e-6,
// and still must not merge: an equal ratio is not enough.
TEST(MergeLibraries, MergesOnlyLibrariesThatCanShareUnits) {
  const MergeCase cases[] = {
      {"a polygon and two libraries", true, {{3, 1, 1}, {2, 1, 1}}, true},
      {"only a polygon", true, {}, false},
      {"one library without children", false, {{0, 1, 1}}, false},
      {"two libraries at the same units", false, {{1, 0.001, 1e-9}, {2, 0.001, 1e-9}}, true,
       0.001, 1e-9},
      {"libraries at different units", true, {{1, 0.001, 1e-9}, {1, 1, 1e-6}}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    std::vector<E*> before;
    std::vector<E*> children;
    if (c.withPolygon) before.push_back(Rect(doc, 0, 0, 1, 1));
    for (auto const& wanted : c.libraries) {
      auto* library = Library(doc, {}, wanted.userUnit, wanted.metersPerUnit);
      if (wanted.numChildren > 0) {
        library->children = doc.CreateArrayOf2DEntityPointers(wanted.numChildren, BaseEntityNone);
        library->numChildren = wanted.numChildren;
        for (int i = 0; i < wanted.numChildren; ++i) {
          library->children[i] = Structure(doc, {Rect(doc, i, i, i + 1, i + 1)});
          children.push_back(library->children[i]);
        }
      }
      before.push_back(library);
    }
    for (E* e : before) doc.AddEntity(e, VORNEntityCategoryMain);

    EXPECT_EQ(doc.MergeLibraries(), c.merges);

    const std::vector<SVORNBaseEntity*> list = ListOf(doc);
    if (!c.merges) {
      // Nothing changed (and the sanitizer run shows nothing leaked).
      ASSERT_EQ(list.size(), before.size());
      for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], before[i]);
      continue;
    }
    ASSERT_EQ(list.size(), c.withPolygon ? 2u : 1u);
    if (c.withPolygon) {
      EXPECT_EQ(list[0], before[0]);
    }
    auto* merged = dynamic_cast<SVORN2DBaseLibrary*>(list.back());
    ASSERT_NE(merged, nullptr);
    ASSERT_NE(merged->name, nullptr);
    EXPECT_STREQ(merged->name, "ENTITIES");
    EXPECT_EQ(merged->userUnit, c.userUnit);
    EXPECT_EQ(merged->metersPerUnit, c.metersPerUnit);
    ASSERT_EQ(merged->numChildren, static_cast<int>(children.size()));
    // Comparing pointers shows that the structures are moved, not copied, and keep their order:
    // with 3 and 2 children the merged library holds 5, the first library's three in front.
    for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(merged->children[i], children[i]);
  }
}

TEST(MergeLibraries, AnEmptyMainListHasNothingToMerge) {
  Doc doc;
  EXPECT_FALSE(doc.MergeLibraries());
}

}  // namespace
