// The world drawing helpers on screen: the exact pixels each figure changes in the presented
// image, the arc's direction in a view with a document, inverted text, erasing by drawing
// again, figures that draw nothing and coordinates far out of range.

#include <algorithm>
#include <limits>

#include "canvas_fixture.h"
#include "arc.h"
#include "ellipse.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "text.h"
#include "rectangles_document.h"

namespace view_test {
namespace {

constexpr uint32_t kWhitePixel = 0xFFFFFF;

struct SChange {
  size_t count = 0;
  int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive box of the changed pixels
  std::vector<uint32_t> values;               // the distinct new values
};

SChange Compare(std::vector<uint32_t> const& before, CVORNChildCanvas* view) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  SChange c;
  c.x0 = image.Width();
  c.y0 = image.Height();
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint32_t now = image.Pixel(x, y);
      if (now == before[size_t(y) * size_t(image.Width()) + size_t(x)]) continue;
      ++c.count;
      c.x0 = std::min(c.x0, x);
      c.y0 = std::min(c.y0, y);
      c.x1 = std::max(c.x1, x);
      c.y1 = std::max(c.y1, y);
      if (std::find(c.values.begin(), c.values.end(), now) == c.values.end())
        c.values.push_back(now);
    }
  return c;
}

class CWorldHelpersTest : public CCanvasTest {
 protected:
  // The presented image one colour, as if the view showed it.
  void Blank(uint32_t value) {
    int32_t cw = 0, ch = 0;
    canvas->GetClientSize(cw, ch);
    CVORNRasterSurface image;
    image.Create(cw, ch);
    image.Fill(value);
    canvas->PresentImage(&image, 0, 0, VORN_COPY);
  }
  // A document of one square from (-s, -s) to (s, s), shown.
  void ShowSquare(double s) {
    CVORNBaseApplicationInterface* doc = MakeRectangles(host, {{-s, -s, s, s}});
    ASSERT_NE(doc, nullptr);
    Show(canvas, doc);
    ASSERT_TRUE(WaitUntilShown(canvas));
    // The full paint the drawing's end asks for, so that later figures are presented as drawn.
    quillon_test::PumpFor(std::chrono::milliseconds(50));
  }
  void ClientOf(double x, double y, int32_t& X, int32_t& Y) {
    int32_t w = 0, h = 0, ux = 0, uy = 0;
    canvas->GetCanvasSize(w, h);
    const SVORNFitTransform t = canvas->GetDrawingEngine().ComputeViewTransform(w, h, true);
    canvas->CalcUnscrolledPosition(0, 0, ux, uy);
    X = int32_t(t.scaleX * x + t.offsetX) - ux;
    Y = int32_t(t.scaleY * y + t.offsetY) - uy;
  }
};

// Without a document the transform is the identity: world units are full-canvas pixels.
TEST_F(CWorldHelpersTest, MarkersAreSquaresOfSideSizePlusOneAtTheCutPoint) {
  struct SCase {
    double x, y;
    int size;
    size_t count;
    int32_t x0, y0, x1, y1;
  };
  const std::vector<SCase> cases = {
      {100, 50, 5, 20, 98, 48, 103, 53},   // a 6 x 6 ring
      {100, 50, 0, 1, 100, 50, 100, 50},   // one pixel
      {100, 50, 4, 16, 98, 48, 102, 52},   // a 5 x 5 ring
      {10.9, 20.9, 0, 1, 10, 20, 10, 20},  // cut, not rounded
      {-0.5, -0.5, 0, 1, 0, 0, 0, 0},      // cut toward zero
  };
  for (SCase const& c : cases) {
    Blank(kWhitePixel);
    const std::vector<uint32_t> before = Presented(canvas);
    canvas->DrawWorldMarker(c.x, c.y, c.size, *wxBLUE, wxCOPY);
    const SChange d = Compare(before, canvas);
    EXPECT_EQ(d.count, c.count) << c.x << " size " << c.size;
    EXPECT_EQ(d.x0, c.x0) << c.x << " size " << c.size;
    EXPECT_EQ(d.y0, c.y0) << c.x << " size " << c.size;
    EXPECT_EQ(d.x1, c.x1) << c.x << " size " << c.size;
    EXPECT_EQ(d.y1, c.y1) << c.x << " size " << c.size;
    EXPECT_EQ(d.values, std::vector<uint32_t>({0x0000FF}));
  }
}

TEST_F(CWorldHelpersTest, AFigureIsPresentedAsDrawnAndGoneAfterTheViewRepaints) {
  ShowSquare(10);
  const std::vector<uint32_t> picture = Presented(canvas);
  canvas->DrawWorldLine(-10, 0, 10, 0, *wxRED_PEN, wxCOPY);
  EXPECT_TRUE(canvas->IsPresentOnlyPending());
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_GT(Compare(picture, canvas).count, 0u);
  canvas->Redraw(false);
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_EQ(Compare(picture, canvas).count, 0u);
}

TEST_F(CWorldHelpersTest, CirclesTakeTheRadiusPlusOnePixel) {
  Blank(kWhitePixel);
  std::vector<uint32_t> before = Presented(canvas);
  canvas->DrawWorldCircle(50, 50, 0, *wxBLACK_PEN, wxCOPY);
  SChange d = Compare(before, canvas);
  // A 2 x 2 ellipse at C - (1, 1).
  EXPECT_GT(d.count, 0u);
  EXPECT_GE(d.x0, 49);
  EXPECT_GE(d.y0, 49);
  EXPECT_LE(d.x1, 50);
  EXPECT_LE(d.y1, 50);

  // In a view of 20 units the scale is known; r = trunc(radius sx + 1).
  ShowSquare(10);
  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  const double sx = canvas->GetDrawingEngine().ComputeViewTransform(w, h, true).scaleX;
  int32_t cx = 0, cy = 0;
  ClientOf(0, 0, cx, cy);
  Blank(kWhitePixel);
  before = Presented(canvas);
  canvas->DrawWorldCircle(0, 0, 2.5, *wxBLACK_PEN, wxCOPY);
  d = Compare(before, canvas);
  const int32_t r = int32_t(2.5 * sx + 1.0);
  EXPECT_EQ(d.x0, cx - r);
  EXPECT_EQ(d.y0, cy - r);
  EXPECT_LE(d.x1, cx + r);
  EXPECT_GE(d.x1, cx + r - 1);
}

TEST_F(CWorldHelpersTest, TheArcRunsCounterClockwiseOnTheScreenFromTheFirstPoint) {
  ShowSquare(20);
  int32_t cx = 0, cy = 0;
  // The centre lands one pixel further, before the cut.
  {
    int32_t w = 0, h = 0;
    canvas->GetCanvasSize(w, h);
    const SVORNFitTransform t = canvas->GetDrawingEngine().ComputeViewTransform(w, h, true);
    cx = int32_t(t.offsetX + 1);
    cy = int32_t(t.offsetY + 1);
  }
  Blank(kWhitePixel);
  const std::vector<uint32_t> before = Presented(canvas);
  // From the point to the right of the centre to the point above it: the upper right quarter.
  canvas->DrawWorldArc(0, 0, 10, 0, 0, 10, *wxBLACK_PEN, wxCOPY);
  const SChange d = Compare(before, canvas);
  ASSERT_GT(d.count, 0u);
  EXPECT_GE(d.x0, cx - 1);
  EXPECT_LE(d.y1, cy + 1);
  int32_t px = 0, py = 0;
  ClientOf(10, 0, px, py);
  EXPECT_GE(d.x1, px - 1);
  // The arc's radius is the centre's distance to the first point: the centre's extra pixel
  // makes it up to two pixels shorter.
  ClientOf(0, 10, px, py);
  EXPECT_LE(d.y0, py + 3);
}

TEST_F(CWorldHelpersTest, InvertedTextIsTheInverseOfTheBackgroundWhateverTheColour) {
  for (wxColour const& background : {*wxWHITE, *wxBLACK}) {
    canvas->SetBackgroundColour(background);
    Blank(background.GetRGB() == 0 ? 0 : 0xFFFFFF);
    const std::vector<uint32_t> before = Presented(canvas);
    canvas->DrawWorldText(20, 20, "Pt1 Distance", *wxRED, wxINVERT);
    const SChange d = Compare(before, canvas);
    EXPECT_GT(d.count, 20u);
    EXPECT_GE(d.x0, 20);
    EXPECT_GE(d.y0, 20);
    const uint32_t expected = background == *wxWHITE ? 0x000000 : 0xFFFFFF;
    EXPECT_EQ(d.values, std::vector<uint32_t>({expected}));
  }
}

TEST_F(CWorldHelpersTest, EveryHelperDrawnTwiceWithInvertRestoresTheImage) {
  ShowSquare(10);
  const std::vector<uint32_t> picture = Presented(canvas);
  const std::vector<std::pair<char const*, std::function<void()>>> helpers = {
      {"line", [&] { canvas->DrawWorldLine(-8, -8, 9, 3, *wxRED_PEN, wxINVERT); }},
      {"marker", [&] { canvas->DrawWorldMarker(2, 2, 5, *wxGREEN, wxINVERT); }},
      {"circle", [&] { canvas->DrawWorldCircle(0, 0, 6, *wxBLUE_PEN, wxINVERT); }},
      {"arc", [&] { canvas->DrawWorldArc(0, 0, 5, 0, -3, 4, *wxBLACK_PEN, wxINVERT); }},
      {"ellipse", [&] { canvas->DrawWorldEllipse(1, 1, 7, 4, 0.5, *wxCYAN, wxINVERT); }},
      {"text", [&] { canvas->DrawWorldText(-9, 9, "Pt2", *wxRED, wxINVERT); }},
  };
  for (auto const& [name, draw] : helpers) {
    draw();
    EXPECT_GT(Compare(picture, canvas).count, 0u) << name;
    draw();
    EXPECT_EQ(Compare(picture, canvas).count, 0u) << name;
  }
}

// The helpers keep the view's fit between calls; it follows a zoom (a new full canvas size), a
// document joining rectangles, and another document: each marker lands where the engine's fit
// of that moment puts the point.
TEST_F(CWorldHelpersTest, TheKeptFitFollowsAZoomAndTheDocument) {
  ShowSquare(10);
  auto fitNow = [&] {
    int32_t w = 0, h = 0;
    canvas->GetCanvasSize(w, h);
    return canvas->GetDrawingEngine().ComputeViewTransform(w, h, true);
  };
  auto expectMarkerAt = [&](double x, double y, std::string const& when) {
    Blank(kWhitePixel);
    const std::vector<uint32_t> before = Presented(canvas);
    canvas->DrawWorldMarker(x, y, 0, *wxBLUE, wxCOPY);
    int32_t X = 0, Y = 0;
    ClientOf(x, y, X, Y);
    const SChange d = Compare(before, canvas);
    EXPECT_EQ(d.count, 1u) << when;
    EXPECT_EQ(d.x0, X) << when;
    EXPECT_EQ(d.y0, Y) << when;
    int32_t w = 0, h = 0;
    canvas->GetCanvasSize(w, h);
    const SVORNFitTransform kept = canvas->KeptViewFit(w, h);
    EXPECT_EQ(kept.scaleX, fitNow().scaleX) << when;
    EXPECT_EQ(kept.offsetX, fitNow().offsetX) << when;
    EXPECT_EQ(kept.offsetY, fitNow().offsetY) << when;
  };
  expectMarkerAt(3, 2, "shown");
  expectMarkerAt(-4, 1, "shown, kept");
  const SVORNFitTransform shown = fitNow();

  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  ASSERT_TRUE(canvas->ApplyZoom(w / 4, h / 4, 3 * w / 4, 3 * h / 4, true, false));
  EXPECT_NE(fitNow().scaleX, shown.scaleX);
  expectMarkerAt(3, 2, "zoomed");

  // Rectangles joining the document (and its top list) widen the box.
  CVORNBaseApplicationInterface* doc = canvas->GetApplicationInterface();
  SVORN2DBaseEntity* far = doc->Create2DEntity(BaseEntityPolygon);
  ASSERT_NE(far, nullptr);
  double xy[10] = {20, 20, 30, 20, 30, 30, 20, 30, 20, 20};
  far->SetXYCoords(10, xy);
  doc->InsertEntityIntoLayer(1, far, 0, 0);
  doc->AddEntity(far, VORNEntityCategoryMain);
  SVORNBaseEntity* top[1] = {far};
  const SVORNFitTransform zoomed = fitNow();
  canvas->GetDrawingEngine().SetTopStructures(true, 1, top);
  EXPECT_NE(fitNow().offsetX, zoomed.offsetX);
  expectMarkerAt(25, 25, "one top structure");

  ShowSquare(40);
  expectMarkerAt(3, 2, "another document");
}

// The batch form draws what the entities drawn one by one draw, each in its colour: for every
// kind of markup, thin and thick, filled and not, in each display mode.
TEST_F(CWorldHelpersTest, ABatchDrawsWhatItsEntitiesDrawnAloneDraw) {
  ShowSquare(50);
  CVORNBaseApplicationInterface* doc = canvas->GetApplicationInterface();
  std::vector<std::pair<SVORNBaseEntity*, SVORNColour>> items;
  auto add = [&](SVORN2DBaseEntity* e, std::vector<double> xy, SVORNColour c) {
    ASSERT_NE(e, nullptr);
    e->SetXYCoords(int(xy.size()), xy.data());
    e->SetRGBColor(c.r, c.g, c.b);
    items.push_back({e, c});
  };
  for (int i = 0; i < 3; ++i) {
    // Lines of pixel pens 1, 5 and 9 and one of 2 world units.
    for (double width : {1.0, 5.0, 9.0}) {
      auto* line = dynamic_cast<SVORN2DBasePolyline*>(doc->Create2DEntity(BaseEntityPolyline));
      add(line, {-40.0 + 10 * i, -40.0 + width, 30.0, -20.0 + 3 * width + i},
          {uint8_t(200 + i), 0, 0, true});
      line->SetWidth(width);
      line->SetAttribute(0x200);
      line->SetSubType(static_cast<enum2DBasePolylineType>(6 + i));
    }
    auto* wide = dynamic_cast<SVORN2DBasePolyline*>(doc->Create2DEntity(BaseEntityPolyline));
    add(wide, {-45.0, 40.0 - 5 * i, -10.0, 30.0 - 5 * i, 0.0, 44.0}, {0, uint8_t(90 + i), 0, true});
    wide->SetWidth(2);
    wide->SetSubType(static_cast<enum2DBasePolylineType>(7));
    auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(doc->Create2DEntity(BaseEntityPolygon));
    add(polygon, {10.0 + 5 * i, 10.0, 30.0, 12.0 + i, 20.0, 30.0, 10.0 + 5 * i, 10.0},
        {0, 0, uint8_t(150 + 30 * i), true});
    polygon->SetAttribute(0x200);
    polygon->SetSubType(static_cast<enum2DBasePolygonType>(5 + (i & 1)));
    auto* dot = dynamic_cast<SVORN2DBasePoint*>(doc->Create2DEntity(BaseEntityPoint));
    add(dot, {-20.0 + 4 * i, 20.0}, {uint8_t(40 * i), 200, 200, true});
    dot->SetWidth(3 + 2 * i);
    dot->SetAttribute(0x200);
    auto* circle = dynamic_cast<SVORN2DBaseCircle*>(doc->Create2DEntity(BaseEntityCircle));
    add(circle, {-25.0 + 8 * i, -5.0}, {200, uint8_t(60 * i), 200, true});
    circle->SetRadius(6 + i);
    circle->SetPenWidth(i);
    circle->SetFilled(i == 0);
    circle->SetAttribute(0x200);
    auto* arc = dynamic_cast<SVORN2DBaseArc*>(doc->Create2DEntity(BaseEntityArc));
    add(arc, {0.0, -30.0, 8.0 + i, -30.0, 0.0, -22.0 - i}, {uint8_t(100 + i), 100, 0, true});
    arc->SetPenWidth(1 + 2 * i);
    arc->SetAttribute(0x201);
    auto* ellipse = dynamic_cast<SVORN2DBaseEllipse*>(doc->Create2DEntity(BaseEntityEllipse));
    add(ellipse, {25.0, -20.0 + 9 * i, 33.0, -17.0 + 9 * i}, {0, uint8_t(120 + i), 120, true});
    ellipse->SetHalfMajorAxis(9);
    ellipse->SetHalfMinorAxis(3 + i);
    auto* text = dynamic_cast<SVORN2DBaseText*>(doc->Create2DEntity(BaseEntityText));
    add(text, {-45.0, -10.0 - 12 * i}, {uint8_t(30 + i), 30, 30, true});
    text->CopyString(text->text, i == 1 ? "two\nlines" : "text");
    text->size = 10 + 2 * i;
    text->attribute = 0x200;
    text->SetSubType(static_cast<enum2DBaseTextType>(1));
  }
  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  SVORN2DBaseTransformation identity;
  identity.widthScale = canvas->GetWorldPerPixel(w, h, true);
  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    host.settings.displayMode = mode;
    ASSERT_TRUE(RenderAgain(canvas));
    Blank(kWhitePixel);
    canvas->DrawWorldEntities(items, &identity, VORN_COPY, false);
    const std::vector<uint32_t> batch = Presented(canvas);
    Blank(kWhitePixel);
    const std::vector<uint32_t> blank = Presented(canvas);
    for (auto const& [entity, colour] : items)
      canvas->DrawWorldEntity(entity, &identity, colour, VORN_COPY, false);
    const std::vector<uint32_t> alone = Presented(canvas);
    EXPECT_NE(alone, blank);
    EXPECT_TRUE(batch == alone);
  }
  for (auto& [entity, colour] : items) doc->DeleteBaseEntity(entity);
}

TEST_F(CWorldHelpersTest, FiguresThatCannotBeDrawnLeaveTheImageAlone) {
  ShowSquare(10);
  const std::vector<uint32_t> picture = Presented(canvas);
  canvas->DrawWorldEllipse(0, 0, 5, 0, 0.0, *wxRED, wxCOPY);
  EXPECT_EQ(Compare(picture, canvas).count, 0u) << "ratio 0";
  canvas->DrawWorldEllipse(3, 3, 3, 3, 0.5, *wxRED, wxCOPY);
  EXPECT_EQ(Compare(picture, canvas).count, 0u) << "axis point at the centre";

  // Far out of range or not numbers: clamped, drawn into nothing outside the image.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int32_t w = canvas->GetPresentationImage().Width();
  const int32_t h = canvas->GetPresentationImage().Height();
  for (double v : {1e300, -1e300, nan}) {
    canvas->DrawWorldLine(v, v, -v, 0, *wxRED_PEN, wxCOPY);
    canvas->DrawWorldMarker(v, v, 5, *wxRED, wxCOPY);
    canvas->DrawWorldCircle(v, 0, v, *wxRED_PEN, wxCOPY);
    canvas->DrawWorldCircle(0, 0, v, *wxRED_PEN, wxCOPY);
    canvas->DrawWorldArc(v, v, 1, 0, 0, v, *wxRED_PEN, wxCOPY);
    canvas->DrawWorldEllipse(v, 0, 0, v, v, *wxRED, wxCOPY);
    canvas->DrawWorldText(v, v, "far", *wxRED, wxCOPY);
  }
  EXPECT_EQ(canvas->GetPresentationImage().Width(), w);
  EXPECT_EQ(canvas->GetPresentationImage().Height(), h);
}

}  // namespace
}  // namespace view_test
