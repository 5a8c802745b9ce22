// The polyline renderer: thin and wide lines, outlines by end style, delegations and the
// polar view.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "aperture.h"
#include "drawer_entity.h"
#include "render_fixture.h"
#include "render_polyline.h"

using namespace render_test;

namespace {

// Keeps a copy of what reaches its slot: the circle or polygon handed over.
class CCapturingRenderer : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  // Returns true without touching the surface, so the renderer that delegates sees a success while
  // no drawing call is recorded. Plain values are copied because the entity handed over may be a
  // temporary.
  bool Draw(CVORNDrawSurface&, SVORNBaseEntity* e, SVORNFitTransform const*,
            SVORN2DBaseTransformation*) override {
    ++calls;
    type = e->GetBaseEntityType();
    layer = e->qlnLayerId;
    // Only a circle fills these three. For a polygon radius and penWidth stay at -1, which tells a
    // test that no circle came.
    if (auto* c = dynamic_cast<SVORN2DBaseCircle*>(e)) {
      radius = c->radius;
      penWidth = c->penWidth;
      filled = c->filled;
    }
    // The list is emptied for each entity, so it describes the last call alone, while calls counts
    // all of them.
    if (auto* p = dynamic_cast<SVORN2DBaseEntity*>(e)) {
      values.clear();
      for (int i = 0; i < p->numXYCoords; ++i) values.push_back(p->GetXYCoord(i));
    }
    return true;
  }
  int calls = 0;
  int32_t type = 0;
  int32_t layer = 0;
  double radius = -1, penWidth = -1;
  bool filled = false;
  std::vector<double> values;
};

// The raw pointer is taken before the move because the drawer then owns the renderer. It is usable
// only while the drawer keeps that renderer in its slot, so read it while the fixture lives.
CCapturingRenderer* Capture(CVORN2DDrawer& drawer, int slot) {
  auto r = std::make_unique<CCapturingRenderer>(&drawer);
  CCapturingRenderer* out = r.get();
  drawer.SetRenderer(slot, std::move(r));
  return out;
}

// Coordinates alternate x and y. The fixture's fit maps y to 100 - y at one pixel per unit, so
// this line runs along device y = 100 from x = 0 to 10.
const std::vector<double> kLine = {0, 0, 10, 0};
// The first vertex is repeated at the end, which is why the closed cases expect four points for a
// triangle.
const std::vector<double> kClosed = {0, 0, 10, 0, 10, 10, 0, 0};

}  // namespace

// Each row combines a width, a tool aperture, the fill option and a display mode, and names the
// single surface call that must result. One model unit is one pixel here, so a row's width is also
// its width in pixels.
TEST(RenderPolyline, ThinWideAndDelegated) {
  SVORN2DBaseAperture aperture;
  struct Case {
    char const* name;
    std::vector<double> xy;
    double width;
    bool tool = false;
    bool closedFilled = false;
    int32_t mode = 2;
    bool drawn = true;
    char const* call = "DrawLines";
    size_t points = 2;
  };
  // A wide two-vertex line has an outline of five points, two per vertex and the closing one. A,
  // B, A also gives five, not the seven of an ordinary three-vertex outline. A tool aperture turns
  // the 0.8 px line into an outline but leaves width 0 as lines, and the fill option fills the
  // closed line at width 0 but not at 0.5.
  const Case cases[] = {
      {"width 0 in a tool", kLine, 0, true},
      {"0.8 px", kLine, 0.8},
      {"0.8 px in a tool", kLine, 0.8, true, false, 2, true, "DrawPolygon", 5},
      {"closed, w = 0, filled", kClosed, 0, false, true, 2, true, "DrawPolygon", 4},
      {"closed, w = 0, not filled", kClosed, 0, false, false, 2, true, "DrawLines", 4},
      {"closed, thin w, filled", kClosed, 0.5, false, true, 2, true, "DrawLines", 4},
      {"A, B, A wide", {0, 0, 10, 0, 0, 0}, 2, false, false, 2, true, "DrawPolygon", 5},
      {"mode 1", kLine, 2, false, false, 1, true, "DrawLines", 5},
      {"mode 2", kLine, 2, false, false, 2, true, "DrawPolygon", 5},
      {"mode 3", kLine, 2, false, false, 3, true, "DrawPolygon", 5},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per row keeps recorded calls, display mode and tool aperture from leaking into
    // the next one.
    SRenderFixture f;
    f.drawer.SetDisplayMode(c.mode);
    f.drawer.SetClosedPolylinesFilled(c.closedFilled);
    if (c.tool) f.drawer.currentToolAperture = &aperture;
    auto line = MakePolyline(c.xy, c.width);
    EXPECT_EQ(f.Draw(line.get()), c.drawn);
    auto drawings = f.Drawings();
    if (!c.drawn) {
      EXPECT_TRUE(f.surface.Calls().empty());
      continue;
    }
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].name, c.call);
    EXPECT_EQ(drawings[0].points.size(), c.points);
    // The fill rule is compared for polygons alone. Under the winding rule a region that the
    // outline goes round twice in the same direction stays filled, where an even-odd rule would
    // leave a hole.
    if (drawings[0].name == "DrawPolygon") {
      EXPECT_EQ(drawings[0].args[3], VORN_WINDING_RULE);
    }
  }
}

TEST(RenderPolyline, OnePoint) {
  // Without tiny dots nothing is drawn; with them the filter draws its dot first, as every
  // entity whose box maps below a pixel.
  SRenderFixture f;
  f.drawer.SetTinyEntitiesAsDots(false);
  auto point = MakePolyline({5, 5}, 0);
  EXPECT_FALSE(f.Draw(point.get()));
  EXPECT_TRUE(f.surface.Calls().empty());
  EXPECT_EQ(f.drawer.drawnCount, 0u);
  // The second fixture keeps the default setting for tiny entities, under which the same point
  // gives a dot and Draw reports success.
  SRenderFixture g;
  EXPECT_TRUE(g.Draw(point.get()));
  auto drawings = g.Drawings();
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0].name, "DrawPoint");
}

TEST(RenderPolyline, MarkupPenWidthIsRestored) {
  // Thin at this zoom (3 * 0.1 px), drawn with a pen of 3 device pixels.
  SRenderFixture f;
  f.fit = {0.1, 0, -0.1, 100};
  auto line = MakePolyline({0, 0, 100, 0}, 3, 0x200);
  line->subType = enum2DBasePolylineType(6);
  ASSERT_TRUE(f.Draw(line.get()));
  auto lines = f.surface.CallsNamed("DrawLines");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pen.width, 3);
  // The pen must be back at width 0 after the lines, and the restoring SetPen must be the last
  // call. Otherwise the next entity could inherit the 3 pixel pen.
  EXPECT_EQ(f.surface.GetPen().width, 0);
  EXPECT_EQ(f.surface.Calls().back().name, "SetPen");
  // Without the bit the width is scaled by the fit: 3 * 2.
  SRenderFixture g;
  g.fit = {2, 0, -2, 100};
  line->attribute = 0;
  line->width = 0.4;  // 0.8 px: thin, and a pen of trunc(0.8) = 0 leaves the pen alone
  ASSERT_TRUE(g.Draw(line.get()));
  EXPECT_EQ(g.surface.CallsNamed("DrawLines")[0].pen.width, 0);
  // One SetPen in all means that no change and restore took place around the lines, since that
  // pair would raise the count.
  EXPECT_EQ(g.surface.CountOf("SetPen"), 1u);
}

TEST(RenderPolyline, BulgesGoThroughTheApproximation) {
  SRenderFixture f;
  auto line = MakePolyline(kLine, 0);
  // There is one bulge per vertex, and the first one curves the only segment of this open line.
  double bulges[2] = {1, 0};
  line->SetBulges(2, bulges);
  ASSERT_TRUE(f.Draw(line.get()));
  auto lines = f.surface.CallsNamed("DrawLines");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points.size(), 33u);
  EXPECT_EQ(f.drawer.drawnCount, 2u);  // the approximation is drawn through the context
  // Bulges that are present but all zero take the straight path: two points instead of the 33 of
  // the curved case.
  double zeros[2] = {0, 0};
  line->SetBulges(2, zeros);
  f.surface.ClearCalls();
  ASSERT_TRUE(f.Draw(line.get()));
  EXPECT_EQ(f.surface.CallsNamed("DrawLines")[0].points.size(), 2u);
}

// The half width is 1 and the line lies on device y = 100, so its sides run at 99 and 101. Each
// ring follows one side to the end, returns along the other and repeats its first point, which
// gives 2N + 1 points for N vertices.
TEST(RenderPolyline, MitredOutlines) {
  struct Case {
    char const* name;
    std::vector<double> xy;
    unsigned short attribute;
    // Four values when given: x and y of the start normal, then x and y of the end normal. The
    // rows with normals leave the end normal at zero, and their end stays square.
    std::vector<double> normals;  // empty: none
    // Read with attribute 0x8: a positive value lengthens that end and a negative one shortens it.
    // With 3 and -2 the line from 0 to 10 becomes -3 to 8.
    int32_t begin = 0, end = 0;
    std::vector<SVORNPoint> expected;
  };
  // At the corner the mitre points are (9, 99) inside and (11, 101) outside. At a reversal left
  // and right change places, so the ring crosses itself. The slanted normal cuts along the
  // diagonal through the start vertex, giving x = 1 on one side and -1 on the other. Inward and
  // outward normals describe the same cut.
  const Case cases[] = {
      {"straight, flush", kLine, 0x1, {}, 0, 0,
       Pts({{0, 99}, {10, 99}, {10, 101}, {0, 101}, {0, 99}})},
      {"no end bit is flush", kLine, 0, {}, 0, 0,
       Pts({{0, 99}, {10, 99}, {10, 101}, {0, 101}, {0, 99}})},
      {"corner", {0, 0, 10, 0, 10, 10}, 0x1, {}, 0, 0,
       Pts({{0, 99}, {9, 99}, {9, 90}, {11, 90}, {11, 101}, {0, 101}, {0, 99}})},
      {"reversal", {0, 0, 10, 0, 5, 0}, 0x1, {}, 0, 0,
       Pts({{0, 99}, {10, 99}, {5, 101}, {5, 99}, {10, 101}, {0, 101}, {0, 99}})},
      {"outward start normal", kLine, 0x1, {-1, 0, 0, 0}, 0, 0,
       Pts({{0, 99}, {10, 99}, {10, 101}, {0, 101}, {0, 99}})},
      {"inward start normal", kLine, 0x1, {1, 0, 0, 0}, 0, 0,
       Pts({{0, 99}, {10, 99}, {10, 101}, {0, 101}, {0, 99}})},
      {"slanted start normal", kLine, 0x1, {-std::sqrt(0.5), std::sqrt(0.5), 0, 0}, 0, 0,
       Pts({{1, 99}, {10, 99}, {10, 101}, {-1, 101}, {1, 99}})},
      {"extended", kLine, 0x4, {}, 0, 0,
       Pts({{-1, 99}, {11, 99}, {11, 101}, {-1, 101}, {-1, 99}})},
      {"user ends", kLine, 0x8, {}, 3, -2,
       Pts({{-3, 99}, {8, 99}, {8, 101}, {-3, 101}, {-3, 99}})},
      {"flush wins over round", kLine, 0x3, {}, 0, 0,
       Pts({{0, 99}, {10, 99}, {10, 101}, {0, 101}, {0, 99}})},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SRenderFixture f;
    auto line = MakePolyline(c.xy, 2, c.attribute);
    line->beginExtension = c.begin;
    line->endExtension = c.end;
    if (!c.normals.empty()) {
      // The case is const, so data() on it would give a pointer to const; the copy provides
      // writable values.
      std::vector<double> n = c.normals;
      line->SetEndXYNormals(n.data());
    }
    ASSERT_TRUE(f.Draw(line.get()));
    auto polygons = f.surface.CallsNamed("DrawPolygon");
    ASSERT_EQ(polygons.size(), 1u);
    // The comparison is exact, so it fixes the starting point and the direction of the ring as
    // well as its shape.
    EXPECT_EQ(polygons[0].points, c.expected);
  }
}

TEST(RenderPolyline, MitredCornerDistances) {
  // Model-unit corners under the identity fit: w / (2 sin 45) at a right angle, w / 2 beside
  // the vertex at a reversal.
  SRenderFixture f;
  // A thousand device units per model unit make the rounding to whole pixels small beside the
  // distances measured. Y is not flipped here.
  f.fit = {1000, 0, 1000, 0};
  auto corner = MakePolyline({0, 0, 10, 0, 10, 10}, 2, 0x1);
  ASSERT_TRUE(f.Draw(corner.get()));
  auto p = f.surface.CallsNamed("DrawPolygon")[0].points;
  ASSERT_EQ(p.size(), 7u);
  // In the ring of seven, points 1 and 4 are the two sides of the middle vertex. Each lies about
  // 1414 units from it, which is 1000 * 2 / (2 * 0.7071).
  for (int i : {1, 4})
    EXPECT_NEAR(std::hypot(p[i].x - 10000.0, p[i].y - 0.0), 1000 * 2 / (2 * std::sin(std::numbers::pi / 4)), 2)
        << i;
  auto reversal = MakePolyline({0, 0, 10, 0, 5, 0}, 2, 0x1);
  f.surface.ClearCalls();
  ASSERT_TRUE(f.Draw(reversal.get()));
  p = f.surface.CallsNamed("DrawPolygon")[0].points;
  EXPECT_NEAR(p[1].x, 10000, 1);
  EXPECT_NEAR(p[1].y, 1000, 1);
  EXPECT_NEAR(p[4].x, 10000, 1);
  EXPECT_NEAR(p[4].y, -1000, 1);
}

namespace {

// Distance from (x, y) to the polyline's centre line in device units (fit (1, 0, -1, 100)).
double DistanceToLine(std::vector<double> const& xy, double x, double y) {
  double best = INFINITY;
  // Written as i + 3 < size rather than with a subtraction, because the size is unsigned and would
  // wrap for a short list.
  for (size_t i = 0; i + 3 < xy.size(); i += 2) {
    const double ax = xy[i], ay = 100 - xy[i + 1], bx = xy[i + 2], by = 100 - xy[i + 3];
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    // A zero-length segment would divide by zero, so its start vertex stands for the whole
    // segment.
    double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
    // Beyond an end the distance is taken to the end vertex. For kLine and the point (12, 100) t
    // is 1.2, clamped to 1, and the distance is 2. This lets a round cap meet the same bound as
    // the sides.
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
  }
  return best;
}

}  // namespace

TEST(RenderPolyline, RoundOutlines) {
  struct Case {
    std::vector<double> xy;
    double width;
    // In these rows N equals the width for 6, 8 and 10, while width 3 gives 5 and width 40 gives
    // 16.
    int N;
  };
  const Case cases[] = {
      {kLine, 3, 5},
      {kLine, 40, 16},
      {{0, 0, 50, 0, 50, 50, 90, 60}, 8, 8},
      {{0, 0, 50, 0, 50, -50, 20, -60, 20, -20}, 6, 6},
      {{0, 0, 20, 0, 40, 0}, 10, 10},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.width);
    SRenderFixture f;
    auto line = MakePolyline(c.xy, c.width, 0x2);
    ASSERT_TRUE(f.Draw(line.get()));
    auto polygons = f.surface.CallsNamed("DrawPolygon");
    ASSERT_EQ(polygons.size(), 1u);
    auto const& p = polygons[0].points;
    const size_t k = c.xy.size() / 2;
    // N + 1 points for each vertex, less one: for kLine at width 3 that is 6 * 2 - 1 = 11, the
    // repeated first point included.
    EXPECT_EQ(p.size(), (c.N + 1) * k - 1);
    EXPECT_EQ(p.front(), p.back());
    // The extra pixel absorbs the rounding of outline points to whole device coordinates.
    for (SVORNPoint q : p) EXPECT_LE(DistanceToLine(c.xy, q.x, q.y), c.width / 2 + 1);
  }
  // The area of a straight round line: w L + pi w^2 / 4 within 3 %.
  SRenderFixture f;
  auto line = MakePolyline({0, 0, 100, 0}, 40, 0x2);
  ASSERT_TRUE(f.Draw(line.get()));
  // The sign of a ring's area depends on its direction, so absolute values are compared. The exact
  // area is 4000 + 1256.6, and 3 % of it leaves room for caps made of straight pieces.
  const double area = std::fabs(RingArea(f.surface.CallsNamed("DrawPolygon")[0].points));
  const double exact = 40 * 100 + std::numbers::pi * 40 * 40 / 4;
  EXPECT_NEAR(area, exact, 0.03 * exact);
  // A mirroring fit keeps the same outline, upside down.
  SRenderFixture g;
  g.fit = {1, 0, 1, -100};
  ASSERT_TRUE(g.Draw(line.get()));
  const double mirrored = std::fabs(RingArea(g.surface.CallsNamed("DrawPolygon")[0].points));
  EXPECT_NEAR(mirrored, area, 0.01 * area);
}

TEST(RenderPolyline, ZeroLengthLines) {
  // A wide line without length has no direction to build an outline from. With these end styles it
  // becomes a single point at (3, 100 - 4).
  for (unsigned short ends : {0x0, 0x1, 0x4, 0x8}) {
    SCOPED_TRACE(ends);
    SRenderFixture f;
    auto dot = MakePolyline({3, 4, 3, 4}, 2, ends);
    ASSERT_TRUE(f.Draw(dot.get()));
    auto drawings = f.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].name, "DrawPoint");
    EXPECT_EQ(drawings[0].args, (std::vector<int64_t>{3, 96}));
  }
  SRenderFixture f;
  // With round ends the line is handed to the circle slot instead: a filled circle of half the
  // line width, without a pen width, in the line's own layer.
  CCapturingRenderer* circles = Capture(f.drawer, CVORN2DDrawer::SlotCircle);
  auto dot = MakePolyline({3, 4, 3, 4}, 2, 0x2, 7);
  ASSERT_TRUE(f.Draw(dot.get()));
  ASSERT_EQ(circles->calls, 1);
  EXPECT_EQ(circles->type, BaseEntityCircle);
  EXPECT_EQ(circles->layer, 7);
  EXPECT_EQ(circles->radius, 1);
  EXPECT_EQ(circles->penWidth, 0);
  EXPECT_TRUE(circles->filled);
  EXPECT_EQ(circles->values, (std::vector<double>{3, 4}));
}

// ---------------------------------------------------------------------------------------------
// The polar view.

namespace {

// In this view the fit scales the angle in radians to X and the radius to Y. With {100, 0, 10, 0}
// an angle of 0.54 lands at X = 54 and a radius of 5.83 at Y = 58.
struct SPolarLineFixture : SRenderFixture {
  SPolarLineFixture(double tolerance, SVORNFitTransform polarFit) {
    drawer.params.polarView = true;
    drawer.params.polarTransformation.angleRange = PolarAngleRangePlain;
    drawer.params.polarTolerance = tolerance;
    fit = polarFit;
  }
  CVORN2DDrawerPolyline& Renderer() {
    // The cast is unchecked, so this holds only while the polyline slot still has its own renderer
    // and no capturing one.
    return *static_cast<CVORN2DDrawerPolyline*>(drawer.GetRenderer(CVORN2DDrawer::SlotPolyline));
  }
};

}  // namespace

TEST(RenderPolyline, PolarWideLineBecomesOnePolygon) {
  SPolarLineFixture f(1, {100, 0, 10, 0});
  CCapturingRenderer* polygons = Capture(f.drawer, CVORN2DDrawer::SlotPolygon);
  auto line = MakePolyline({10, 10, 20, 10, 20, 20}, 2, 0x2);
  ASSERT_TRUE(f.Draw(line.get()));
  ASSERT_EQ(polygons->calls, 1);
  // The values are coordinates, two per point, and their number must match the entity's own
  // outline for the same argument 33.
  EXPECT_EQ(int(polygons->values.size()), line->GetNumCoordsPolygonOutline(33));
  // Through the real polygon renderer it is drawn.
  SPolarLineFixture g(1, {100, 0, 10, 0});
  ASSERT_TRUE(g.Draw(line.get()));
  EXPECT_EQ(g.surface.CountOf("DrawPolygon"), 1u);
  // An outline of 7 values or fewer: a zero-length flush line has none.
  auto dot = MakePolyline({10, 10, 10, 10}, 2, 0x1);
  EXPECT_FALSE(f.Draw(dot.get()));
}

TEST(RenderPolyline, EndStyleOrderDiffersInThePolarView) {
  // 0x2 and 0x4 together: the renderer takes the first of 0x1, 0x2, 0x4, 0x8 (round), the
  // entity model's outline of the polar view the first of 0x1, 0x4, 0x2, 0x8 (extended).
  auto line = MakePolyline({10, 10, 20, 10, 20, 20}, 2, 0x6);
  SRenderFixture plain;
  ASSERT_TRUE(plain.Draw(line.get()));
  EXPECT_EQ(plain.surface.CallsNamed("DrawPolygon")[0].points.size(), size_t((5 + 1) * 3 - 1));
  SPolarLineFixture f(1, {100, 0, 10, 0});
  CCapturingRenderer* polygons = Capture(f.drawer, CVORN2DDrawer::SlotPolygon);
  ASSERT_TRUE(f.Draw(line.get()));
  ASSERT_EQ(polygons->calls, 1);
  EXPECT_EQ(polygons->values.size(), size_t(4 * 3 + 2));  // the square outline's 4N + 2
  auto extended = MakePolyline({10, 10, 20, 10, 20, 20}, 2, 0x4);
  // Three vertices give seven points, hence 4 * 3 + 2 = 14 coordinates. Equality with the captured
  // values shows that the polygon is handed on in model coordinates, before any polar mapping.
  std::vector<double> expected(14);
  ASSERT_TRUE(extended->GetPolygonOutline(14, expected.data(), nullptr, 33));
  EXPECT_EQ(polygons->values, expected);
}

TEST(RenderPolyline, PolarThinLines) {
  {
    SCOPED_TRACE("far from the centre: vertex by vertex");
    SPolarLineFixture f(1, {100, 0, 10, 0});
    auto line = MakePolyline({100, 100, 110, 100, 110, 105}, 0);
    ASSERT_TRUE(f.Draw(line.get()));
    EXPECT_EQ(f.surface.CallsNamed("DrawLines")[0].points.size(), 3u);
  }
  {
    SCOPED_TRACE("through the centre");
    SPolarLineFixture f(20, {100, 0, 10, 0});
    auto line = MakePolyline({-10, 1, 10, 1}, 0);
    ASSERT_TRUE(f.Draw(line.get()));
    auto lines = f.surface.CallsNamed("DrawLines");
    ASSERT_EQ(lines.size(), 1u);
    // The ends have angles 3.04 and 0.0997 and the radius 10.05, which are cut to X = 304 and 9
    // and Y = 100. Near the centre the line drops to radius 0 at the first angle, crosses to the
    // second and rises again.
    EXPECT_EQ(lines[0].points, Pts({{304, 100}, {304, 0}, {9, 0}, {9, 100}}));
  }
  {
    SCOPED_TRACE("subdivided near the centre");
    SPolarLineFixture f(0.01, {100, 0, 10, 0});
    auto line = MakePolyline({1, 1, 5, 3}, 0);
    ASSERT_TRUE(f.Draw(line.get()));
    auto points = f.surface.CallsNamed("DrawLines")[0].points;
    EXPECT_GT(points.size(), 2u);
    EXPECT_EQ(points.back(), (SVORNPoint{54, 58}));  // the last vertex: atan2(3, 5), sqrt(34)
  }
}

TEST(RenderPolyline, PolarStepMends) {
  {
    SCOPED_TRACE("tolerance 0: vertex by vertex");
    SPolarLineFixture f(0, {100, 0, 10, 0});
    auto line = MakePolyline({-10, 1, 10, 1, 10, 5}, 0);
    // Starts at -1 so that a count left unset would show. Three vertices report 2 here, and the
    // drawing still has three points.
    int count = -1;
    EXPECT_FALSE(f.Renderer().NeedsPolarSubdivision(count, line.get(), &f.fit, nullptr));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(f.Draw(line.get()));
    EXPECT_EQ(f.surface.CallsNamed("DrawLines")[0].points.size(), 3u);
  }
  {
    SCOPED_TRACE("a step that would never move");
    SPolarLineFixture f(20, {1, 0, 1, -10});
    // The start maps to Y = 0 and the slope to the end is 0: the plain step is 0.
    const double chord[4] = {10, 0, 0, 10};
    const int n = f.Renderer().CountPolarSegmentPoints(chord, &f.fit);
    EXPECT_GT(n, 1);
    EXPECT_LE(n, 4097);
    // The buffer is sized by the counting pass, so the filling pass must produce exactly that many
    // points or it would write past the end.
    std::vector<SVORNPoint> points(n);
    EXPECT_EQ(f.Renderer().FillPolarSegmentPoints(0, points.data(), chord, &f.fit), n);
    EXPECT_EQ(points[0], (SVORNPoint{0, 0}));
    auto line = MakePolyline({10, 0, 0, 10}, 0);
    ASSERT_TRUE(f.Draw(line.get()));
    // The segment's own points leave out its end vertex, which the drawing adds once after them.
    EXPECT_EQ(f.surface.CallsNamed("DrawLines")[0].points.size(), size_t(n) + 1);
  }
  {
    SCOPED_TRACE("a long line near the centre stays within the cap");
    SPolarLineFixture f(20, {1, 0, 1, -10});
    std::vector<double> xy;
    // The vertices wind through almost 10 radians, with x moved by 1 at every second one. The fit
    // puts radius 10 at Y = 0, where the plain step vanishes, so many segments compete for the
    // total limit.
    for (int i = 0; i < 10000; ++i) {
      const double a = i * 0.001;
      xy.push_back(10 * std::cos(a) + (i % 2));
      xy.push_back(10 * std::sin(a));
    }
    auto line = MakePolyline(xy, 0);
    ASSERT_TRUE(f.Draw(line.get()));
    auto lines = f.surface.CallsNamed("DrawLines");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LE(lines[0].points.size(), size_t(CVORN2DDrawerPolarEntity::kMaxPolarPoints) + 1);
  }
}
