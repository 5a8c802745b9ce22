// Structure-instance images change no pixel: a document drawn with them equals the document
// drawn entity by entity, byte for byte, also when four threads draw it at once, each through
// its own drawer context with 32 levels. Nor does leaving out a placement that repeats one
// already drawn: a chain of structures each placing the next twice draws as its distinct
// placements do, in work bounded by them however deep the chain, and a chain whose placements
// never repeat stops at the drawing's budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "document_fixtures.h"
#include "drawer.h"
#include "drawing_traverser.h"
#include "level_link.h"
#include "raster_surface.h"

namespace {

using doc_test::Doc;
using doc_test::E;

constexpr int kWidth = 544;
constexpr int kHeight = 456;

// CELL: 100 small squares on two layers filling a 10 x 10 box; TOP: CELL in a 9 x 9 array of
// pitch 12 (or another) and once more placed alone. At the fit's scale 4 the pitch is 48 pixels
// and every image's corner (the box grown by a fifth, 2 units on each side) lands on a whole
// pixel that is a multiple of 8, so the images' stipples line up with the picture's.
struct CellArray {
  Doc doc;
  SVORNBaseEntity* top = nullptr;
  explicit CellArray(double pitch = 12) {
    std::vector<E*> squares;
    for (int i = 0; i < 100; ++i) {
      const double x = i % 10, y = i / 10;
      const double side = i == 99 ? 1.0 : 0.5 + (i % 3) * 0.125;
      auto* p = doc_test::Rect(doc, x, y, x + side, y + side);
      EXPECT_TRUE(doc.InsertEntityIntoLayer(i % 2 ? 1 : 8, p, 0, 0));
      squares.push_back(p);
    }
    auto* cell = doc_test::Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
    cell->children = doc.CreateArrayOf2DEntityPointers(int(squares.size()), BaseEntityNone);
    cell->numChildren = int(squares.size());
    for (size_t i = 0; i < squares.size(); ++i) cell->children[i] = squares[i];
    const double extent = 9 * pitch;
    auto* s = doc_test::Structure(doc, {doc_test::Array(doc, cell, 9, 9, {0, 0, extent, 0, 0, extent}),
                                        doc_test::Ref(doc, cell, -24, 0)},
                                  "TOP");
    // The library owns the structures.
    doc_test::ReadFile(doc, {doc_test::Library(doc, {s, cell})});
    top = s;
    // The boxes the drawing asks for are settled before any thread reads them.
    double box[4];
    doc.Get2DBoundingBox(4, box, 0.0, 0, nullptr, false);
  }
};

struct Picture {
  std::unique_ptr<CVORNRasterSurface> surface = std::make_unique<CVORNRasterSurface>();
  size_t images = 0;
  uint64_t drawn = 0;   // every entity handled (and the pixels of copied images)
  uint64_t placed = 0;  // the entities handled inside placed structures
};

// The top structure drawn filled, under AND on white or OR on black, with or without instance
// images; adjust changes the context before the drawing.
Picture DrawTop(SVORNBaseEntity* top, SVORNFitTransform const& fit, bool images, bool orMode,
                std::function<void(CVORN2DDrawer&)> const& adjust = {}) {
  CVORN2DDrawerParams p;
  p.target = VORN_TARGET_PICTURE;
  p.displayMode = 2;
  p.rasterOperation = orMode ? VORN_OR : VORN_AND;
  p.neutralColour = orMode ? SVORNColour{0, 0, 0, true} : SVORNColour{255, 255, 255, true};
  p.drawerColour = orMode ? SVORNColour{255, 255, 255, true} : SVORNColour{0, 0, 0, true};
  CVORN2DDrawer drawer(p);
  if (adjust) adjust(drawer);
  drawing_test::CLevelsLink link;
  CVORNRasterSurface scratch;
  scratch.Create(1, 1);
  if (images) {
    drawer.SetThread(&link);
    drawer.SetScratchSurface(&scratch);
  }
  Picture out;
  EXPECT_TRUE(out.surface->Create(kWidth, kHeight));
  out.surface->Fill(p.neutralColour.Pixel());
  out.surface->SetLogicalFunction(p.rasterOperation);
  SVORNBaseEntity* tops[1] = {top};
  EXPECT_TRUE(drawer.Draw(*out.surface, 1, tops, &fit));
  out.images = drawer.GetTraverser().GetInstanceCount();
  out.drawn = drawer.drawnCount;
  out.placed = drawer.placedEntitiesDrawn;
  return out;
}

Picture Draw(CellArray& scene, bool images, bool orMode) {
  return DrawTop(scene.top, {4, 104, -4, 440}, images, orMode);
}

bool SamePixels(CVORNRasterSurface const& a, CVORNRasterSurface const& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Pixels(), a.Pixels() + size_t(a.Width()) * size_t(a.Height()), b.Pixels());
}

TEST(InstanceCache, SamePixelsWithAndWithoutImages) {
  CellArray scene;
  for (bool orMode : {false, true}) {
    SCOPED_TRACE(orMode ? "OR on black" : "AND on white");
    const Picture plain = Draw(scene, false, orMode);
    const Picture cached = Draw(scene, true, orMode);
    EXPECT_EQ(plain.images, 0u);
    // One image for the one matrix, copied 82 times.
    EXPECT_EQ(cached.images, 1u);
    EXPECT_TRUE(SamePixels(*plain.surface, *cached.surface));
  }
}

// A stipple is anchored at its surface's (0, 0), so an image copied by a whole-pixel move that
// is no multiple of 8 would show its pattern shifted (and, where neighbouring placements
// overlap, the two patterns together, darker); such a copy gets an image of its own phase. With
// whole-pixel moves the picture is then byte for byte the one drawn entity by entity.
TEST(InstanceCache, StipplesKeepTheirPhaseWhereverAnImageIsCopied) {
  struct SCase {
    char const* what;
    double pitch;
    SVORNFitTransform fit;
    size_t images;
  };
  const SCase cases[] = {
      {"the images' corners off the stipple grid", 12, {4, 105, -4, 437}, 1},
      {"overlapping cells 36 pixels apart: two phases a side", 9, {4, 104, -4, 440}, 4},
      {"cells 22 pixels apart: four phases a side", 11, {2, 104, -2, 440}, 16},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.what);
    CellArray scene(c.pitch);
    for (bool orMode : {false, true}) {
      SCOPED_TRACE(orMode ? "OR on black" : "AND on white");
      const Picture plain = DrawTop(scene.top, c.fit, false, orMode);
      const Picture cached = DrawTop(scene.top, c.fit, true, orMode);
      EXPECT_EQ(cached.images, c.images);
      EXPECT_TRUE(SamePixels(*plain.surface, *cached.surface));
    }
  }
}

TEST(InstanceCache, FourThreadsDrawAlike) {
  CellArray scene;
  const Picture reference = Draw(scene, false, false);
  std::vector<Picture> pictures(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { pictures[size_t(i)] = Draw(scene, true, false); });
  for (auto& t : threads) t.join();
  for (Picture const& p : pictures) {
    EXPECT_EQ(p.images, 1u);
    EXPECT_TRUE(SamePixels(*p.surface, *reference.surface));
  }
}

// A chain of levels structures, each placing the next at (0, 0) and at (step(k), 0), the last
// holding a square on layer 1; TOP places the first. With flat, instead, one structure places
// the square at every distinct sum of steps (only for whole steps), as the chain's paths do.
struct Chain {
  Doc doc;
  SVORNBaseEntity* top = nullptr;
  Chain(int levels, double (*step)(int), bool flat) {
    auto* square = doc_test::Rect(doc, 0, 0, 0.5, 0.5);
    EXPECT_TRUE(doc.InsertEntityIntoLayer(1, square, 0, 0));
    std::vector<E*> structures{doc_test::Structure(doc, {square}, "LEAF")};
    if (flat) {
      std::vector<E*> refs;
      for (int i = 0; i <= levels; ++i) refs.push_back(doc_test::Ref(doc, structures[0], i, 0));
      structures.push_back(Holding(refs));
    } else {
      for (int k = levels - 1; k >= 0; --k) {
        E* next = structures.back();
        structures.push_back(Holding({doc_test::Ref(doc, next, 0, 0),
                                      doc_test::Ref(doc, next, step(k), 0)}));
      }
    }
    auto* s = doc_test::Structure(doc, {doc_test::Ref(doc, structures.back(), 0, 0)}, "TOP");
    structures.push_back(s);
    auto* library = doc_test::Library(doc, {});
    library->children = Children(structures);
    library->numChildren = int(structures.size());
    doc_test::ReadFile(doc, {library});
    top = s;
    double box[4];
    doc.Get2DBoundingBox(4, box, 0.0, 0, nullptr, false);
  }
  E** Children(std::vector<E*> const& list) {
    E** array = doc.CreateArrayOf2DEntityPointers(int(list.size()), BaseEntityNone);
    for (size_t i = 0; i < list.size(); ++i) array[i] = list[i];
    return array;
  }
  SVORN2DBaseStructure* Holding(std::vector<E*> const& children) {
    auto* s = doc_test::Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
    s->children = Children(children);
    s->numChildren = int(children.size());
    return s;
  }
};

double WholeStep(int) { return 1.0; }
// Steps 1/2, 1/4, ...: every path ends at a place of its own.
double HalvingStep(int k) { return std::ldexp(1.0, -(k + 1)); }


Picture DrawChain(Chain& chain, bool images, uint64_t budget = uint64_t(1) << 24,
                       uint64_t repeatsAfter = 0) {
  return DrawTop(chain.top, {6, 20, -6, 300}, images, false, [&](CVORN2DDrawer& drawer) {
    drawer.SetTinyEntitiesAsDots(false);
    drawer.placedEntityBudget = budget;
    drawer.repeatsLeftOutAfter = repeatsAfter;
  });
}

TEST(RepeatedPlacements, ChainDrawsAsItsDistinctPlacements) {
  for (int levels : {12, 40, 64}) {
    SCOPED_TRACE(levels);
    Chain chain(levels, WholeStep, false);
    Chain flat(levels, WholeStep, true);
    const Picture reference = DrawChain(flat, false);
    const Picture drawn = DrawChain(chain, false);
    EXPECT_TRUE(SamePixels(*drawn.surface, *reference.surface));
    // Each level's structure at each of its places, its two references and the square: the
    // 2^levels paths are not walked.
    const uint64_t bound = uint64_t(4 * (levels + 2) * (levels + 2));
    EXPECT_LE(drawn.drawn, bound);
    // With images (32 levels deep, as under a drawer thread) the levels below them too, once
    // for each stipple phase a level's copies need: moves of 6 pixels, four phases.
    EXPECT_LE(DrawChain(chain, true).placed, 4 * bound);
    // Repeats are drawn until the drawing has drawn the context's number; then left out.
    if (levels == 12) {
      const Picture early = DrawChain(chain, false, uint64_t(1) << 24, 1000);
      EXPECT_TRUE(SamePixels(*early.surface, *reference.surface));
      EXPECT_GT(early.placed, 1000u);
      EXPECT_LE(early.placed, 1000u + bound);
      EXPECT_GT(DrawChain(chain, false, uint64_t(1) << 24, 1u << 20).placed, 8000u);
    }
  }
}

TEST(RepeatedPlacements, PlacementsThatNeverRepeatStopAtTheBudget) {
  // 2^24 squares, each at its own place, drawn entity by entity.
  Chain chain(24, HalvingStep, false);
  const Picture drawn = DrawChain(chain, false, 5000, uint64_t(1) << 20);
  // The budget, then a box for each level's second placement on the way back.
  EXPECT_GT(drawn.drawn, 5000u);
  EXPECT_LT(drawn.drawn, 5000u + 1000u);
  // The boxes cover what the squares would.
  const Picture whole = DrawChain(chain, false, 0, uint64_t(1) << 20);
  // Down the first path, then a box at every level on the way back.
  EXPECT_LE(whole.drawn, 4u * 26u);
  CVORNRasterSurface const& s = *whole.surface;
  const uint32_t background = s.Pixels()[0];
  EXPECT_NE(std::count(s.Pixels(), s.Pixels() + size_t(s.Width()) * s.Height(), background),
            long(size_t(s.Width()) * s.Height()));
}

}  // namespace
