// The drawing engine headless: a settable host, a recording view, real documents and real
// raster surfaces.

#include "drawing_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "document_fixtures.h"
#include "engine_fakes.h"
#include "polyline.h"
#include "raster_surface.h"
#include "recording_surface.h"

namespace {

using namespace engine_test;
using doc_test::Doc;
using doc_test::E;

// White and black serve both as backgrounds handed to the engine and as the neutral and drawer
// colours expected back from it.
constexpr SVORNColour kWhite{255, 255, 255, true};
constexpr SVORNColour kBlack{0, 0, 0, true};

// A closed rectangle on an application layer index of its own (no document layer).
SVORN2DBasePolygon* Box(Doc& doc, double x0, double y0, double x1, double y1, int32_t index) {
  auto* p = doc_test::Rect(doc, x0, y0, x1, y1);
  // The index is written straight onto the shape, without InsertEntityIntoLayer, so a test can
  // pick a palette colour without giving the document a layer for it.
  p->qlnLayerId = index;
  p->layer = 1;
  return p;
}

// A document of top-level shapes, read as one file; the engine does not own it.
struct Scene {
  Doc doc;
  // The shapes have to be made from this same doc before the call. Their order here is the order
  // of the main list, which the top structure test compares against.
  void Read(std::initializer_list<E*> tops) { doc_test::ReadFile(doc, tops); }
};

// The four numbers are compared in the order scale and offset of x, then scale and offset of y,
// where pixel = scale * model + offset. A negative y scale means that model y grows upwards while
// pixel rows grow downwards.
void ExpectFit(SVORNFitTransform const& f, double sx, double ox, double sy, double oy) {
  EXPECT_NEAR(f.scaleX, sx, 1e-12);
  EXPECT_NEAR(f.offsetX, ox, 1e-12);
  EXPECT_NEAR(f.scaleY, sy, 1e-12);
  EXPECT_NEAR(f.offsetY, oy, 1e-12);
}

TEST(DrawingEngine, ViewTransform) {
  Scene point;
  point.Read({doc_test::Point(point.doc, 30, 20)});
  CVORNDrawingEngine onPoint(&point.doc, nullptr);
  // A lone point has no extent to derive a scale from, so the scale stays at 1 and the point goes
  // to the canvas centre: 1 * 30 + 70 = 100 and -1 * 20 + 70 = 50.
  ExpectFit(onPoint.ComputeViewTransform(200, 100, true), 1, 100 - 30, -1, 50 + 20);

  Scene wide;
  wide.Read({Box(wide.doc, 0, 0, 100, 50, 1)});
  CVORNDrawingEngine engine(&wide.doc, nullptr);
  // The wider side decides the scale for both axes: 100 units at 2 pixels each take 200 of the 210
  // pixels, leaving 5 on either side. In y, 50 units take 100 pixels and are centred, so model 0
  // lies on row 155 and model 50 on row 55.
  ExpectFit(engine.ComputeViewTransform(210, 210, true), 2, 5, -2, 155);
  // A canvas without pixels has nothing to fit into.
  ExpectFit(engine.ComputeViewTransform(0, 210, true), 1, 0, 1, 0);
  ExpectFit(engine.ComputeViewTransform(210, 0, true), 1, 0, 1, 0);
  ExpectFit(engine.ComputeViewTransform(-5, 10, true), 1, 0, 1, 0);
  const SVORNFitTransform inv = engine.ComputeInverseViewTransform(210, 210, true);
  // Solving pixel = 2 * x + 5 for x gives 0.5 * pixel - 2.5, and pixel = -2 * y + 155 gives -0.5 *
  // pixel + 77.5. World per pixel is the size of that same 0.5.
  ExpectFit(inv, 0.5, -2.5, -0.5, 77.5);
  EXPECT_DOUBLE_EQ(engine.GetWorldPerPixel(210, 210, true), 0.5);
  CVORNDrawingEngine empty(nullptr, nullptr);
  // Without a document there is no extent either, and the result is the identity, the same as for
  // a canvas without pixels.
  ExpectFit(empty.ComputeViewTransform(210, 210, true), 1, 0, 1, 0);
}

TEST(DrawingEngine, SetTopStructuresInItsThreeSteps) {
  Scene s;
  E* a = Box(s.doc, 0, 0, 1, 1, 1);
  E* b = Box(s.doc, 2, 2, 3, 3, 1);
  s.Read({a, b});
  CVORNDrawingEngine engine(&s.doc, nullptr);
  // The given list holds just b while the main list is a, b, so count and first element together
  // tell which of the two the engine took.
  SVORNBaseEntity* given[1] = {b};
  SVORNBaseEntity* out[2] = {nullptr, nullptr};
  // Not replacing, with a list given and none held: true, but the given list is not taken.
  EXPECT_TRUE(engine.SetTopStructures(false, 1, given));
  EXPECT_EQ(engine.GetTopStructureCount(), 0);
  // Neither: the document's main list.
  EXPECT_TRUE(engine.SetTopStructures(false, 0, nullptr));
  ASSERT_EQ(engine.GetTopStructureCount(), 2);
  EXPECT_TRUE(engine.GetTopStructures(2, out));
  EXPECT_EQ(out[0], a);
  EXPECT_EQ(out[1], b);
  // Room for one entry while two are held: the call reports failure instead of handing out a
  // shortened list.
  EXPECT_FALSE(engine.GetTopStructures(1, out));
  // Replacing takes a copy of the given list.
  EXPECT_TRUE(engine.SetTopStructures(true, 1, given));
  ASSERT_EQ(engine.GetTopStructureCount(), 1);
  EXPECT_TRUE(engine.GetTopStructures(1, out));
  EXPECT_EQ(out[0], b);
  // Replacing with nothing falls back to the main list.
  EXPECT_TRUE(engine.SetTopStructures(true, 0, nullptr));
  EXPECT_EQ(engine.GetTopStructureCount(), 2);
  Doc emptyDoc;
  CVORNDrawingEngine none(&emptyDoc, nullptr);
  // The fallback to the main list fails when that list is empty, and below also when there is no
  // document to ask.
  EXPECT_FALSE(none.SetTopStructures(false, 0, nullptr));
  CVORNDrawingEngine noDocument(nullptr, nullptr);
  EXPECT_FALSE(noDocument.SetTopStructures(true, 0, nullptr));
}

// The area decides clipping: the whole canvas draws unclipped, a part clips to exactly its
// model rectangle.
TEST(DrawingEngine, ClipRectangleOfTheArea) {
  CSettingsHost host;
  // The scope makes the host the current one for as long as it lives. It is declared after the
  // host so that it is destroyed first and does not outlast the object it points to.
  CHostScope scope(&host);
  Scene s;
  s.Read({Box(s.doc, 0, 0, 100, 50, 1)});
  CVORNDrawingEngine engine(&s.doc, nullptr);
  engine.SetCanvasSize(210, 210);
  engine.SetTarget(VORN_TARGET_PICTURE);
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(210, 210));
  engine.Draw(dc, 0, 0, 210, 210, nullptr, 1);
  EXPECT_FALSE(engine.GetParams().clipToWorldRect);
  // The fit is the one of ViewTransform, scale 2 with offsets 5 and 155. Columns 5 to 105 give x =
  // 0.5 * 5 - 2.5 = 0 to 50. Rows 55 to 155 give y = 77.5 - 27.5 = 50 down to 0, so the lower
  // pixel edge supplies the smaller y and the rectangle has to be put in order, minimum first.
  engine.Draw(dc, 5, 55, 105, 155, nullptr, 1);
  CVORN2DDrawerParams const& p = engine.GetParams();
  EXPECT_TRUE(p.clipToWorldRect);
  EXPECT_NEAR(p.worldRect[0], 0, 1e-12);
  EXPECT_NEAR(p.worldRect[1], 0, 1e-12);
  EXPECT_NEAR(p.worldRect[2], 50, 1e-12);
  EXPECT_NEAR(p.worldRect[3], 50, 1e-12);
}

TEST(DrawingEngine, RasterOperationFromTheBackground) {
  CSettingsHost host;
  CHostScope scope(&host);
  Scene s;
  s.Read({Box(s.doc, 0, 0, 100, 50, 1)});
  // The background's brightness selects the operation, except that the two printing targets are
  // treated as white paper. The mean 127 row is the closest to the limit: 128 + 128 + 127 = 383, a
  // third of which is 127 in whole numbers, and that still counts as dark.
  struct Case {
    char const* id;
    SVORNColour background;
    int32_t target;
    int32_t rop;
  } const cases[] = {
      {"black", kBlack, VORN_TARGET_PICTURE, VORN_OR},
      {"white", kWhite, VORN_TARGET_PICTURE, VORN_AND},
      {"200 grey", {200, 200, 200, true}, VORN_TARGET_PICTURE, VORN_AND},
      {"100 grey", {100, 100, 100, true}, VORN_TARGET_PICTURE, VORN_OR},
      {"mean 127", {128, 128, 127, true}, VORN_TARGET_PICTURE, VORN_OR},
      {"printer page over black", kBlack, VORN_TARGET_DEVICE_CONTEXT, VORN_AND},
      {"print band over black", kBlack, VORN_TARGET_PRINT_BAND, VORN_AND},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    CRecordingView view;
    view.background = c.background;
    CVORNDrawingEngine engine(&s.doc, &view);
    // Engine and view refer to each other. The view goes into the engine's constructor, so the way
    // back can be set once the engine exists, and it must be set before drawing.
    view.engine = &engine;
    engine.SetCanvasSize(100, 100);
    engine.SetTarget(c.target);
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(100, 100));
    engine.Draw(dc, 0, 0, 100, 100, nullptr, 1);
    CVORN2DDrawerParams const& p = engine.GetParams();
    EXPECT_EQ(p.rasterOperation, c.rop);
    const bool orMode = c.rop == VORN_OR;
    // The neutral colour is the one that leaves a pixel unchanged: OR with black sets no bit and
    // AND with white clears none. The drawer colour is its opposite, so that it shows on the
    // background.
    EXPECT_EQ(p.neutralColour, orMode ? kBlack : kWhite);
    EXPECT_EQ(p.drawerColour, orMode ? kWhite : kBlack);
    // For the printing targets the view's black background is replaced by white, and it is that
    // white which leads to AND.
    EXPECT_EQ(p.backgroundColour, c.target == VORN_TARGET_PICTURE ? c.background : kWhite);
    EXPECT_EQ(p.neutralBrush.colour, p.neutralColour);
  }
}

// Everything the parameters take from the host, the document and the view geometry.
TEST(DrawingEngine, ParametersFromTheHost) {
  CSettingsHost host;
  host.settings.entityPixelThreshold = 3;
  host.settings.maxStructureDepth = 4;
  host.settings.closedPolylinesFilled = true;
  host.settings.displayUseTransparency = true;
  host.settings.displayTransparencyValue = 0.25;
  host.settings.hideText = true;
  host.settings.displayIgnoreTextTransformations = true;
  CHostScope scope(&host);
  Scene s;
  s.Read({Box(s.doc, 0, 0, 100, 50, 1)});
  // The two units differ by six orders of magnitude, so a swap of unitStep and unitStepMeters
  // below would show.
  s.doc.SetUnit(VORNUnitUser, 0.001, true);
  s.doc.SetUnit(VORNUnitMetersPerUnit, 1e-9, true);
  CVORNDrawingEngine engine(&s.doc, nullptr);
  engine.SetCanvasSize(100, 100);
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(100, 100));
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    SVORNViewGeometry g;
    g.displayMode = mode;
    // Colour mode 2 is what turns forceDrawerColour on. It comes from the view geometry, not from
    // the host, because this engine is used without a view and Draw is called directly.
    g.colourMode = 2;
    engine.SetViewGeometry(g);
    engine.SetTarget(VORN_TARGET_PICTURE);
    engine.Draw(dc, 0, 0, 100, 100, nullptr, 1);
    CVORN2DDrawerParams const& p = engine.GetParams();
    EXPECT_EQ(p.target, VORN_TARGET_PICTURE);
    EXPECT_EQ(p.displayMode, mode);
    EXPECT_TRUE(p.forceDrawerColour);
    EXPECT_TRUE(p.tinyEntitiesAsDots);
    EXPECT_EQ(p.pixelThreshold, 3);
    EXPECT_EQ(p.maxStructureDepth, 4);
    // Outlined drawing fills no closed polyline, whatever the setting says.
    EXPECT_EQ(p.closedPolylinesFilled, mode != 1);
    EXPECT_TRUE(p.useTransparency);
    EXPECT_EQ(p.transparencyValue, 0.25);
    EXPECT_TRUE(p.hideText);
    EXPECT_TRUE(p.ignoreTextTransformations);
    EXPECT_DOUBLE_EQ(p.unitStep, 0.001);
    EXPECT_DOUBLE_EQ(p.unitStepMeters, 1e-9);
    // A draw scale that is not positive is replaced by 1. The expectation repeats that rule on the
    // document's own value, so it holds whichever case the document is in.
    EXPECT_EQ(p.drawScale, s.doc.GetDrawScale() > 0 ? s.doc.GetDrawScale() : 1.0);
    // No layer of this document has been hidden, so the filter stays off in all three modes.
    EXPECT_FALSE(p.layerFilterEnabled);
  }
}

// A picture export replaces the full canvas size for its drawing only.
TEST(DrawingEngine, FullSizeRestoredAfterAPicture) {
  CSettingsHost host;
  CHostScope scope(&host);
  Scene s;
  s.Read({Box(s.doc, 0, 0, 100, 50, 1)});
  for (bool withView : {true, false}) {
    SCOPED_TRACE(withView);
    CRecordingView view;
    CVORNDrawingEngine engine(&s.doc, withView ? &view : nullptr);
    view.engine = &engine;
    // The canvas is deliberately unlike the 90 by 70 picture, so a picture size left behind in the
    // engine would show in GetCanvasSize.
    engine.SetCanvasSize(640, 480);
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(90, 70));
    EXPECT_TRUE(engine.DrawToPicture(dc, SVORNViewGeometry{}));
    // The drawing itself was fitted into the picture.
    ExpectFit({engine.GetParams().fitScaleX, engine.GetParams().fitOffsetX,
               engine.GetParams().fitScaleY, engine.GetParams().fitOffsetY},
              engine.ComputeViewTransform(90, 70, true).scaleX,
              engine.ComputeViewTransform(90, 70, true).offsetX,
              engine.ComputeViewTransform(90, 70, true).scaleY,
              engine.ComputeViewTransform(90, 70, true).offsetY);
    int32_t w = 0, h = 0;
    engine.GetCanvasSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The target is restored along with the size: a picture export leaves the engine ready to draw
    // the view again.
    EXPECT_EQ(engine.GetTarget(), VORN_TARGET_VIEW);
  }
}

// A bird's-eye request while no bird's-eye window can draw is drawn at once into the surface
// that came with it.
TEST(DrawingEngine, BirdsEyeWithoutAWindowDrawsSynchronously) {
  CSettingsHost host;
  CHostScope scope(&host);
  Scene s;
  s.Read({Box(s.doc, 0, 0, 100, 50, 8)});
  CRecordingView view;
  CVORNDrawingEngine engine(&s.doc, &view);
  view.engine = &engine;
  engine.SetCanvasSize(640, 480);
  // Redraw takes its destination from the target set here. The test puts the view target back
  // itself after the call.
  engine.SetTarget(VORN_TARGET_BIRDS_EYE);
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(60, 40));
  EXPECT_TRUE(engine.Redraw(dc, nullptr, 1));
  engine.SetTarget(VORN_TARGET_VIEW);
  // Red (layer 8, filled) at the centre, white at the margin.
  EXPECT_EQ(dc.Pixel(0, 0), 0xFFFFFFu);
  std::set<uint32_t> colours;
  // The whole 60 by 40 surface is searched for pure red, so the check does not depend on which
  // pixels a fill pattern happens to set.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) colours.insert(dc.Pixel(x, y));
  EXPECT_TRUE(colours.count(0xFF0000u));
  // The bird's-eye picture stays out of the view's buffer, and the 640 pixel canvas width outlasts
  // the drawing into the smaller surface.
  EXPECT_EQ(view.buffer, nullptr);
  int32_t w = 0, h = 0;
  engine.GetCanvasSize(w, h);
  EXPECT_EQ(w, 640);
}

// After a view rendering: overlay, markup, state, redraw request, history seed (first time
// only), bird's-eye; around the drawing the busy cursor, and the layer entries filled.
TEST(DrawingEngine, ViewPipelineOrder) {
  CSettingsHost host;
  CHostScope scope(&host);
  Scene s;
  auto* blue = Box(s.doc, 0, 0, 100, 50, 0);
  auto* red = Box(s.doc, 20, 10, 40, 30, 0);
  // The boxes start with index 0 and are put on real layers here, before the file is read, because
  // this test checks the entries made for the document's layers.
  ASSERT_TRUE(s.doc.InsertEntityIntoLayer(1, blue, 0, 0));
  ASSERT_TRUE(s.doc.InsertEntityIntoLayer(8, red, 0, 0));
  s.Read({blue, red});
  CRecordingView view;
  CVORNDrawingEngine engine(&s.doc, &view);
  view.engine = &engine;
  engine.SetCanvasSize(200, 160);
  // The window shows 100 by 80 pixels of the 200 by 160 canvas, scrolled by 10 and 20. The
  // surface's origin is moved by the negated scroll position, so canvas pixel (10, 20) falls on
  // its first pixel.
  view.clientWidth = 100;
  view.clientHeight = 80;
  view.scrollX = 10;
  view.scrollY = 20;
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(100, 80));
  dc.SetDeviceOrigin(-10, -20);
  EXPECT_TRUE(engine.Redraw(dc, nullptr, 1));
  const std::vector<std::string> expected = {
      "SetBackgroundColour", "BeginBusy",       "ReplaceBuffer",
      "EndBusy",             "UpdateOverlay(1)", "DrawMarkup(1)",       "SaveViewState",
      "SetRedrawRequest(0)", "SeedSavedViews",  "NotifyBirdsEyeMoved"};
  // The whole list is compared, so an added, missing or moved call fails here. The 1 in the
  // overlay and markup calls marks a real rendering; the repaint at the end of the test passes 0.
  EXPECT_EQ(view.calls, expected);
  ASSERT_EQ(view.savedViews.size(), 1u);
  // The seeded entry carries the full canvas size, not the window size, together with the scroll
  // position and both top structures.
  EXPECT_EQ(view.savedViews[0].canvasWidth, 200);
  EXPECT_EQ(view.savedViews[0].scrollX, 10);
  EXPECT_EQ(view.savedViews[0].scrollY, 20);
  EXPECT_EQ(view.savedViews[0].topStructures.size(), 2u);
  // Every layer got its entries, in ascending order.
  const std::map<int32_t, SVORNColour> colours = engine.GetLayerColours();
  const std::map<int32_t, SVORNBrush> brushes = engine.GetLayerBrushes();
  std::vector<int32_t> indices;
  // A std::map is walked in ascending key order, so equality with colourAsked and brushAsked
  // proves both the order of the view's calls and that each layer was asked for once.
  for (auto const& c : colours) indices.push_back(c.first);
  EXPECT_EQ(view.colourAsked, indices);
  EXPECT_EQ(view.brushAsked, indices);
  // Both layers and the file's own layer.
  EXPECT_EQ(indices.size(), size_t(s.doc.GetNumLayers(0)));
  EXPECT_EQ(brushes.size(), indices.size());
  // The second rendering does not seed the history again.
  view.calls.clear();
  EXPECT_TRUE(engine.Redraw(dc, nullptr, 1));
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "SeedSavedViews"), 0);
  EXPECT_EQ(view.savedViews.size(), 1u);
  // Nothing changed: only the buffer is repainted.
  view.redrawNeeded = false;
  view.calls.clear();
  // The return value tells whether something was rendered, not whether the surface was painted: it
  // is false although the buffer was copied and the overlay and markup were drawn.
  EXPECT_FALSE(engine.Redraw(dc, nullptr, 1));
  EXPECT_EQ(view.calls, (std::vector<std::string>{"RepaintBuffer", "UpdateOverlay(0)",
                                                  "DrawMarkup(0)"}));
}

TEST(DrawingEngine, RedrawNeedsADocumentAHostAndACanvas) {
  Scene s;
  s.Read({Box(s.doc, 0, 0, 100, 50, 1)});
  CRecordingView view;
  CVORNDrawingEngine engine(&s.doc, &view);
  view.engine = &engine;
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(10, 10));
  engine.SetCanvasSize(10, 10);
  // The host is created further down on purpose, so that document, view and canvas are all in
  // place here and the missing host is the sole reason for the refusal.
  EXPECT_FALSE(engine.Redraw(dc, nullptr, 1));  // no host
  CSettingsHost host;
  CHostScope scope(&host);
  engine.SetCanvasSize(0, 10);
  EXPECT_FALSE(engine.Redraw(dc, nullptr, 1));
  // Both refusals happen before the view is touched: not even the background or the busy cursor
  // has been set.
  EXPECT_TRUE(view.calls.empty());
  // The host's settings reach the view at a rendering.
  host.settings.backgroundColor = {1, 2, 3, true};
  host.settings.displayMode = 3;
  // Forcing to black arrives in the view geometry as colour mode 2, the value that forces the
  // drawer colour.
  host.settings.displayForceToBlack = true;
  engine.SetCanvasSize(10, 10);
  EXPECT_TRUE(engine.Redraw(dc, nullptr, 1));
  EXPECT_EQ(view.background, (SVORNColour{1, 2, 3, true}));
  EXPECT_EQ(engine.GetViewGeometry().displayMode, 3);
  EXPECT_EQ(engine.GetViewGeometry().colourMode, 2);
  // The background {1, 2, 3} has a mean of 2 and is dark, so the host's colour has passed through
  // the view into the choice of the operation.
  EXPECT_EQ(engine.GetParams().rasterOperation, VORN_OR);
}

// Vertices far outside any canvas and not-a-number ones give a defined picture: every
// conversion to pixels is clamped (checked under UBSan's float-cast-overflow).
TEST(DrawingEngine, AbsurdCoordinatesDrawCleanly) {
  CSettingsHost host;
  CHostScope scope(&host);
  // Each list holds x and y in turn. In the last row 1e300 + 1 equals 1e300 in double precision,
  // so its triangle collapses into a single point far from the unit square.
  struct Case {
    char const* id;
    std::vector<double> far;
  } const cases[] = {
      {"+-1e300", {-1e300, -1e300, 1e300, -1e300, 1e300, 1e300, -1e300, 1e300, -1e300, -1e300}},
      {"NaN", {0, 0, NAN, 0, 10, NAN, 0, 10, 0, 0}},
      {"1e300 beside a unit square", {1e300, 1e300, 1e300 + 1, 1e300, 1e300, 1e300 + 1}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    auto* p = doc_test::Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
    std::vector<double> xy = c.far;
    // The count is that of the numbers, not of the points: 10 for the five corners of the first
    // row.
    p->SetXYCoords(int(xy.size()), xy.data());
    doc_test::ReadFile(doc, {p, Box(doc, 0, 0, 1, 1, 2)});
    CVORNDrawingEngine engine(&doc, nullptr);
    engine.SetCanvasSize(64, 48);
    for (int mode : {1, 2, 3}) {
      CVORNRasterSurface dc;
      ASSERT_TRUE(dc.Create(64, 48));
      SVORNViewGeometry g;
      g.displayMode = mode;
      EXPECT_TRUE(engine.DrawToPicture(dc, g));
      // The second drawing replaces the automatic range by a box whose maxima are 1e300 and
      // 1e-300, which pushes the two scales to opposite extremes. The results are judged by the
      // return value alone, as no particular pixels are promised.
      g.rangeMode = 3;
      g.boxMaxX = 1e300;
      g.boxMaxY = 1e-300;
      EXPECT_TRUE(engine.DrawToPicture(dc, g));
    }
  }
}

// ---- pixels

struct PixelScene {
  Scene s;
  PixelScene() {
    // The boxes share the square from 40 to 60, so (50, 50) lies in both, (20, 20) only in the
    // first, (80, 80) only in the second and (90, 10) in neither. The pixel tests sample these
    // four points.
    s.Read({Box(s.doc, 0, 0, 60, 60, 1), Box(s.doc, 40, 40, 100, 100, 8)});
  }
};

// Reads the pixel that shows the model point (x, y). The fit is computed from the surface's own
// size, so it matches a drawing that fitted the whole document into that surface; the point must
// lie inside the picture. The conversion to int cuts off the fraction, giving the pixel that
// contains the point.
uint32_t CentrePixel(CVORNRasterSurface const& dc, CVORNDrawingEngine& engine, double x, double y) {
  const SVORNFitTransform f = engine.ComputeViewTransform(dc.Width(), dc.Height(), true);
  return dc.Pixel(int(f.scaleX * x + f.offsetX), int(f.scaleY * y + f.offsetY));
}

TEST(DrawingEnginePixels, OverlapUnderAndAndOr) {
  PixelScene scene;
  CSettingsHost host;
  CHostScope scope(&host);
  CVORNDrawingEngine engine(&scene.s.doc, nullptr);
  engine.SetCanvasSize(100, 100);
  SVORNViewGeometry solid;
  // Mode 3 fills without gaps, which matters because single pixels are read: a stipple could leave
  // the background showing at the sampled point.
  solid.displayMode = 3;
  struct Case {
    char const* id;
    SVORNColour background;
    // The overlap is the two colours combined bit by bit: 0x0000FF & 0xFF0000 is 0, and 0x0000FF |
    // 0xFF0000 is 0xFF00FF.
    uint32_t blue, red, overlap, outside;
  } const cases[] = {
      {"AND on white", kWhite, 0x0000FF, 0xFF0000, 0x000000, 0xFFFFFF},
      {"OR on black", kBlack, 0x0000FF, 0xFF0000, 0xFF00FF, 0x000000},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    // This engine has no view to ask for a background, so the host's setting decides it, and it is
    // read anew for each picture.
    host.settings.backgroundColor = c.background;
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(100, 100));
    ASSERT_TRUE(engine.DrawToPicture(dc, solid));
    EXPECT_EQ(CentrePixel(dc, engine, 20, 20), c.blue);
    EXPECT_EQ(CentrePixel(dc, engine, 80, 80), c.red);
    EXPECT_EQ(CentrePixel(dc, engine, 50, 50), c.overlap);
    EXPECT_EQ(CentrePixel(dc, engine, 90, 10), c.outside);
  }
}

// On a grey background the direct path ANDs onto the grey; the composited path of a view
// without a drawer thread shows the layer colours over it, and its image becomes the buffer.
TEST(DrawingEnginePixels, DirectAndCompositedOnGrey) {
  PixelScene scene;
  CSettingsHost host;
  host.settings.backgroundColor = {200, 200, 200, true};
  // The mode is needed here as well as in the geometry below: Redraw takes it from the host's
  // settings, while DrawToPicture is given its geometry by the caller.
  host.settings.displayMode = 3;
  CHostScope scope(&host);
  CVORNRasterSurface picture;
  ASSERT_TRUE(picture.Create(100, 100));
  {
    CVORNDrawingEngine engine(&scene.s.doc, nullptr);
    engine.SetCanvasSize(100, 100);
    SVORNViewGeometry solid;
    solid.displayMode = 3;
    ASSERT_TRUE(engine.DrawToPicture(picture, solid));
    // 200 is 0xC8, and 0x0000FF & 0xC8C8C8 leaves 0x0000C8: the grey darkens the layer colour.
    EXPECT_EQ(CentrePixel(picture, engine, 20, 20), 0x0000C8u);
    EXPECT_EQ(CentrePixel(picture, engine, 80, 80), 0xC80000u);
    EXPECT_EQ(CentrePixel(picture, engine, 90, 10), 0xC8C8C8u);
  }
  CRecordingView view;
  view.clientWidth = 100;
  view.clientHeight = 100;
  CVORNDrawingEngine engine(&scene.s.doc, &view);
  view.engine = &engine;
  engine.SetCanvasSize(100, 100);
  CVORNRasterSurface window;
  ASSERT_TRUE(window.Create(100, 100));
  ASSERT_TRUE(engine.Redraw(window, nullptr, 1));
  // Here the grey takes no part in combining the layers, so blue and red keep their full 255. They
  // still combine with each other by AND, which makes the overlap black, and the grey appears
  // where nothing was drawn.
  EXPECT_EQ(CentrePixel(window, engine, 20, 20), 0x0000FFu);
  EXPECT_EQ(CentrePixel(window, engine, 80, 80), 0xFF0000u);
  EXPECT_EQ(CentrePixel(window, engine, 50, 50), 0x000000u);
  EXPECT_EQ(CentrePixel(window, engine, 90, 10), 0xC8C8C8u);
  ASSERT_NE(view.buffer, nullptr);
  // All 10000 pixels must agree, so the buffer can repaint the window later without another
  // rendering.
  EXPECT_TRUE(std::equal(window.Pixels(), window.Pixels() + 100 * 100, view.buffer->Pixels()));
}

// The polar drawing maps (x, y) to (angle, radius): a circle about the centre is one pixel row,
// a radial segment one pixel column.
TEST(DrawingEnginePixels, PolarCircleAndRadius) {
  CSettingsHost host;
  CHostScope scope(&host);
  std::vector<double> circle;
  for (int i = 0; i <= 60; ++i) {
    // The 61 points run from -3 to 3 radians in steps of 0.1. Staying inside -pi to pi keeps the
    // line from crossing the seam where the angle jumps from one edge of the picture to the other.
    const double a = -3.0 + 6.0 * i / 60;
    circle.push_back(10 + 40 * std::cos(a));
    circle.push_back(5 + 40 * std::sin(a));
  }
  // Both ends lie at angle 1 from the centre (10, 5), at radius 5 and 45, so the angle is constant
  // along the segment.
  std::vector<double> spoke = {10 + 5 * std::cos(1.0), 5 + 5 * std::sin(1.0),
                                     10 + 45 * std::cos(1.0), 5 + 45 * std::sin(1.0)};
  for (bool isCircle : {true, false}) {
    SCOPED_TRACE(isCircle ? "circle" : "radius");
    Doc doc;
    auto* line = doc_test::Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
    std::vector<double>& xy = isCircle ? circle : spoke;
    line->SetXYCoords(int(xy.size()), xy.data());
    line->qlnLayerId = 1;
    doc_test::ReadFile(doc, {line});
    CVORNDrawingEngine engine(&doc, nullptr);
    engine.SetCanvasSize(120, 120);
    SVORNPolarViewGeometry request;
    request.transformation.centerX = 10;
    request.transformation.centerY = 5;
    request.view.boxMinX = -100;
    request.view.boxMinY = -100;
    request.view.boxMaxX = 100;
    request.view.boxMaxY = 100;
    request.polarFitScaleX = 15;  // angle -pi..pi over 94 columns
    // The half pixels in both offsets put the expected lines in the middle of a pixel, so small
    // errors do not move them into the next one.
    request.polarFitOffsetX = 60.5;
    request.polarFitScaleY = 2;  // radius 0..50 over 100 rows
    request.polarFitOffsetY = 5.5;
    request.polarTolerance = 0.01;
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(120, 120));
    ASSERT_TRUE(engine.DrawWithPolarTransformation(dc, request));
    EXPECT_EQ(engine.GetParams().target, VORN_TARGET_POLAR);
    EXPECT_TRUE(engine.GetParams().polarView);
    std::set<int> rows, columns;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x)
        if (dc.Pixel(x, y) != 0xFFFFFFu) {
          rows.insert(y);
          columns.insert(x);
        }
    ASSERT_FALSE(rows.empty());
    if (isCircle) {
      // Radius 40 gives 2 * 40 + 5.5 = 85.5, row 85. The chords between the points dip inwards by
      // about 0.05, a tenth of a pixel, and stay in that row. The columns run from 15.5 to 105.5,
      // about 91 of them, so 80 leaves some slack.
      EXPECT_EQ(rows, std::set<int>{85});
      EXPECT_GT(columns.size(), 80u);
    } else {
      // Angle 1 gives 15 * 1 + 60.5 = 75.5, column 75. Radius 5 to 45 spans rows 15 to 95, about
      // 81 of them.
      EXPECT_EQ(columns, std::set<int>{75});
      EXPECT_GT(rows.size(), 70u);
    }
  }
}

}  // namespace
