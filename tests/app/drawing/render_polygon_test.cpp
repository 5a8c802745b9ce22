// The polygon renderer: recorded calls, pixels, clear polygons and the polar split.

#include <gtest/gtest.h>

#include <cmath>

#include "raster_surface.h"
#include "render_fixture.h"
#include "render_polygon.h"

using namespace render_test;

namespace {

// Rings are flat lists of model x, y pairs. kSquare leaves the closing edge implied, while
// kClosedSquare repeats its first vertex, so the tests can tell whether the renderer adds a
// closing point by itself.
const std::vector<double> kTriangle = {0, 0, 10, 0, 5, 8};
const std::vector<double> kSquare = {0, 0, 10, 0, 10, 10, 0, 10};
const std::vector<double> kClosedSquare = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0};

}  // namespace

// Expected points are device pixels under the fixture's fit: x stays and y becomes 100 - y, so the
// triangle's apex (5, 8) lands on (5, 92). In outline mode the point list follows the ring as
// stored: four vertices give four points, and the fifth appears only when the ring repeats its
// start.
TEST(RenderPolygon, PointListsByModeAndShape) {
  struct Case {
    char const* name;
    std::vector<double> xy;
    int32_t mode;
    bool drawn;
    char const* call;
    std::vector<SVORNPoint> points;
  };
  const Case cases[] = {
      {"triangle, filled", kTriangle, 2, true, "DrawPolygon", Pts({{0, 100}, {10, 100}, {5, 92}})},
      {"triangle, solid", kTriangle, 3, true, "DrawPolygon", Pts({{0, 100}, {10, 100}, {5, 92}})},
      {"two vertices", {0, 0, 10, 10}, 2, false, nullptr, {}},
      {"open ring, outlined", kSquare, 1, true, "DrawLines",
       Pts({{0, 100}, {10, 100}, {10, 90}, {0, 90}})},
      {"closed ring, outlined", kClosedSquare, 1, true, "DrawLines",
       Pts({{0, 100}, {10, 100}, {10, 90}, {0, 90}, {0, 100}})},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SRenderFixture f;
    f.drawer.SetDisplayMode(c.mode);
    auto polygon = MakePolygon(c.xy);
    EXPECT_EQ(f.Draw(polygon.get()), c.drawn);
    auto drawings = f.Drawings();
    if (!c.drawn) {
      // A refused polygon must leave the surface without any call, even a pen or brush change, so
      // the check for too few vertices has to come before the layer is applied.
      EXPECT_TRUE(f.surface.Calls().empty());
      EXPECT_EQ(f.drawer.drawnCount, 0u);
      continue;
    }
    EXPECT_EQ(f.drawer.drawnCount, 1u);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].name, c.call);
    EXPECT_EQ(drawings[0].points, c.points);
    if (drawings[0].name == "DrawPolygon") {
      EXPECT_EQ(drawings[0].args[3], VORN_WINDING_RULE);
    }
  }
}

// A clear polygon must replace what lies under it, which the surface's AND function cannot do. The
// draw therefore switches to copy for the fill and afterwards puts back both the function and the
// layer's pen, text colour and brush.
TEST(RenderPolygon, ClearPolygonIsCopiedInTheNeutralBrush) {
  SRenderFixture f;
  f.drawer.SetDisplayMode(2);
  f.surface.SetLogicalFunction(VORN_AND);
  auto clear = MakePolygon(kSquare);
  clear->polarity = false;
  ASSERT_TRUE(f.Draw(clear.get()));
  // The order matters: three calls apply the layer, two switch to copy and the neutral brush, then
  // comes the polygon, and the last four undo the switch. Restoring before the fill would draw it
  // with the layer's own brush.
  const std::vector<std::string> expected = {
      "SetPen",   "SetTextForeground", "SetBrush", "SetLogicalFunction",
      "SetBrush", "DrawPolygon",       "SetLogicalFunction", "SetPen",
      "SetTextForeground", "SetBrush"};
  // The first call logged is the surface's own function set above.
  auto names = f.Names();
  // The extra entry shifts the log by one against the list: calls[4] is expected[3], the switch to
  // copy, calls[6] is the polygon and calls[7] the return to AND.
  ASSERT_EQ(names.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), expected);
  auto const& calls = f.surface.Calls();
  EXPECT_EQ(calls[4].args[0], VORN_COPY);
  EXPECT_EQ(calls[5].brush, f.drawer.params.neutralBrush);
  EXPECT_EQ(calls[6].function, VORN_COPY);
  EXPECT_EQ(calls[6].pen.colour, (SVORNColour{0, 0, 255, true}));  // the layer's pen
  EXPECT_EQ(calls[7].args[0], VORN_AND);
  EXPECT_EQ(f.drawer.lastLayer, 1);

  // The clear polygon applied its layer again after the neutral fill (lastLayer -2), so the
  // next polygon of the layer finds the layer's pen, brush and function in place.
  f.surface.ClearCalls();
  // ClearCalls drops the log but not the surface's current pen, brush and function, so the single
  // recorded call still shows the state the clear polygon left behind.
  auto dark = MakePolygon(kSquare);
  ASSERT_TRUE(f.Draw(dark.get()));
  ASSERT_EQ(f.Names(), std::vector<std::string>{"DrawPolygon"});
  SVORNRecordedCall const& next = f.surface.Calls()[0];
  EXPECT_EQ(next.function, VORN_AND);
  EXPECT_EQ(next.pen.colour, (SVORNColour{0, 0, 255, true}));
  EXPECT_EQ(next.brush, *f.drawer.GetLayerBrush(1));

  // Outlined, a clear polygon makes exactly the dark polygon's calls.
  for (bool polarity : {true, false}) {
    // Each polarity needs a fresh fixture. On a shared one the second polygon would find its layer
    // already in place and log fewer calls, and the two lists could not be compared.
    SRenderFixture g;
    g.drawer.SetDisplayMode(1);
    auto p = MakePolygon(kSquare);
    p->polarity = polarity;
    ASSERT_TRUE(g.Draw(p.get()));
    // Static, so the list recorded in the first pass is still there in the second. This relies on
    // the loop visiting true before false.
    static std::vector<std::string> darkNames;
    if (polarity)
      darkNames = g.Names();
    else
      EXPECT_EQ(g.Names(), darkNames);
  }
}

TEST(RenderPolygon, LastLayerIsResetByAClearPolygon) {
  // lastLayer -2 after the clear polygon's neutral fill makes the apply run again: a second
  // clear polygon on the same layer sets its pen twice (start and restore).
  SRenderFixture f;
  f.drawer.SetDisplayMode(2);
  auto clear = MakePolygon(kSquare);
  clear->polarity = false;
  ASSERT_TRUE(f.Draw(clear.get()));
  // Limits the count below to the second draw. The first one sets the pen twice, once when it
  // applies the layer and once when it restores it.
  f.surface.ClearCalls();
  ASSERT_TRUE(f.Draw(clear.get()));
  EXPECT_EQ(f.surface.CountOf("SetPen"), 1u);  // only the restore; the layer was in place
}

namespace {

// The 20 x 20 dark square with a 10 x 10 clear square inside, filled, fit (1, 0, 1, 0).
void DrawHoleScene(CVORNRasterSurface& raster, bool orOnBlack) {
  CVORN2DDrawer drawer;
  drawer.SetDisplayMode(2);
  const SVORNColour black{0, 0, 0, true}, white{255, 255, 255, true};
  // The neutral colour has to equal the background, or the hole would show as a patch: black under
  // OR, white under AND. The drawer's defaults already serve the AND case.
  if (orOnBlack) {
    drawer.SetRasterOperation(VORN_OR);
    drawer.SetNeutralColour(black);
    drawer.SetDrawerColour(white);
  }
  raster.SetBackground(SVORNBrush::Solid(orOnBlack ? black : white));
  raster.Clear();
  raster.SetLogicalFunction(orOnBlack ? VORN_OR : VORN_AND);
  // A unit scale without a flip or offset makes model coordinates equal pixel coordinates, so the
  // caller can test pixels against 5, 10, 20 and 25 directly.
  const SVORNFitTransform fit{1, 0, 1, 0};
  auto dark = MakePolygon({5, 5, 25, 5, 25, 25, 5, 25});
  auto hole = MakePolygon({10, 10, 20, 10, 20, 20, 10, 20});
  hole->polarity = false;
  // The dark square has to go first, because the hole is copied over what is already there. A
  // failed ASSERT returns from this helper only; the caller's pixel loop still runs.
  ASSERT_TRUE(drawer.DrawEntity(raster, dark.get(), &fit, nullptr));
  ASSERT_TRUE(drawer.DrawEntity(raster, hole.get(), &fit, nullptr));
}

// True on the one-pixel outline of the square from lo to hi, both ends included. The inX and inY
// terms stop the edges from running on: for 5 to 25, (5, 12) is on the ring and (5, 30) is not.
bool OnRing(int x, int y, int lo, int hi) {
  const bool inX = x >= lo && x <= hi, inY = y >= lo && y <= hi;
  return ((x == lo || x == hi) && inY) || ((y == lo || y == hi) && inX);
}

}  // namespace

TEST(RenderPolygon, HoleInPixels) {
  // Layer 1 is blue with fill pattern 1.
  const uint8_t pattern[8] = {0xE0, 0xA0, 0xE0, 0x00, 0x0E, 0x0A, 0x0E, 0x00};
  // One expected value serves both backgrounds: 0xFFFFFF AND 0x0000FF and 0x000000 OR 0x0000FF
  // both give 0x0000FF.
  const uint32_t blue = 0x0000FF;
  for (bool orOnBlack : {false, true}) {
    SCOPED_TRACE(orOnBlack ? "OR on black" : "AND on white");
    CVORNRasterSurface raster;
    ASSERT_TRUE(raster.Create(32, 32));
    DrawHoleScene(raster, orOnBlack);
    const uint32_t background = orOnBlack ? 0x000000 : 0xFFFFFF;
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // The tests run from most to least specific: outlines win over fills, and the hole's
        // inside wins over the dark fill around it. The pattern is anchored to the surface, not to
        // the polygon: pixel (13, 9) reads row 9 & 7 = 1 and bit 7 - (13 & 7) = 2.
        uint32_t expected = background;
        if (OnRing(x, y, 5, 25) || OnRing(x, y, 10, 20))
          expected = blue;
        else if (x > 10 && x < 20 && y > 10 && y < 20)
          expected = background;  // the neutral colour
        else if (x >= 5 && x < 25 && y >= 5 && y < 25)
          expected = (pattern[y & 7] >> (7 - (x & 7)) & 1) ? blue : background;
        // Mismatches are only counted here, so a broken fill reports one number instead of up to
        // 1024 separate failures.
        if (raster.Pixels()[y * 32 + x] != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// The polar view.

namespace {

// Records the pieces of a split and the split calls.
class CRecordingPolygonRenderer : public CVORN2DDrawerPolygon {
 public:
  using CVORN2DDrawerPolygon::CVORN2DDrawerPolygon;
  // The overrides count and then forward, so the real split still runs, and calls the base class
  // makes back through these virtual functions are counted as well.
  bool DrawSplitAtSingularSemiAxis(CVORNDrawSurface& s, SVORNBaseEntity* e,
                                   SVORNFitTransform const* fit,
                                   SVORN2DBaseTransformation* t) override {
    ++splits;
    return CVORN2DDrawerPolygon::DrawSplitAtSingularSemiAxis(s, e, fit, t);
  }
  bool DrawSplitAroundPolarCentre(CVORNDrawSurface& s, SVORNBaseEntity* e,
                                  SVORNFitTransform const* fit,
                                  SVORN2DBaseTransformation* t) override {
    ++aroundCentre;
    return CVORN2DDrawerPolygon::DrawSplitAroundPolarCentre(s, e, fit, t);
  }
  // Copies the vertices by value before the piece is drawn, so a test can examine them after Draw
  // has returned and the scratch document has been emptied.
  bool DrawSplitPiece(CVORNDrawSurface& s, SVORN2DBasePolygon* piece,
                      SVORNFitTransform const* fit) override {
    Piece p;
    p.polarity = piece->polarity;
    p.layer = piece->qlnLayerId;
    for (int i = 0; i + 1 < piece->numXYCoords; i += 2)
      p.xy.push_back({piece->GetXYCoord(i), piece->GetXYCoord(i + 1)});
    pieces.push_back(p);
    return CVORN2DDrawerPolygon::DrawSplitPiece(s, piece, fit);
  }

  struct XY {
    double x, y;
  };
  struct Piece {
    std::vector<XY> xy;
    bool polarity;
    int32_t layer;
  };
  std::vector<Piece> pieces;
  int splits = 0;
  int aroundCentre = 0;
};

// The host outlives the drawer context, which deletes its scratch document through it.
struct SHostHolder {
  // The scope is declared after the host and so is destroyed first, which uninstalls the host
  // before it dies. Without a host the scope installs null.
  explicit SHostHolder(bool withHost) : scope(withHost ? &host : nullptr) {}
  CDocumentHost host;
  CHostScope scope;
};

// The order of the bases is what keeps the host alive: SHostHolder is built first and destroyed
// last, so the host is still installed while the drawer is torn down. Swapping the two would break
// that.
struct SPolarFixture : SHostHolder, SRenderFixture {
  explicit SPolarFixture(double tolerance = 10, bool withHost = true) : SHostHolder(withHost) {
    // The plain pointer is taken before the move, which empties r. It is for reading the records
    // only and is valid as long as the drawer keeps this renderer in its slot.
    auto r = std::make_unique<CRecordingPolygonRenderer>(&drawer);
    renderer = r.get();
    drawer.SetRenderer(CVORN2DDrawer::SlotPolygon, std::move(r));
    drawer.params.polarView = true;
    drawer.params.polarTransformation.angleRange = PolarAngleRangeUpTo2Pi;  // axis: positive x
    drawer.params.polarTolerance = tolerance;
    fit = {10, 0, 10, 0};
  }
  CRecordingPolygonRenderer* renderer;
};

}  // namespace

TEST(RenderPolygon, HalfBoxRectangles) {
  SPolarFixture f;
  const double box[4] = {-5, -5, 5, 5};
  double r[10];
  SVORN2DPolarSystemTransformation polar;
  polar.angleRange = PolarAngleRangeUpTo2Pi;
  ASSERT_TRUE(f.renderer->GetHalfBoxRectangle(r, box, true, polar));
  const double low[10] = {-5, -5, 5, -5, 5, -0.1, -5, -0.1, -5, -5};
  const double high[10] = {-5, 0.1, 5, 0.1, 5, 5, -5, 5, -5, 0.1};
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r[i], low[i]) << i;
  ASSERT_TRUE(f.renderer->GetHalfBoxRectangle(r, box, false, polar));
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r[i], high[i]) << i;
  // Ranges whose axis is a y semi-axis cut at x = cx.
  polar.centerX = 2;
  // With the centre at x = 2 the halves meet the band at 2 - 0.1 = 1.9 and 2 + 0.1 = 2.1; the y
  // range of the box is untouched.
  const double xLow[10] = {-5, -5, 1.9, -5, 1.9, 5, -5, 5, -5, -5};
  const double xHigh[10] = {2.1, -5, 5, -5, 5, 5, 2.1, 5, 2.1, -5};
  for (auto range : {PolarAngleRangeUpToHalfPi, PolarAngleRangeUpTo3HalfPi,
                     PolarAngleRangeUpTo5HalfPi, PolarAngleRangeUpTo7HalfPi}) {
    SCOPED_TRACE(range);
    polar.angleRange = range;
    ASSERT_TRUE(f.renderer->GetHalfBoxRectangle(r, box, true, polar));
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r[i], xLow[i]) << i;
    ASSERT_TRUE(f.renderer->GetHalfBoxRectangle(r, box, false, polar));
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r[i], xHigh[i]) << i;
  }
}

// A piece that crosses the cut is pushed wholly to the side it mostly lies on: vertices on the
// wrong side go to 0.1 from the line, so 0.05 becomes -0.1 in a low piece. A piece already on one
// side keeps its coordinates, even at 0.01 from the line.
TEST(RenderPolygon, MovePieceOffCutLine) {
  SPolarFixture f;
  SVORN2DPolarSystemTransformation polar;
  polar.angleRange = PolarAngleRangeUpTo2Pi;
  struct Case {
    char const* name;
    std::vector<double> xy;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"mostly low", {-1, -5, 1, -5, 1, 0.05, -1, 0.05}, {-1, -5, 1, -5, 1, -0.1, -1, -0.1}},
      {"mostly high", {-1, 5, 1, 5, 1, -0.05, -1, -0.05}, {-1, 5, 1, 5, 1, 0.1, -1, 0.1}},
      {"strictly below", {-1, -5, 1, -5, 1, -0.01, -1, -0.01}, {-1, -5, 1, -5, 1, -0.01, -1, -0.01}},
      {"strictly above", {-1, 5, 1, 5, 1, 0.01, -1, 0.01}, {-1, 5, 1, 5, 1, 0.01, -1, 0.01}},
      {"a tie is low", {-1, -2, 1, -2, 1, 2, -1, 2}, {-1, -2, 1, -2, 1, -0.1, -1, -0.1}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    auto piece = MakePolygon(c.xy);
    ASSERT_TRUE(f.renderer->MovePieceOffCutLine(piece.get(), polar));
    ASSERT_EQ(piece->numXYCoords, int(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_DOUBLE_EQ(piece->GetXYCoord(int(i)), c.expected[i]) << i;
  }
  EXPECT_FALSE(f.renderer->MovePieceOffCutLine(nullptr, polar));
}

namespace {

// RingArea is signed by winding; the absolute value lets the areas of pieces add up whichever way
// each one runs.
double PieceArea(CRecordingPolygonRenderer::Piece const& p) { return std::fabs(RingArea(p.xy)); }

void ExpectTwoPiecesOffTheBand(SPolarFixture const& f) {
  ASSERT_EQ(f.renderer->pieces.size(), 2u);
  double area = 0;
  for (auto const& piece : f.renderer->pieces) {
    area += PieceArea(piece);
    // The bounds are exclusive because cut edges lie exactly on -0.1 and 0.1.
    for (auto const& v : piece.xy) EXPECT_FALSE(v.y > -0.1 && v.y < 0.1) << v.y;
  }
  // Both callers pass a square of 2 x 2 that crosses the axis along its full width: 4 less the
  // band of 2 x 0.2 leaves 3.6.
  EXPECT_NEAR(area, 3.6, 1e-6);
}

}  // namespace

// The square straddles the positive x axis but stays clear of the origin, so the split around the
// centre must not run.
TEST(RenderPolygon, PolarSplitAtTheSingularSemiAxis) {
  SPolarFixture f;
  auto square = MakePolygon({1, -1, 3, -1, 3, 1, 1, 1});
  EXPECT_TRUE(f.Draw(square.get()));
  EXPECT_EQ(f.renderer->splits, 1);
  EXPECT_EQ(f.renderer->aroundCentre, 0);
  ExpectTwoPiecesOffTheBand(f);
  EXPECT_EQ(f.surface.CountOf("DrawPolygon"), 2u);
  EXPECT_EQ(f.host.created.load(), 1);
  // Each piece keeps the polygon's layer.
  for (auto const& piece : f.renderer->pieces) EXPECT_EQ(piece.layer, 1);
  // The scratch document is emptied after the split.
  EXPECT_EQ(f.drawer.GetScratchDocument()->GetNumEntities(VORNEntityCategoryMain), 0);
}

// This square contains the origin, so both split functions are entered once. The outcome is still
// two pieces, with the band removed across the full width, on the negative x side too.
TEST(RenderPolygon, PolarSplitAroundTheCentre) {
  SPolarFixture f;
  auto square = MakePolygon({-1, -1, 1, -1, 1, 1, -1, 1});
  EXPECT_TRUE(f.Draw(square.get()));
  EXPECT_EQ(f.renderer->aroundCentre, 1);
  EXPECT_EQ(f.renderer->splits, 1);
  ExpectTwoPiecesOffTheBand(f);
}

// With y from 1 to 3 the square never meets the axis. The scratch document is created on demand,
// so a draw that needs no split must not ask the host for one.
TEST(RenderPolygon, PolygonOnOneSideIsNotSplit) {
  SPolarFixture f;
  auto square = MakePolygon({1, 1, 3, 1, 3, 3, 1, 3});
  EXPECT_TRUE(f.Draw(square.get()));
  EXPECT_EQ(f.renderer->splits, 0);
  EXPECT_EQ(f.host.created.load(), 0);
  EXPECT_FALSE(f.drawer.HasScratchDocument());
  EXPECT_EQ(f.surface.CountOf("DrawPolygon"), 1u);
}

TEST(RenderPolygon, PolarSplitMends) {
  {
    SCOPED_TRACE("a clear polygon gives clear pieces");
    SPolarFixture f;
    auto square = MakePolygon({1, -1, 3, -1, 3, 1, 1, 1});
    square->polarity = false;
    EXPECT_TRUE(f.Draw(square.get()));
    ASSERT_EQ(f.renderer->pieces.size(), 2u);
    for (auto const& piece : f.renderer->pieces) EXPECT_FALSE(piece.polarity);
    // Both are copied in the neutral brush.
    int copies = 0;
    // Checks the state at the moment of each fill: a piece that lost its polarity would be drawn
    // with the layer's brush and not be counted.
    for (auto const& c : f.surface.CallsNamed("DrawPolygon"))
      if (c.function == VORN_COPY && c.brush == f.drawer.params.neutralBrush) ++copies;
    EXPECT_EQ(copies, 2);
  }
  {
    SCOPED_TRACE("tolerance 0 splits once");
    SPolarFixture f(0);
    auto square = MakePolygon({1, -1, 3, -1, 3, 1, 1, 1});
    f.Draw(square.get());
    EXPECT_EQ(f.renderer->splits, 1);
    EXPECT_EQ(f.renderer->pieces.size(), 2u);
  }
  {
    SCOPED_TRACE("a flat polygon across the axis leaves no pieces");
    SPolarFixture f;
    // The third vertex repeats the first, so the ring runs out and back along one line with no
    // area. It crosses the axis at (2, 0), which starts the split, but neither half has anything
    // to keep.
    auto flat = MakePolygon({1, -1, 3, 1, 1, -1});
    f.Draw(flat.get());
    EXPECT_EQ(f.renderer->splits, 1);
    EXPECT_TRUE(f.renderer->pieces.empty());
    EXPECT_TRUE(f.Drawings().empty());
  }
  {
    SCOPED_TRACE("no host, no scratch document");
    // The split needs a document to run its Booleans in. Without one the draw fails as a whole and
    // leaves the count alone; it does not fall back to drawing the polygon unsplit.
    SPolarFixture f(10, false);
    auto square = MakePolygon({1, -1, 3, -1, 3, 1, 1, 1});
    EXPECT_FALSE(f.Draw(square.get()));
    EXPECT_TRUE(f.Drawings().empty());
    EXPECT_EQ(f.drawer.drawnCount, 0u);
  }
}

TEST(RenderPolygon, PolarSubdivisionClosesTheOutline) {
  // A square near the centre is walked edge by edge and closed on its first point.
  SPolarFixture f(0.01);
  // Outline mode exposes the walked points as one DrawLines call. Unlike in the plain view, a ring
  // stored open is closed here: more points than the four vertices, with the last equal to the
  // first.
  f.drawer.SetDisplayMode(1);
  auto square = MakePolygon({1, 1, 3, 1, 3, 3, 1, 3});
  EXPECT_TRUE(f.Draw(square.get()));
  auto lines = f.surface.CallsNamed("DrawLines");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(lines[0].points.size(), 4u);
  EXPECT_EQ(lines[0].points.front(), lines[0].points.back());
}
