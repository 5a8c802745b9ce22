// Small documents drawn whole by the engine into about 96 x 72 pixels and compared exactly with
// their golden pictures.

#include <gtest/gtest.h>

#include <memory>

#include "document_fixtures.h"
#include "drawing_engine.h"
#include "engine_fakes.h"
#include "golden_support.h"
#include "polyline.h"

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

// Draws the document whole with the given display mode on white.
std::unique_ptr<CVORNRasterSurface> Draw(Doc& doc, int32_t displayMode) {
  CSettingsHost host;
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

}  // namespace
