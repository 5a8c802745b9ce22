// Files made to hurt the save: an array of 32767 x 32767 placements, ten levels of it, and
// chains of structures deeper than any recursion cap. Each is loaded, saved and loaded again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdsii_test_support.h"

namespace gdsii_test {
namespace {

Gds& Aref(Gds& g, std::string const& name, int cols, int rows, int64_t pitch) {
  g.Record(GDSII_AREF, 0);
  g.String(GDSII_SNAME, name);
  g.Shorts(GDSII_COLROW, {cols, rows});
  g.XY({0, 0, cols * pitch, 0, 0, rows * pitch});
  return g.EndEl();
}

// L0 holds a unit square; each level Lk places L(k-1) as a 32767 x 32767 array.
Bytes NestedArrays(int levels) {
  Gds g;
  g.OpenLibrary().BgnStr("L0").Boundary(1, 0, Square(0, 0, 1)).EndStr();
  for (int k = 1; k <= levels; ++k) {
    g.BgnStr("L" + std::to_string(k));
    Aref(g, "L" + std::to_string(k - 1), 32767, 32767, 2).EndStr();
  }
  return g.EndLib().bytes;
}

// S0 places S1 at (1, 0), S1 places S2, ...; the last holds a square of side 10 on layer 1.
Bytes Chain(int n) {
  Gds g;
  g.OpenLibrary();
  for (int i = 0; i + 1 < n; ++i)
    g.BgnStr("S" + std::to_string(i)).Sref("S" + std::to_string(i + 1), 1, 0).EndStr();
  g.BgnStr("S" + std::to_string(n - 1)).Boundary(1, 0, Square(0, 0, 10)).EndStr();
  return g.EndLib().bytes;
}

int NumStructures(Loaded& loaded) {
  SVORN2DBaseLibrary* library = loaded.Library();
  return library == nullptr ? 0 : library->numChildren;
}

std::vector<double> Box(Loaded& loaded) {
  double b[4] = {0, 0, 0, 0};
  if (!loaded.doc->Get2DBoundingBox(4, b, 0, 0, nullptr, false)) return {};
  return {b[0], b[1], b[2], b[3]};
}

// The array's structure is visited once by the save, so these save at once; what is written
// loads back as the same hierarchy with the same box.
TEST(GdsiiHostileFiles, HugeArraysSaveAtOnce) {
  struct Case {
    char const* id;
    int levels;
    std::vector<double> box;
  } cases[] = {
      {"one array of 32767 x 32767", 1, {0, 0, 65533, 65533}},
      {"ten nested levels of it", 10, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto loaded = LoadBytes(NestedArrays(c.levels));
    ASSERT_EQ(loaded->result, 1);
    ASSERT_EQ(NumStructures(*loaded), c.levels + 1);
    Saved saved = SaveDocument(loaded->doc.get(), Options());
    ASSERT_EQ(saved.result, 1);
    auto again = LoadBytes(saved.bytes);
    ASSERT_EQ(again->result, 1);
    EXPECT_EQ(NumStructures(*again), c.levels + 1);
    EXPECT_EQ(Box(*again), Box(*loaded));
    if (!c.box.empty()) {
      EXPECT_EQ(Box(*loaded), c.box);
    }
    // Saving what was read back gives the same bytes.
    EXPECT_EQ(SaveDocument(again->doc.get(), Options()).bytes, saved.bytes);
  }
}

// Chains deeper than the old cap of 1024 levels keep every structure and their box, and save
// whole.
TEST(GdsiiHostileFiles, DeepChainsSaveWhole) {
  for (int n : {1024, 1025, 3000}) {
    SCOPED_TRACE(n);
    auto loaded = LoadBytes(Chain(n));
    ASSERT_EQ(loaded->result, 1);
    ASSERT_EQ(NumStructures(*loaded), n);
    const std::vector<double> box{double(n - 1), 0, double(n - 1 + 10), 10};
    EXPECT_EQ(Box(*loaded), box);
    // Every structure of the chain has worked out the one layer of the square at its bottom.
    SVORN2DBaseLibrary* library = loaded->Library();
    const int layer = loaded->doc->FindLayerIndex({0, 1, 0});
    ASSERT_GE(layer, 0);
    int withLayer = 0;
    for (int i = 0; i < library->numChildren; ++i) {
      SVORN2DBaseEntity* s = library->children[i];
      if (s->childrenLayersSet && s->numChildrenLayers == 1 && s->childrenLayers[0] == layer)
        ++withLayer;
    }
    EXPECT_EQ(withLayer, n);
    Saved saved = SaveDocument(loaded->doc.get(), Options());
    ASSERT_EQ(saved.result, 1);
    auto again = LoadBytes(saved.bytes);
    ASSERT_EQ(again->result, 1);
    EXPECT_EQ(NumStructures(*again), n);
    EXPECT_EQ(Box(*again), box);
  }
}

}  // namespace
}  // namespace gdsii_test
