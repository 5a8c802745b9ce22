// Structure-instance images change no pixel: a document drawn with them equals the document
// drawn entity by entity, byte for byte, also when four threads draw it at once, each through
// its own drawer context with 32 levels.

#include <gtest/gtest.h>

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
// pitch 12 and once more placed alone. At the fit's scale 4 the pitch is 48 pixels and every
// image's corner (the box grown by a fifth, 2 units on each side) lands on a whole pixel that
// is a multiple of 8, so the images' stipples line up with the picture's.
struct CellArray {
  Doc doc;
  SVORNBaseEntity* top = nullptr;
  CellArray() {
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
    auto* s = doc_test::Structure(doc, {doc_test::Array(doc, cell, 9, 9, {0, 0, 108, 0, 0, 108}),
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
};

// The document drawn filled, under AND on white or OR on black, with or without instance
// images.
Picture Draw(CellArray& scene, bool images, bool orMode) {
  CVORN2DDrawerParams p;
  p.target = VORN_TARGET_PICTURE;
  p.displayMode = 2;
  p.rasterOperation = orMode ? VORN_OR : VORN_AND;
  p.neutralColour = orMode ? SVORNColour{0, 0, 0, true} : SVORNColour{255, 255, 255, true};
  p.drawerColour = orMode ? SVORNColour{255, 255, 255, true} : SVORNColour{0, 0, 0, true};
  CVORN2DDrawer drawer(p);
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
  const SVORNFitTransform fit{4, 104, -4, 440};
  SVORNBaseEntity* tops[1] = {scene.top};
  EXPECT_TRUE(drawer.Draw(*out.surface, 1, tops, &fit));
  out.images = drawer.GetTraverser().GetInstanceCount();
  return out;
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

}  // namespace
