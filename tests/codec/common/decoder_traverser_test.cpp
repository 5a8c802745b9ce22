#include "decoder_traverser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "recording_callback.h"
#include "tree_builders.h"

using tree_test::Tree;
using tree_test::Walk;

namespace {

int kContext;  // the report context is only passed through

}  // namespace

// After the walk, every structure left out is reported once: 2 when it is empty, 3 when
// everything in it was filtered out; and it is not written.
TEST(DecoderTraverser, ReportsStructuresLeftOut) {
  struct Case {
    char const* id;
    bool shapes;      // the structure holds shapes (on layer 2)
    bool hideLayer2;  // the filter hides layer 2
    int code;         // 0: no report
  };
  const Case cases[] = {{"the only structure is empty", false, false, 2},
                        {"all shapes on hidden layers", true, true, 3},
                        {"shapes shown", true, false, 0}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* s = c.shapes ? tree.Structure({tree.Box(0, 0, 1, 1, 2), tree.Box(2, 2, 3, 3, 2)})
                       : tree.Structure();
    CVORNRecordingCallback callback;
    CVORNDecoderTraverser t(&kContext, &callback);
    EXPECT_EQ(t.GetState(), DecoderTraverserStateConstructed);
    t.filter.layerFilter = c.hideLayer2;
    t.filter.layerVisibility = {{2, false}};
    ASSERT_TRUE(Walk(t, Tree::List({s})));
    EXPECT_EQ(t.GetState(), DecoderTraverserStateDone);
    if (c.code == 0) {
      EXPECT_TRUE(callback.reports.empty());
    } else {
      ASSERT_EQ(callback.reports.size(), 1u);
      EXPECT_EQ(callback.reports[0].code, c.code);
      EXPECT_EQ(callback.reports[0].entity, s);
      EXPECT_EQ(callback.reports[0].context, &kContext);
    }
    EXPECT_EQ(t.IsToWriteStructure(s, 0), c.code == 0);
    EXPECT_EQ(t.GetNumStructuresToWrite(0), c.code == 0 ? 1 : 0);
  }
}

// Before a walk every structure is to be written; after it, one never met is written when it
// has children.
TEST(DecoderTraverser, WhatIsWrittenBeforeAndAfterTheWalk) {
  Tree tree;
  auto* empty = tree.Structure();
  auto* full = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* unmetEmpty = tree.Structure();
  auto* unmetFull = tree.Structure({tree.Box(0, 0, 1, 1)});
  CVORNDecoderTraverser t(nullptr, nullptr);
  struct Case {
    char const* id;
    SVORN2DBaseStructure* s;
    bool before, after;
  };
  const Case cases[] = {{"empty", empty, true, false},
                        {"with a shape", full, true, true},
                        {"never met, empty", unmetEmpty, true, false},
                        {"never met, with a shape", unmetFull, true, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(t.IsToWriteStructure(c.s, 0), c.before);
  }
  EXPECT_FALSE(t.IsToWriteStructure(nullptr, 0));
  ASSERT_TRUE(Walk(t, Tree::List({empty, full})));
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(t.IsToWriteStructure(c.s, 0), c.after);
  }
  EXPECT_TRUE(t.SetState(DecoderTraverserStateTraversing));
  EXPECT_TRUE(t.IsToWriteStructure(empty, 0)) << "only the finished walk decides";
}

// The list of structures to write needs exactly the right count and is left alone otherwise.
TEST(DecoderTraverser, StructuresToWriteNeedTheExactCount) {
  Tree tree;
  auto* a = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* b = tree.Structure({tree.Box(0, 0, 1, 1)});
  auto* empty = tree.Structure();
  CVORNDecoderTraverser t(nullptr, nullptr);
  ASSERT_TRUE(Walk(t, Tree::List({a, empty, b})));
  ASSERT_EQ(t.GetNumStructuresToWrite(0), 2);
  struct Case {
    char const* id;
    int count;
    bool null;
    bool ok;
  };
  const Case cases[] = {{"one short", 1, false, false},
                        {"one too many", 3, false, false},
                        {"zero", 0, false, false},
                        {"null array", 2, true, false},
                        {"exact", 2, false, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBaseStructure* out[4] = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(t.GetStructuresToWrite(c.count, c.null ? nullptr : out, 0), c.ok);
    if (c.ok) {
      EXPECT_EQ(out[0], a);
      EXPECT_EQ(out[1], b);
    } else {
      EXPECT_EQ(out[0], nullptr);
    }
    EXPECT_EQ(out[2], nullptr);
  }
}

// Without a context or a callback nothing is reported; with both, the end of the save is code
// 1 with no entity.
TEST(DecoderTraverser, CompleteReportNeedsContextAndCallback) {
  struct Case {
    char const* id;
    bool context, callback;
    bool ok;
  };
  const Case cases[] = {{"no callback", true, false, false},
                        {"no context", false, true, false},
                        {"both", true, true, true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* empty = tree.Structure();
    CVORNRecordingCallback callback;
    callback.reportAnswer = false;  // not looked at
    CVORNDecoderTraverser t(nullptr, nullptr);
    t.SetReportTool(c.context ? &kContext : nullptr, c.callback ? &callback : nullptr);
    ASSERT_TRUE(Walk(t, Tree::List({empty})));  // the walk works the same
    EXPECT_EQ(t.CreateReport(), c.ok);
    EXPECT_EQ(t.CompleteReport(), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(callback.calls.empty());
      continue;
    }
    ASSERT_EQ(callback.reports.size(), 3u);  // the walk's, CreateReport's, CompleteReport's
    EXPECT_EQ(callback.reports[2].code, 1);
    EXPECT_EQ(callback.reports[2].entity, nullptr);
    EXPECT_EQ(callback.reports[2].context, &kContext);
  }
}

// Reports and the list of structures to write follow the order in which the walk met
// the structures, not their addresses, in every run.
TEST(DecoderTraverser, OrderIsTheOrderMet) {
  constexpr int kStructures = 50;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    Tree tree;
    // Allocate in a shuffled order, then meet in index order.
    std::vector<int> allocation(kStructures);
    for (int i = 0; i < kStructures; ++i) allocation[i] = i;
    std::shuffle(allocation.begin(), allocation.end(), std::mt19937(seed));
    std::vector<SVORN2DBaseStructure*> s(kStructures);
    for (int i : allocation) {
      s[i] = i % 3 == 0 ? tree.Structure() : tree.Structure({tree.Box(0, 0, 1, 1)});
    }
    std::vector<SVORN2DBaseStructure*> byAddress = s;
    std::sort(byAddress.begin(), byAddress.end(), std::less<SVORN2DBaseStructure*>());
    ASSERT_NE(byAddress, s) << "the addresses happen to follow the order met";

    // The even ones are met at the top, the odd ones through references from the first.
    std::vector<SVORNBaseEntity*> tops;
    std::vector<SVORN2DBaseEntity*> refs;
    for (int i = 1; i < kStructures; i += 2) refs.push_back(tree.Ref(s[i], 0, 0));
    auto* hub = tree.Structure();
    tree.SetChildren(*hub, refs);
    tops.push_back(hub);
    for (int i = 0; i < kStructures; i += 2) tops.push_back(s[i]);
    std::vector<SVORN2DBaseStructure*> met = {hub};
    for (int i = 1; i < kStructures; i += 2) met.push_back(s[i]);
    for (int i = 0; i < kStructures; i += 2) met.push_back(s[i]);

    CVORNRecordingCallback callback;
    CVORNDecoderTraverser t(&kContext, &callback);
    ASSERT_TRUE(t.Traverse(static_cast<int>(tops.size()), tops.data(), nullptr));

    std::vector<SVORNBaseEntity*> expectedReports;
    std::vector<SVORN2DBaseStructure*> expectedWritten;
    for (SVORN2DBaseStructure* m : met) {
      if (m->numChildren == 0) {
        expectedReports.push_back(m);
      } else {
        expectedWritten.push_back(m);
      }
    }
    std::vector<SVORNBaseEntity*> reported;
    for (auto const& r : callback.reports) reported.push_back(r.entity);
    EXPECT_EQ(reported, expectedReports);
    std::vector<SVORN2DBaseStructure*> written(expectedWritten.size());
    ASSERT_TRUE(t.GetStructuresToWrite(static_cast<int>(written.size()), written.data(), 0));
    EXPECT_EQ(written, expectedWritten);
  }
}

namespace {

// Counts the entities the walk asks about (every TraverseEntity, and every container the
// decoder's own walk takes up, asks CallBack first).
class CountingDecoderTraverser : public CVORNDecoderTraverser {
 public:
  CountingDecoderTraverser(void* context, CVORNBaseApplicationCallback* sink)
      : CVORNDecoderTraverser(context, sink) {}
  bool CallBack() override {
    ++calls;
    return true;
  }
  int64_t calls = 0;
};

// The base traverser's verdicts, walked recursively: the structures met in order, and which
// of them found something.
std::vector<std::pair<SVORN2DBaseStructure*, bool>> Verdicts(CVORN2DStructTreeTraverser& t) {
  std::vector<std::pair<SVORN2DBaseStructure*, bool>> out;
  for (auto const& [structure, node] : t.GetNodes()) out.emplace_back(structure, node->nonEmpty);
  return out;
}

}  // namespace

// A structure placed by an array is visited once, whatever the array's size: the decision to
// write it does not depend on the element.
TEST(DecoderTraverser, AnArraysStructureIsVisitedOnce) {
  Tree tree;
  auto* cell = tree.Structure({tree.Box(0, 0, 1, 1, 1)});
  auto* middle = tree.Structure({tree.Array(cell, 32767, 32767, 0, 0, 2, 2)});
  auto* top = tree.Structure({tree.Array(middle, 32767, 32767, 0, 0, 70000, 70000)});
  CVORNRecordingCallback callback;
  CountingDecoderTraverser t(&kContext, &callback);
  ASSERT_TRUE(Walk(t, Tree::List({top})));
  EXPECT_LT(t.calls, 20);
  EXPECT_TRUE(t.IsToWriteStructure(top, 0));
  EXPECT_TRUE(t.IsToWriteStructure(middle, 0));
  EXPECT_TRUE(t.IsToWriteStructure(cell, 0));
  EXPECT_TRUE(callback.reports.empty());
}

// Without a window or size test the decoder's own walk reaches the same verdicts, in the same
// order, as the base traverser's recursive walk: arrays, references, tools, a cycle, hidden
// layers, empty structures and references without a structure.
TEST(DecoderTraverser, ItsOwnWalkDecidesAsTheRecursiveWalk) {
  struct Case {
    char const* id;
    bool hideLayer2;
    int32_t maxDepth;
  } cases[] = {
      {"every layer shown", false, 0},
      {"layer 2 hidden", true, 0},
      {"two levels at most", false, 2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Tree tree;
    auto* hidden = tree.Structure({tree.Box(0, 0, 1, 1, 2)});
    auto* empty = tree.Structure();
    auto* cell = tree.Structure({tree.Box(0, 0, 1, 1, 1), tree.Ref(hidden, 5, 5)});
    auto* a = tree.Structure();
    auto* b = tree.Structure({tree.Ref(a, 1, 1), tree.Array(hidden, 3, 2, 0, 0, 4, 4)});
    tree.SetChildren(*a, {tree.Ref(b, 0, 0), tree.Ref(empty, 0, 0)});
    auto* unresolved = new SVORN2DBaseEntityReference();
    auto* tool = tree.Tool({tree.Array(cell, 2, 2, 0, 0, 3, 3)});
    auto* deep = tree.Structure({tree.Ref(tool, 0, 0), tree.Ref(cell, 1, 0)});
    auto* top = tree.Structure({tree.Ref(deep, 0, 0), tree.Array(a, 4, 4, 0, 0, 9, 9), unresolved,
                                tree.Point(3, 3, tree.Aperture(1, 1))});
    auto* library = tree.Library({top, deep, cell, a, b, hidden, empty});
    for (auto* s : {deep, cell, a, b, hidden, empty}) s->referenced = true;

    CVORN2DStructTreeTraverser recursive;
    CVORNDecoderTraverser own(nullptr, nullptr);
    for (CVORN2DStructTreeTraverser* t : {&recursive, static_cast<CVORN2DStructTreeTraverser*>(&own)}) {
      t->filter.layerFilter = c.hideLayer2;
      t->filter.layerVisibility = {{2, false}};
      t->filter.maxDepth = c.maxDepth;
      ASSERT_TRUE(Walk(*t, Tree::List({library})));
    }
    EXPECT_EQ(Verdicts(own), Verdicts(recursive));
    EXPECT_EQ(own.GetNodes().Size(), recursive.GetNodes().Size());
    EXPECT_EQ(own.GetEntryNodes().Size(), recursive.GetEntryNodes().Size());
  }
}

// A chain of 20,000 structures, far past any recursion cap, is walked whole: every structure
// is to be written.
TEST(DecoderTraverser, ADeepChainIsWalkedWhole) {
  constexpr int kLevels = 20000;
  // Built by hand: each structure owns its one child, and the chain owns the structures.
  std::vector<std::unique_ptr<SVORN2DBaseStructure>> chain;
  auto oneChild = [](SVORN2DBaseStructure& s, SVORN2DBaseEntity* child) {
    s.children = new SVORN2DBaseEntity*[1]{child};
    s.numChildren = 1;
  };
  auto* box = new SVORN2DBasePolygon();
  double corners[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  box->SetXYCoords(8, corners);
  chain.push_back(std::make_unique<SVORN2DBaseStructure>());
  oneChild(*chain.back(), box);
  for (int i = 1; i < kLevels; ++i) {
    auto* ref = new SVORN2DBaseEntityReference();
    double at[2] = {1, 0};
    ref->SetXYCoords(2, at);
    ref->referencedEntity = chain.back().get();
    chain.back()->referenced = true;
    chain.push_back(std::make_unique<SVORN2DBaseStructure>());
    oneChild(*chain.back(), ref);
  }
  CVORNRecordingCallback callback;
  CVORNDecoderTraverser t(&kContext, &callback);
  ASSERT_TRUE(Walk(t, {chain.back().get()}));
  EXPECT_EQ(t.GetNumStructuresToWrite(0), kLevels);
  EXPECT_TRUE(t.IsToWriteStructure(chain.front().get(), 0));
  EXPECT_FALSE(t.NestingCapReached());
  EXPECT_TRUE(callback.reports.empty());
}

// With a window the recursive walk runs; past its nesting cap Traverse answers false and says
// so (code 9), so that a writer fails instead of leaving structures out.
TEST(DecoderTraverser, TheNestingCapFailsTheWalkAndIsReported) {
  const int levels = CVORNDecoderTraverser::kMaxEnteredStructures + 10;
  Tree tree;
  std::vector<SVORN2DBaseStructure*> chain{tree.Structure({tree.Box(0, 0, 10, 10, 1)})};
  for (int i = 1; i < levels; ++i)
    chain.push_back(tree.Structure({tree.Ref(chain.back(), 0, 0)}));
  CVORNRecordingCallback callback;
  CVORNDecoderTraverser t(&kContext, &callback);
  t.filter.windowFilter = true;
  t.filter.window[0] = t.filter.window[1] = -1e9;
  t.filter.window[2] = t.filter.window[3] = 1e9;
  auto list = Tree::List({chain.back()});
  EXPECT_FALSE(t.Traverse(static_cast<int>(list.size()), list.data(), nullptr));
  EXPECT_TRUE(t.NestingCapReached());
  ASSERT_FALSE(callback.reports.empty());
  EXPECT_EQ(callback.reports[0].code, CVORNDecoderTraverser::kReportNestingTooDeep);
  EXPECT_EQ(callback.reports[0].entity, nullptr);
}
