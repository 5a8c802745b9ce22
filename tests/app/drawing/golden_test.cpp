// Small documents drawn whole by the engine into about 96 x 72 pixels and compared exactly with
// their golden pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document_fixtures.h"
#include "drawing_engine.h"
#include "engine_fakes.h"
#include "golden_support.h"
#include "polyline.h"
#include "reference.h"

namespace {

using namespace engine_test;
using doc_test::Doc;
using doc_test::E;

constexpr int kWidth = 96;
constexpr int kHeight = 72;

SVORN2DBasePolygon* OnIndex(SVORN2DBasePolygon* p, int32_t index) {
  p->qlnLayerId = index;
  p->layer = 1;
  return p;
}

// Draws the document whole with the given display mode (and structure depth limit) on white.
std::unique_ptr<CVORNRasterSurface> Draw(Doc& doc, int32_t displayMode, int32_t depth = 0) {
  CSettingsHost host;
  host.settings.maxStructureDepth = depth;
  CHostScope scope(&host);
  CVORNDrawingEngine engine(&doc, nullptr);
  engine.SetCanvasSize(kWidth, kHeight);
  auto picture = std::make_unique<CVORNRasterSurface>();
  EXPECT_TRUE(picture->Create(kWidth, kHeight));
  SVORNViewGeometry g;
  g.displayMode = displayMode;
  EXPECT_TRUE(engine.DrawToPicture(*picture, g));
  return picture;
}

// Blue (layer 1, stipple 1) and red (layer 8, stipple 8) rectangles overlapping.
TEST(Golden, TwoRectangles) {
  Doc doc;
  doc_test::ReadFile(doc, {OnIndex(doc_test::Rect(doc, 0, 0, 60, 40), 1),
                           OnIndex(doc_test::Rect(doc, 30, 20, 100, 70), 8)});
  golden_test::ExpectGolden(*Draw(doc, 1), "rectangles_outlined");
  golden_test::ExpectGolden(*Draw(doc, 2), "rectangles_filled");
  golden_test::ExpectGolden(*Draw(doc, 3), "rectangles_solid");
}

// A clear polygon over a dark one: a neutral hole edged in its layer colour.
TEST(Golden, ClearOverDark) {
  Doc doc;
  auto* clear = OnIndex(doc_test::Rect(doc, 25, 20, 75, 50), 5);
  clear->SetPolarity(false);
  doc_test::ReadFile(doc, {OnIndex(doc_test::Rect(doc, 0, 0, 100, 70), 3), clear});
  golden_test::ExpectGolden(*Draw(doc, 2), "clear_over_dark");
}

// Wide polylines with flush, round and extended ends.
TEST(Golden, WidePolylineEnds) {
  Doc doc;
  std::vector<E*> lines;
  const unsigned short ends[] = {0x1, 0x2, 0x4};
  for (int i = 0; i < 3; ++i) {
    auto* p = doc_test::Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
    const double y = 10 + 25 * i;
    double xy[] = {15, y, 55, y, 85, y + 12};
    p->SetXYCoords(6, xy);
    p->width = 8;
    p->attribute = ends[i];
    p->qlnLayerId = 1 + i;
    p->layer = 1;
    lines.push_back(p);
  }
  doc_test::ReadFile(doc, {lines[0], lines[1], lines[2]});
  golden_test::ExpectGolden(*Draw(doc, 2), "polyline_ends");
}

// A 3 x 2 array of an L-shaped cell, the cell rotated by 90 degrees and the cell mirrored, all
// in one top structure; at depth limit 1 only the top structure itself may be drawn.
TEST(Golden, ArrayAndPlacedReferences) {
  Doc doc;
  auto* ell = doc_test::Polygon(doc, {0, 0, 10, 0, 10, 3, 3, 3, 3, 8, 0, 8, 0, 0});
  auto* dot = doc_test::Rect(doc, 6, 5, 9, 8);
  // Layers 1 and 8 of the file: the document's layer indices 0 and 1, green and blue.
  ASSERT_TRUE(doc.InsertEntityIntoLayer(1, ell, 0, 0));
  ASSERT_TRUE(doc.InsertEntityIntoLayer(8, dot, 0, 0));
  auto* cell = doc_test::Structure(doc, {ell, dot}, "CELL");
  auto* rotated = doc_test::Ref(doc, cell, 72, 2);
  rotated->angle = M_PI / 2;
  auto* mirrored = doc_test::Ref(doc, cell, 80, 24);
  mirrored->reflectionFlags = 0x1;
  auto* top = doc_test::Structure(
      doc, {doc_test::Array(doc, cell, 3, 2, {0, 0, 45, 0, 0, 26}), rotated, mirrored}, "TOP");
  // The library owns the structures and draws the one no other places.
  doc_test::ReadFile(doc, {doc_test::Library(doc, {top, cell})});
  golden_test::ExpectGolden(*Draw(doc, 2, 0), "array_references_depth0");
  golden_test::ExpectGolden(*Draw(doc, 2, 1), "array_references_depth1");
}

// A chain of 2000 structures, each holding a square and a placement of the next: drawn as deep
// as structures may nest, and no deeper.
TEST(Golden, ChainOf2000Structures) {
  Doc doc;
  SVORN2DBaseStructure* next = nullptr;
  std::vector<SVORN2DBaseStructure*> chain;
  for (int i = 1999; i >= 0; --i) {
    auto* square = OnIndex(doc_test::Rect(doc, i, 0, i + 0.5, 1), 1);
    next = next ? doc_test::Structure(doc, {square, doc_test::Ref(doc, next, 0, 0)})
                : doc_test::Structure(doc, {square});
    chain.push_back(next);
  }
  // The library owns the structures and draws the first.
  auto* library = doc_test::Library(doc, {});
  library->children = doc.CreateArrayOf2DEntityPointers(int(chain.size()), BaseEntityNone);
  library->numChildren = int(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) library->children[i] = chain[i];
  doc_test::ReadFile(doc, {library});
  auto picture = Draw(doc, 3);
  // Blue from the left edge; the squares beyond the nesting cap stay white.
  EXPECT_EQ(picture->Pixel(3, kHeight / 2), 0x0000FFu);
  EXPECT_EQ(picture->Pixel(kWidth - 4, kHeight / 2), 0xFFFFFFu);
}

}  // namespace
