// The renderer base: mapping, filters and dots.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "device_value.h"
#include "drawing_fakes.h"
#include "arc.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "recording_surface.h"
#include "render_common.h"

using namespace drawing_test;

namespace {

// The base is built with the drawer's address, so a setter called on the drawer in mid-test counts
// at the next filter call. Members are initialised in the order they are declared, which is why
// the drawer stands before the base.
struct Fixture {
  CVORN2DDrawer drawer;
  CVORN2DDrawerEntity base{&drawer};
  CVORNRecordingSurface surface;
};

// The last argument stays null, so no placement takes part. The surface is passed because the
// filter may draw: true can mean that the entity is dropped or that its dot is already on the
// surface.
bool Filtered(Fixture& f, CTestEntity& e, SVORNFitTransform const* fit = nullptr) {
  return f.base.IsFilteredOut(f.surface, &e, fit, nullptr);
}

}  // namespace

// An entity goes only when both sides of its box are below the threshold: 4.9 by 40 stays at
// threshold 5, 4.9 by 4.9 goes.
TEST(DrawerEntity, PixelThreshold) {
  Fixture f;
  f.drawer.SetPixelThreshold(5);
  CTestEntity tall(14), small(14);
  tall.SetBox(0, 0, 4.9, 40);
  small.SetBox(0, 0, 4.9, 4.9);
  EXPECT_FALSE(Filtered(f, tall));
  EXPECT_TRUE(Filtered(f, small));
  // Through the fit: 4.9 model units at scale -2 are 9.8 pixels.
  const SVORNFitTransform fit{-2, 100, -2, 100};
  // The size in pixels uses the magnitude of the scale; with the sign left in, -9.8 would count as
  // smaller than 5.
  EXPECT_FALSE(Filtered(f, small, &fit));
  // An entity dropped by the threshold leaves no dot, although dots are on by default.
  EXPECT_EQ(f.surface.CountOf("DrawPoint"), 0u);
}

// Edges that touch still count as inside: a box starting at x = 10 stays with a clip edge at 10,
// one starting at 10 + 1e-9 goes. A box that encloses the whole rectangle stays too, so testing
// corners alone would not do.
TEST(DrawerEntity, ClipRectangle) {
  Fixture f;
  f.drawer.SetClipRectangle(0, 0, 10, 10, true);
  // With dots off, the box counts checked in the loop come from the clip test alone.
  f.drawer.SetTinyEntitiesAsDots(false);
  struct Case {
    double box[4];
    bool filtered;
  } const cases[] = {
      {{10, 0, 20, 5}, false},        {{-5, 10, 5, 12}, false},
      {{10 + 1e-9, 0, 20, 5}, true},  {{0, -3, 5, -1e-9}, true},
      {{2, 2, 3, 3}, false},          {{-100, -100, 100, 100}, false},
  };
  for (auto const& c : cases) {
    CTestEntity e(14);
    e.SetBox(c.box[0], c.box[1], c.box[2], c.box[3]);
    EXPECT_EQ(Filtered(f, e), c.filtered) << c.box[0] << "," << c.box[1];
    EXPECT_EQ(e.approximateBoxes, 1);
    EXPECT_EQ(e.exactBoxes, 0);
  }
}

// A dot needs a box under one pixel: 0.7 by 0.4 gives one, a width of exactly 1.0 does not. With
// threshold 1 the same small box is dropped first and draws nothing. Positions are truncated
// toward zero, so -3.9 and -3.2 both land on -3. A dotted entity also answers true, so that its
// renderer does not draw it again.
TEST(DrawerEntity, TinyEntitiesBecomeOneDot) {
  struct Case {
    double box[4];
    int32_t threshold;
    bool filtered;
    bool dot;
    SVORNPoint at;
  } const cases[] = {
      {{10.1, 20.2, 10.8, 20.6}, 0, true, true, {10, 20}},
      {{-3.9, -0.4, -3.2, 0.0}, 0, true, true, {-3, 0}},
      {{10.0, 20.0, 11.0, 20.2}, 0, false, false, {}},
      {{10.1, 20.2, 10.8, 20.6}, 1, true, false, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box[0] << " threshold " << c.threshold);
    Fixture f;
    f.drawer.SetPixelThreshold(c.threshold);
    // Layer 4 decides the dot's colour, which is checked below against the palette's entry for
    // that layer.
    CTestEntity e(14, 4);
    e.SetBox(c.box[0], c.box[1], c.box[2], c.box[3]);
    EXPECT_EQ(Filtered(f, e), c.filtered);
    auto points = f.surface.CallsNamed("DrawPoint");
    // This must be an ASSERT, because the code below indexes the first point.
    ASSERT_EQ(points.size(), c.dot ? 1u : 0u);
    size_t drawn = 0;  // nothing is drawn but the point
    for (auto const& call : f.surface.Calls()) drawn += call.name.rfind("Draw", 0) == 0;
    EXPECT_EQ(drawn, points.size());
    if (c.dot) {
      EXPECT_EQ(points[0].args, (std::vector<int64_t>{c.at.x, c.at.y}));
      EXPECT_EQ(points[0].pen.colour, (SVORNColour{159, 159, 95, true}));
    }
  }
}

TEST(DrawerEntity, TracksAndShapesAreDotsByTheirWholeBox) {
  // A polyline or a polygon is no dot when two of its vertices lie apart; when those it looks
  // at lie close, its whole box decides, widths included.
  struct Case {
    char const* id;
    bool polygon;
    std::vector<double> xy;
    // The width counts in the box: a track of 0.4 by 0.3 is a dot at width 0 but not at width 2.
    double width;
    bool dot;
  } const cases[] = {
      {"small square", true, {10.1, 20.1, 10.7, 20.1, 10.7, 20.7, 10.1, 20.7}, 0, true},
      {"square of 3", true, {0, 0, 3, 0, 3, 3, 0, 3}, 0, false},
      {"first and middle vertex close", true, {0, 0, 30, 0, 0.5, 0.5, 0, 30}, 0, false},
      {"short track", false, {0, 0, 0.4, 0.3}, 0, true},
      {"short wide track", false, {0, 0, 0.4, 0.3}, 2, false},
      {"long track", false, {0, 0, 5, 0}, 0, false},
      {"track whose middle vertex is close", false, {0, 0, 0.2, 0, 9, 0}, 0, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Fixture f;
    f.drawer.SetPixelThreshold(0);
    std::vector<double> xy = c.xy;
    SVORN2DBasePolygon polygon;
    SVORN2DBasePolyline polyline;
    // The cast gives both branches one common type, so the reference binds to the polygon or the
    // polyline itself and not to a copy.
    SVORN2DBaseEntity& e = c.polygon ? static_cast<SVORN2DBaseEntity&>(polygon) : polyline;
    // The count is of coordinate values, not of vertices: a square passes 8.
    ASSERT_TRUE(e.SetXYCoords(int(xy.size()), xy.data()));
    polyline.width = c.width;
    EXPECT_EQ(f.base.IsFilteredOut(f.surface, &e, nullptr, nullptr), c.dot);
    EXPECT_EQ(f.surface.CountOf("DrawPoint"), c.dot ? 1u : 0u);
  }
}

// Types 26, 33 and 34 are judged by the approximate box alone, and one such box serves both the
// clip and the size tests. Type 14 needs its exact box for the threshold and may need it for the
// dot, while the clip test takes the approximate one. With every test off, no box is made at all.
TEST(DrawerEntity, AtMostTwoBoxesPerDecision) {
  struct Case {
    int32_t type;
    int32_t threshold;
    bool clip;
    bool dots;
    int exact, approximate;
  } const cases[] = {
      {14, 3, true, true, 1, 1},  {26, 3, true, true, 0, 1}, {33, 0, true, true, 0, 1},
      {14, 0, false, true, 1, 0}, {14, 0, false, false, 0, 0}, {34, 2, false, false, 0, 1},
      // A polygon that the clip test's box shows well over a pixel across is no dot: its exact
      // box is not made.
      {14, 0, true, true, 0, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.threshold << " " << c.clip);
    Fixture f;
    f.drawer.SetPixelThreshold(c.threshold);
    f.drawer.SetClipRectangle(-1000, -1000, 1000, 1000, c.clip);
    f.drawer.SetTinyEntitiesAsDots(c.dots);
    CTestEntity e(c.type);
    // This box lies inside the clip rectangle and above each threshold, so no test ends the
    // decision early and the counts show the full cost.
    e.SetBox(0, 0, 50, 60);
    EXPECT_FALSE(Filtered(f, e));
    EXPECT_EQ(e.exactBoxes, c.exact);
    EXPECT_EQ(e.approximateBoxes, c.approximate);
  }
  // Without a box nothing is filtered.
  Fixture f;
  f.drawer.SetPixelThreshold(3);
  f.drawer.SetClipRectangle(0, 0, 1, 1, true);
  // No box is set here, so neither the threshold nor the small clip rectangle has anything to
  // judge.
  CTestEntity none(14);
  EXPECT_FALSE(Filtered(f, none));
  EXPECT_FALSE(f.base.IsFilteredOut(f.surface, nullptr, nullptr, nullptr));
}

// A layer that the map does not list is visible; only an entry of false hides.
TEST(DrawerEntity, LayerFilter) {
  Fixture f;
  f.drawer.SetLayerFilter({{1, true}, {2, false}}, true);
  CTestEntity missing(14, 7), hidden(14, 2), shown(14, 1), unnumbered(14, 2, -2);
  EXPECT_TRUE(f.base.IsLayerVisible(&missing));
  EXPECT_FALSE(f.base.IsLayerVisible(&hidden));
  EXPECT_TRUE(f.base.IsLayerVisible(&shown));
  // The third argument, -2, takes this entity out of the filter although its second names the
  // hidden layer 2.
  EXPECT_TRUE(f.base.IsLayerVisible(&unnumbered));
  // Null is not visible here, whereas IsFilteredOut answers false for null; the two cannot stand
  // in for each other.
  EXPECT_FALSE(f.base.IsLayerVisible(nullptr));
  f.drawer.SetTinyEntitiesAsDots(false);
  EXPECT_TRUE(Filtered(f, hidden));
  EXPECT_FALSE(Filtered(f, missing));
  // The entry for layer 2 is still false, but with the filter switched off it has no effect.
  f.drawer.SetLayerFilter({{2, false}}, false);
  EXPECT_TRUE(f.base.IsLayerVisible(&hidden));
}

// The placement is applied before the fit. The point (1, 2) goes to (5 - 2, 6 + 1) = (3, 7), and
// the fit makes that (16, 79). The reverse order would give other numbers.
TEST(DrawerEntity, ModelToDevice) {
  Fixture f;
  SVORN2DBaseTransformation t;
  t.translationOnly = false;
  t.m00 = 0;
  t.m01 = -1;
  t.m10 = 1;
  t.m11 = 0;
  t.tx = 5;
  t.ty = 6;
  const SVORNFitTransform fit{2, 10, -3, 100};
  double x = 1, y = 2;
  EXPECT_TRUE(f.base.ModelToDevice(x, y, &fit, &t));
  EXPECT_EQ(x, 2 * (5 - 2) + 10);
  EXPECT_EQ(y, -3 * (6 + 1) + 100);
  // Truncation toward zero, clamped, NaN as 0.
  struct Case {
    double scale;
    int32_t in;
    int32_t out;
  } const cases[] = {{0.1, -27, -2}, {0.1, 27, 2}, {1e6, 1000000, 1 << 30},
                     {-1e6, 1000000, -(1 << 30)}, {std::nan(""), 5, 0}};
  for (auto const& c : cases) {
    const SVORNFitTransform s{c.scale, 0, c.scale, 0};
    // The integer form converts its result back to a device value: 0.1 times -27 is -2.7 and
    // becomes -2, where rounding down would give -3. Products of 1e12 stop at 1 << 30, in either
    // sign.
    int32_t ix = c.in, iy = c.in;
    EXPECT_TRUE(f.base.ModelToDevice(ix, iy, &s, nullptr));
    EXPECT_EQ(ix, c.out) << c.scale << " " << c.in;
    EXPECT_EQ(iy, c.out);
  }
  EXPECT_EQ(VORNDeviceValue(-2.7), -2);
  EXPECT_EQ(VORNDeviceValue(1e12), 1 << 30);
  EXPECT_EQ(VORNDeviceValue(-INFINITY), -(1 << 30));
  EXPECT_EQ(VORNDeviceValue(std::nan("")), 0);
  // In the polar view the centre has angle 0 whatever the range.
  f.drawer.params.polarView = true;
  f.drawer.params.polarTransformation.centerX = 3;
  f.drawer.params.polarTransformation.centerY = -4;
  for (int range = 0; range <= 10; ++range) {
    f.drawer.params.polarTransformation.angleRange = enumPolarSystemAngleRange(range);
    double px = 3, py = -4;
    f.base.ModelToDevice(px, py, nullptr, nullptr);
    EXPECT_EQ(px, 0.0) << range;
    EXPECT_EQ(py, 0.0) << range;
  }
  // Away from the centre: x is the angle, y the radius.
  f.drawer.params.polarTransformation.angleRange = PolarAngleRangePlain;
  // The point lies 2 straight above the centre (3, -4), hence a quarter turn and radius 2.
  double px = 3, py = -2;
  f.base.ModelToDevice(px, py, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(px, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(py, 2.0);
}

// The sweep runs counterclockwise from the first vector to the second and is never negative here:
// the way back from (0, 1) to (1, 0) is three quarters of a turn. Length does not matter, so (2,
// 2) and (1, 1) give exactly 0.
TEST(DrawerEntity, SweepAngleAndBase) {
  Fixture f;
  EXPECT_DOUBLE_EQ(f.base.GetSweepAngle(1, 0, 0, 1), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(f.base.GetSweepAngle(0, 1, 1, 0), 3 * std::numbers::pi / 2);
  EXPECT_EQ(f.base.GetSweepAngle(2, 2, 1, 1), 0.0);
  CTestEntity e(14);
  EXPECT_FALSE(f.base.Draw(f.surface, &e, nullptr, nullptr));
  EXPECT_FALSE(f.base.IsReservedQuery());
  EXPECT_EQ(f.base.drawer, &f.drawer);
}

// The renderers take an entity as the class its type code and class bit name; when the two
// disagree the cast decides, so a point with a foreign code is still a point and an entity
// that only claims the code is none.
TEST(DrawerEntity, EntityClassFromCodeAndBit) {
  SVORN2DBasePoint point;
  SVORN2DBasePoint recoded;
  // Only the code changes; the object keeps its class, so the cast still finds a point.
  recoded.entityType = BaseEntityPolygon;
  CTestEntity claimsPoint(BaseEntityPoint);
  SVORN2DBaseCircle circle;
  struct SCase {
    char const* name;
    SVORNBaseEntity* entity;
    bool isPoint;
  };
  const SCase cases[] = {
      {"a point", &point, true},
      {"a point with another code", &recoded, true},
      {"the point code on another class", &claimsPoint, false},
      {"a circle", &circle, false},
      {"nothing", nullptr, false},
  };
  for (SCase const& c : cases) {
    SVORN2DBasePoint* as =
        VORNEntityAs<SVORN2DBasePoint>(c.entity, BaseEntityPoint, VORN_FLAG_POINT);
    EXPECT_EQ(as != nullptr, c.isPoint) << c.name;
    // The pointer that comes back must be the same object seen as its own class, not a converted
    // copy.
    if (as) EXPECT_EQ(static_cast<SVORNBaseEntity*>(as), c.entity) << c.name;
  }
}
