// Hierarchies from hostile files: reference cycles and absurd nesting must give finite answers
// without exhausting the stack, and boxes asked from many threads at once must agree.

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "container_guard.h"
#include "model_fixtures.h"

using namespace quillon_test;

namespace {

bool IsFinite(Box const& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

// Every box a hierarchy offers through one entity.
void ExpectFiniteAnswers(SVORN2DBaseEntity& e) {
  Box b{};
  if (ExactBox(e, b)) {
    EXPECT_TRUE(IsFinite(b));
  }
  if (ExactBox(e, b, 1)) {
    EXPECT_TRUE(IsFinite(b));
  }
  if (FastBox(e, b)) {
    EXPECT_TRUE(IsFinite(b));
  }
}

}  // namespace

TEST(Hierarchy, ReferenceCyclesGiveFiniteBoxes) {
  // A structure that references itself, directly and through an array.
  {
    SVORN2DBaseStructure self;
    SetChildren(self, {MakeBoxEntity(0, 0, 1, 1), MakeReference(&self, 10, 0),
                       MakeArray(&self, 2, 2, {0, 0, 20, 0, 0, 20})});
    ExpectFiniteAnswers(self);
    Box b{};
    ASSERT_TRUE(ExactBox(self, b));
    EXPECT_LE(b.x0, 0);
    EXPECT_GE(b.x1, 1);
    auto* array = static_cast<SVORN2DBaseArrayReference*>(self.children[2]);
    array->SetArrayOutline();
    for (double v : array->outline) EXPECT_TRUE(std::isfinite(v));
    ExpectFiniteAnswers(*array);
  }
  // Two structures that reference each other.
  {
    SVORN2DBaseStructure a, b;
    SetChildren(a, {MakeBoxEntity(0, 0, 1, 1), MakeReference(&b, 5, 0)});
    SetChildren(b, {MakeBoxEntity(0, 0, 2, 2), MakeArray(&a, 3, 1, {0, 0, 30, 0, 0, 10})});
    ExpectFiniteAnswers(a);
    ExpectFiniteAnswers(b);
    ExpectFiniteAnswers(*a.children[1]);
    ExpectFiniteAnswers(*b.children[1]);
  }
  // A cycle through a hundred structures (deeper than the walk searches its stack for),
  // closed by a reference and by an array.
  for (bool closedByArray : {false, true}) {
    std::vector<std::unique_ptr<SVORN2DBaseStructure>> ring(100);
    for (auto& s : ring) s = std::make_unique<SVORN2DBaseStructure>();
    for (size_t i = 0; i < ring.size(); ++i) {
      SVORN2DBaseStructure* next = ring[(i + 1) % ring.size()].get();
      SVORN2DBaseEntity* link = closedByArray && i + 1 == ring.size()
                                    ? static_cast<SVORN2DBaseEntity*>(
                                          MakeArray(next, 2, 2, {0, 0, 20, 0, 0, 20}))
                                    : MakeReference(next, 1, 0);
      SetChildren(*ring[i], {MakeBoxEntity(0, 0, 1, 1), link});
    }
    Box b{};
    ASSERT_TRUE(ExactBox(*ring[0], b));
    // The link back to ring[0] is refused; a refused array answers with its three points'
    // box, placed at (99, 0).
    if (closedByArray) {
      EXPECT_BOX_NEAR(b, 0, 0, 119, 20, 0);
    } else {
      EXPECT_BOX_NEAR(b, 0, 0, 100, 1, 0);
    }
    ExpectFiniteAnswers(*ring[50]);
  }
}

namespace {

// A chain of n structures, each placing the next one by link(next); the last holds a box
// (0, 0)-(1, 1).
template <class Link>
std::vector<std::unique_ptr<SVORN2DBaseStructure>> MakeChain(int n, Link link) {
  std::vector<std::unique_ptr<SVORN2DBaseStructure>> chain(n);
  for (auto& s : chain) s = std::make_unique<SVORN2DBaseStructure>();
  for (int i = 0; i + 1 < n; ++i) SetChildren(*chain[i], {link(chain[i + 1].get())});
  SetChildren(*chain[n - 1], {MakeBoxEntity(0, 0, 1, 1)});
  return chain;
}

std::vector<std::unique_ptr<SVORN2DBaseStructure>> MakeNestedChain(int n) {
  return MakeChain(n, [](SVORN2DBaseStructure* next) { return MakeReference(next, 0, 0); });
}

}  // namespace

// The fast and the exact box of a chain of any depth reach its leaf, and the fast box is kept:
// both walk the hierarchy with a stack of their own rather than by recursion.
TEST(Hierarchy, DeepChainsHaveTheirBoxesWithoutStackOverflow) {
  struct Case {
    const char* name;
    int depth;
  } cases[] = {
      {"below the guard's cap", CVORNContainerGuard::kMaxOpenContainers - 24},
      {"just past the guard's cap", CVORNContainerGuard::kMaxOpenContainers + 1},
      {"twenty thousand levels", 20000},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto chain = MakeNestedChain(c.depth);
    Box b{};
    ASSERT_TRUE(FastBox(*chain[0], b));
    EXPECT_BOX_NEAR(b, 0, 0, 1, 1, 0);
    EXPECT_TRUE(VORNCacheIsReady(chain[0]->approxBoxValid));
    ASSERT_TRUE(ExactBox(*chain[0], b));
    EXPECT_BOX_NEAR(b, 0, 0, 1, 1, 0);
    ASSERT_TRUE(FastBox(*chain[c.depth - 100], b));
    EXPECT_BOX_NEAR(b, 0, 0, 1, 1, 0);
  }
}

// The exact box of a 100,000-structure chain composes every placement on the way down: each
// level moves the next by (1, 0), moves and turns it by a quarter turn, or places it
// as a 2 x 1 array one unit apart (whose outline, made of the exact box beneath, is kept).
TEST(Hierarchy, ExactBoxOfAHundredThousandLevelsComposesEveryPlacement) {
  constexpr int kDepth = 100000;
  {
    SCOPED_TRACE("moved by (1, 0) at every level");
    auto chain =
        MakeChain(kDepth, [](SVORN2DBaseStructure* next) { return MakeReference(next, 1, 0); });
    Box b{};
    ASSERT_TRUE(ExactBox(*chain[0], b));
    EXPECT_BOX_NEAR(b, kDepth - 1, 0, kDepth, 1, 0);
    // Under a transformation of the caller, and from the middle of the chain.
    SVORN2DBaseTransformation t;
    t.tx = -5;
    t.ty = 7;
    ASSERT_TRUE(ExactBox(*chain[0], b, 0, &t));
    EXPECT_BOX_NEAR(b, kDepth - 6, 7, kDepth - 5, 8, 0);
    ASSERT_TRUE(ExactBox(*chain[kDepth / 2], b));
    EXPECT_BOX_NEAR(b, kDepth / 2 - 1, 0, kDepth / 2, 1, 0);
  }
  {
    // Each level places the next at (1, 2) turned by a quarter turn. Four quarter turns are
    // the identity, so of the 99,999 placements' offsets (1, 2), (-2, 1), (-1, -2), (2, -1)
    // three remain, adding up to (-2, 1), and the leaf's box is turned three quarter turns,
    // to (0, -1)-(1, 0).
    SCOPED_TRACE("a quarter turn at every level");
    auto chain = MakeChain(kDepth, [](SVORN2DBaseStructure* next) {
      auto* r = MakeReference(next, 1, 2);
      r->angle = std::acos(0.0);
      return r;
    });
    Box b{};
    ASSERT_TRUE(ExactBox(*chain[0], b));
    EXPECT_BOX_NEAR(b, -2, 0, -1, 1, 1e-6);
  }
  {
    SCOPED_TRACE("2 x 1 arrays at every level");
    auto chain = MakeChain(kDepth, [](SVORN2DBaseStructure* next) {
      return MakeArray(next, 2, 1, {0, 0, 2, 0, 0, 1});
    });
    Box b{};
    ASSERT_TRUE(ExactBox(*chain[0], b));
    EXPECT_BOX_NEAR(b, 0, 0, kDepth, 1, 0);
    auto* deepest = static_cast<SVORN2DBaseArrayReference*>(chain[kDepth - 2]->children[0]);
    EXPECT_TRUE(VORNCacheIsReady(deepest->outlineValid));
    auto* top = static_cast<SVORN2DBaseArrayReference*>(chain[0]->children[0]);
    EXPECT_TRUE(VORNCacheIsReady(top->outlineValid));
  }
}

namespace {

// A fresh tree with every cache still empty: a top structure placing a cell once and as an
// array, and a tool with a flashed aperture.
struct Tree {
  std::unique_ptr<SVORN2DBaseStructure> cell = std::make_unique<SVORN2DBaseStructure>();
  std::unique_ptr<SVORN2DBaseAperture> aperture = std::make_unique<SVORN2DBaseAperture>();
  std::unique_ptr<SVORN2DBaseStructure> top = std::make_unique<SVORN2DBaseStructure>();
  std::unique_ptr<SVORN2DBaseTool> tool = std::make_unique<SVORN2DBaseTool>();

  Tree() {
    SetChildren(*cell, {MakeBoxEntity(0, 0, 5, 5), MakeBoxEntity(-1, 2, 3, 7)});
    SetShapes(*aperture, {MakePoint(0, 0, 4), MakeBoxEntity(-3, -1, 3, 1)});
    auto* flash = MakePoint(50, 50);
    flash->flashAperture = aperture.get();
    auto* array = MakeArray(cell.get(), 4, 3, {0, 0, 40, 0, 0, 30});
    array->angle = 0.3;
    SetChildren(*top, {MakeReference(cell.get(), 100, 0), array, flash});
    tool->aperture = aperture.get();
    SetChildren(*tool, {MakePoint(0, 0), MakePoint(10, 0)});
  }

  // Every answer the tree gives, in a fixed order.
  std::vector<double> Answers() {
    std::vector<double> out;
    SVORN2DBaseTransformation r = VORNRotationTransformation(0.7);
    SVORN2DBaseEntity* entities[] = {top.get(), top->children[1], aperture.get(), tool.get(),
                                     cell.get()};
    for (SVORN2DBaseEntity* e : entities) {
      Box b{};
      bool ok[4] = {FastBox(*e, b), false, false, false};
      out.insert(out.end(), {b.x0, b.y0, b.x1, b.y1});
      ok[1] = FastBox(*e, b, &r);
      out.insert(out.end(), {b.x0, b.y0, b.x1, b.y1});
      ok[2] = ExactBox(*e, b, 1);
      out.insert(out.end(), {b.x0, b.y0, b.x1, b.y1});
      ok[3] = ExactBox(*e, b, 0, &r);
      out.insert(out.end(), {b.x0, b.y0, b.x1, b.y1});
      for (bool k : ok) out.push_back(k ? 1 : 0);
    }
    return out;
  }
};

}  // namespace

TEST(Hierarchy, CachesFilledFromManyThreadsAgree) {
  const std::vector<double> expected = Tree().Answers();
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    Tree tree;
    std::vector<std::vector<double>> answers(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        answers[i] = tree.Answers();
      });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << " thread " << i);
      EXPECT_EQ(answers[i], expected);
    }
    EXPECT_TRUE(VORNCacheIsReady(tree.top->approxBoxValid));
    EXPECT_TRUE(VORNCacheIsReady(tree.aperture->boxValid));
    EXPECT_TRUE(VORNCacheIsReady(static_cast<SVORN2DBaseArrayReference*>(tree.top->children[1])
                                     ->outlineValid));
  }
}
