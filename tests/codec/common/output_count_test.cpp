// The count of a save's output over a document: content placed once per element, each
// structure counted once, counts that saturate instead of overflowing, a walk that neither
// recurses nor loops on cycles, and the refusal's text.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "output_count.h"
#include "tree_builders.h"
#include "vorn_options.h"

namespace {

using tree_test::Tree;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Every shape writes one byte, every reference places its target in full.
class CPlaceEverything : public CDECODER_OutputCount {
 protected:
  int64_t OwnBytes(SVORN2DBaseEntity& entity) override {
    const int type = entity.GetBaseEntityType();
    return type == BaseEntityArrayReference || type == BaseEntityEntityReference ? 0 : 1;
  }
  int64_t Placements(SVORN2DBaseReference& reference, bool) override {
    return Elements(reference);
  }
};

SVORN2DBaseStructure* Named(SVORN2DBaseStructure* s, char const* name, bool referenced) {
  s->CopyString(s->name, name);
  s->referenced = referenced;
  return s;
}

TEST(OutputCount, SaturatingArithmeticAndTiles) {
  EXPECT_EQ(CDECODER_OutputCount::Add(kMax - 1, 5), kMax);
  EXPECT_EQ(CDECODER_OutputCount::Add(-3, 4), 4);
  EXPECT_EQ(CDECODER_OutputCount::Multiply(int64_t{1} << 40, int64_t{1} << 40), kMax);
  EXPECT_EQ(CDECODER_OutputCount::Multiply(0, kMax), 0);
  Tree t;
  SVORN2DBaseStructure* cell = t.Structure({t.Box(0, 0, 1, 1)});
  struct {
    int cols, rows;
    int64_t tiles;
  } cases[] = {{40000, 1, 2}, {32767, 32767, 1}, {65535, 32768, 6}, {0, 5, 0}, {2147483647, 1, 65539}};
  for (auto const& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    EXPECT_EQ(CDECODER_OutputCount::Tiles(*t.Array(cell, c.cols, c.rows, 0, 0, 1, 1)), c.tiles);
  }
  EXPECT_EQ(CDECODER_OutputCount::Tiles(*t.Ref(cell, 0, 0)), 1);
}

TEST(OutputCount, ContentIsCountedOncePerPlacementAndTheLargestReferenceIsNamed) {
  Tree t;
  SVORN2DBaseStructure* cell = Named(t.Structure({t.Box(0, 0, 1, 1), t.Box(1, 1, 2, 2)}), "C", true);
  SVORN2DBaseArrayReference* array = t.Array(cell, 3, 2, 0, 0, 10, 10);
  SVORN2DBaseStructure* top =
      Named(t.Structure({t.Ref(cell, 0, 0), array, t.Box(5, 5, 6, 6)}), "TOP", false);
  SVORN2DBaseLibrary* library = t.Library({cell, top});
  CPlaceEverything count;
  SDllSaveOptions options;
  // C itself (2), then in TOP: one placement (2), six (12) and a box (1).
  EXPECT_TRUE(count.Fits(Tree::List({library}), &options));
  EXPECT_EQ(count.Bytes(), 17);
  EXPECT_EQ(count.Culprit(), array);
  EXPECT_STREQ(options.refusal, "");

  options.outputByteLimit = 16;
  EXPECT_FALSE(count.Fits(Tree::List({library}), &options));
  EXPECT_STREQ(options.refusal,
               "the output would be 17 bytes (17 bytes), past the 16 bytes limit, through the "
               "reference to \"C\" (3 x 2) in \"TOP\"");
}

// 64 structures each placing the next twice: 2^63 paths, counted in 64 steps and saturated.
TEST(OutputCount, NestedPlacementsSaturate) {
  Tree t;
  SVORN2DBaseStructure* next = Named(t.Structure({t.Box(0, 0, 1, 1)}), "B63", true);
  std::vector<SVORN2DBaseEntity*> members{next};
  for (int i = 62; i >= 0; --i) {
    next = Named(t.Structure({t.Ref(next, 0, 0), t.Ref(next, 1, 0)}),
                 ("B" + std::to_string(i)).c_str(), i != 0);
    members.push_back(next);
  }
  // The top first, as a library lists it.
  std::vector<SVORNBaseEntity*> tops(members.rbegin(), members.rend());
  CPlaceEverything count;
  SDllSaveOptions options;
  EXPECT_FALSE(count.Fits(tops, &options));
  EXPECT_EQ(count.Bytes(), kMax);
  const std::string refusal = options.refusal;
  EXPECT_EQ(refusal.rfind("the output would be at least 8.0 EiB (9223372036854775807 bytes)", 0), 0u)
      << refusal;
  EXPECT_NE(refusal.find("through the reference to \"B1\" in \"B0\""), std::string::npos)
      << refusal;
}

// A chain of 200,000 structures, each placing the next, and a cycle: the walk keeps its own
// stack, and a structure already open on it counts as nothing, so a cycle gives a small count.
TEST(OutputCount, DeepChainsAndCyclesEnd) {
  // Built by hand: each structure owns its one child, the reference to the one before.
  constexpr int kDepth = 200000;
  std::vector<SVORN2DBaseStructure*> chain;
  auto add = [&chain](SVORN2DBaseEntity* child) {
    auto* s = new SVORN2DBaseStructure();
    s->children = new SVORN2DBaseEntity*[1]{child};
    s->numChildren = 1;
    chain.push_back(s);
  };
  auto* box = new SVORN2DBasePolygon();
  double corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  box->SetXYCoords(8, corners);
  add(box);
  for (int i = 0; i < kDepth; ++i) {
    auto* r = new SVORN2DBaseEntityReference();
    double at[2] = {0, 0};
    r->SetXYCoords(2, at);
    r->referencedEntity = chain.back();
    add(r);
  }
  CPlaceEverything deep;
  EXPECT_TRUE(deep.Fits({chain.back()}, nullptr));
  EXPECT_EQ(deep.Bytes(), 1);
  for (SVORN2DBaseStructure* s : chain) delete s;

  Tree t;
  SVORN2DBaseStructure* a = t.Structure();
  SVORN2DBaseStructure* b = t.Structure({t.Ref(a, 0, 0), t.Box(0, 0, 1, 1)});
  t.SetChildren(*a, {t.Ref(b, 0, 0), t.Box(0, 0, 1, 1)});
  CPlaceEverything cycle;
  EXPECT_TRUE(cycle.Fits(Tree::List({a}), nullptr));
  EXPECT_LE(cycle.Bytes(), 4);
}

}  // namespace
