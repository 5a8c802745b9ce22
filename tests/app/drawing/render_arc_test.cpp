// The arc renderer: thin arcs as polylines, wide pens, outlines and the degenerate cases.

#include <gtest/gtest.h>

#include <cmath>

#include "aperture.h"
#include "raster_surface.h"
#include "render_fixture.h"
#include "render_arc.h"

using namespace render_test;

namespace {

// Quarter of radius 10 about the origin, from (10, 0) to (0, 10).
const std::vector<double> kQuarter = {0, 0, 10, 0, 0, 10};

}  // namespace

TEST(RenderArc, RefusesOtherPointCounts) {
  // Four values hold two points and eight hold four, one fewer and one more than the centre, start
  // and end an arc needs, so both sides of the accepted count are tried.
  for (std::vector<double> xy : {std::vector<double>{0, 0, 10, 0},
                                 std::vector<double>{0, 0, 10, 0, 0, 10, 5, 5}}) {
    SRenderFixture f;
    // With the dot test off, a small arc cannot be answered with a dot, and the refusal has to
    // come from the point count.
    f.drawer.SetTinyEntitiesAsDots(false);
    auto arc = MakeArc(xy, 10, 0);
    EXPECT_FALSE(f.Draw(arc.get()));
    EXPECT_TRUE(f.Drawings().empty());
    EXPECT_EQ(f.drawer.drawnCount, 0u);
  }
}

TEST(RenderArc, ThinArcsArePolylines) {
  struct Case {
    double radius;
    double scale;
    size_t points;
  };
  // The number of points follows the radius in pixels: 3 gives 5, 20 gives 20 and 100 gives 32.
  // Radius 10 at scale 0.3 and radius 3 at scale 1 both come to 3 pixels and so get the same
  // count.
  for (Case c : {Case{10, 0.3, 5}, Case{10, 10, 32}, Case{3, 1, 5}, Case{20, 1, 20}}) {
    SCOPED_TRACE(c.radius * c.scale);
    SRenderFixture f;
    f.fit = {c.scale, 0, -c.scale, 100};
    auto arc = MakeArc({0, 0, c.radius, 0, 0, c.radius}, c.radius, 0);
    ASSERT_TRUE(f.Draw(arc.get()));
    auto lines = f.surface.CallsNamed("DrawLines");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.size(), c.points);
    EXPECT_EQ(f.drawer.drawnCount, 2u);  // the temporary polyline is counted too
  }
  // Radius 0: the mean distance of start (5) and end (7) from the centre. The renderer keeps
  // it to itself (without the dot test no box query derives it either).
  SRenderFixture f;
  f.drawer.SetTinyEntitiesAsDots(false);
  // The mean of 5 and 7 is 6, which is 60 pixels at this scale. The centre lands on (0, 1000),
  // which is why 1000 is subtracted from y below.
  f.fit = {10, 0, -10, 1000};
  auto arc = MakeArc({0, 0, 5, 0, 0, 7}, 0, 0);
  ASSERT_TRUE(f.Draw(arc.get()));
  auto points = f.surface.CallsNamed("DrawLines")[0].points;
  ASSERT_EQ(points.size(), 32u);
  // The first and last points are left out because the given start and end lie 50 and 70 pixels
  // from the centre, not 60. The tolerance of 1.5 leaves room for rounding to whole pixels.
  for (size_t i = 1; i + 1 < points.size(); ++i)
    EXPECT_NEAR(std::hypot(points[i].x, points[i].y - 1000.0), 60, 1.5) << i;
  EXPECT_EQ(arc->GetRadius(), 0);
}

TEST(RenderArc, WidePens) {
  {
    SCOPED_TRACE("subtype 1 under a pixel");
    SRenderFixture f;
    // A width of 0.3 at scale 1 is less than a pixel. Subtype 1 still goes to DrawArc, with pen
    // width 0, instead of becoming a polyline.
    auto arc = MakeArc(kQuarter, 10, 0.3);
    arc->subType = 1;
    ASSERT_TRUE(f.Draw(arc.get()));
    auto arcs = f.surface.CallsNamed("DrawArc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].pen.width, 0);
  }
  for (double scale : {1.0, 10.0}) {
    SCOPED_TRACE(scale);
    SRenderFixture f;
    f.fit = {scale, 0, -scale, 1000};
    // With 0x200 the width of 4 is in device pixels, so the pen stays 4 at scale 10, where a width
    // in model units would be 40.
    auto arc = MakeArc(kQuarter, 10, 4, 0x200);
    ASSERT_TRUE(f.Draw(arc.get()));
    auto arcs = f.surface.CallsNamed("DrawArc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].pen.width, 4);
    EXPECT_EQ(f.surface.GetPen().width, 0);  // set back
    // The usual fit mirrors y: DrawArc(S, E, C).
    const int s = int(10 * scale);
    // At scale 10, s is 100: the start is (100, 1000), the end (0, 900) and the centre (0, 1000).
    EXPECT_EQ(arcs[0].args, (std::vector<int64_t>{s, 1000, 0, 1000 - s, 0, 1000}));
  }
  {
    SCOPED_TRACE("a fit that keeps y up draws from E to S");
    SRenderFixture f;
    f.fit = {1, 0, 1, 0};
    auto arc = MakeArc(kQuarter, 10, 4);
    ASSERT_TRUE(f.Draw(arc.get()));
    // The end (0, 10) now comes before the start (10, 0). Without the swap this fit, which does
    // not mirror y, would show the other three quarters of the circle.
    EXPECT_EQ(f.surface.CallsNamed("DrawArc")[0].args,
              (std::vector<int64_t>{0, 10, 10, 0, 0, 0}));
  }
  {
    SCOPED_TRACE("0x200 at a zoom where pw s sx < 1 is thin");
    SRenderFixture f;
    // 4 * 0.2 = 0.8, below one pixel, so even a pen given in device pixels falls back to the
    // polyline.
    f.fit = {0.2, 0, -0.2, 100};
    auto arc = MakeArc(kQuarter, 10, 4, 0x200);
    ASSERT_TRUE(f.Draw(arc.get()));
    EXPECT_EQ(f.surface.CountOf("DrawArc"), 0u);
    EXPECT_EQ(f.surface.CountOf("DrawLines"), 1u);
  }
}

TEST(RenderArc, WidePenPixelsShowTheSameQuarter) {
  // The usual fit (y down) and a fit that keeps y up show mirror images of one quarter.
  CVORNRasterSurface down, up;
  for (auto* raster : {&down, &up}) {
    ASSERT_TRUE(raster->Create(21, 21));
    // On a white ground AND can only darken, so every pixel that is no longer white was painted by
    // the arc.
    raster->SetBackground(SVORNBrush::Solid({255, 255, 255, true}));
    raster->Clear();
    raster->SetLogicalFunction(VORN_AND);
  }
  // The outer edge is at 6 + 1.5 = 7.5 from the centre (10, 10), so the whole stroke fits on the
  // 21 by 21 surface under both fits.
  auto arc = MakeArc({10, 10, 16, 10, 10, 16}, 6, 3);
  arc->subType = 1;
  for (auto* raster : {&down, &up}) {
    CVORN2DDrawer drawer;
    drawer.SetDisplayMode(2);
    // The first fit puts model y on row 20 - y and the second on row y, so row y of one picture
    // must equal row 20 - y of the other.
    const SVORNFitTransform fit = raster == &down ? SVORNFitTransform{1, 0, -1, 20}
                                                  : SVORNFitTransform{1, 0, 1, 0};
    ASSERT_TRUE(drawer.DrawEntity(*raster, arc.get(), &fit, nullptr));
  }
  int painted = 0;
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 21; ++x) {
      const uint32_t d = down.Pixels()[y * 21 + x];
      EXPECT_EQ(d, up.Pixels()[(20 - y) * 21 + x]) << x << "," << y;
      if (d != 0xFFFFFF) {
        ++painted;
        EXPECT_GE(x, 10);  // right of the centre
        EXPECT_LE(y, 10);  // above it on screen: the model's first quadrant
      }
    }
  }
  // Two blank pictures would also be mirror images, so a minimum of painted pixels is needed for
  // the comparison to mean anything.
  EXPECT_GT(painted, 10);
}

TEST(RenderArc, WidePenNeverFillsTheSector) {
  // Filled mode with the layer's stipple: inside the stroke nothing changes.
  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(40, 40));
  raster.SetBackground(SVORNBrush::Solid({255, 255, 255, true}));
  raster.Clear();
  raster.SetLogicalFunction(VORN_AND);
  CVORN2DDrawer drawer;
  drawer.SetDisplayMode(2);
  const SVORNFitTransform fit{1, 0, -1, 40};
  auto arc = MakeArc({5, 5, 35, 5, 5, 35}, 30, 4);
  ASSERT_TRUE(drawer.DrawEntity(raster, arc.get(), &fit, nullptr));
  // The stipple brush is still selected on the surface, so a call that filled the sector would
  // leave visible marks inside the stroke.
  EXPECT_EQ(raster.GetBrush().style, VORN_BRUSH_STIPPLE);
  int stroke = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The fit puts the model centre (5, 5) at pixel (5, 35).
      const double d = std::hypot(x - 5, y - 35);
      const uint32_t p = raster.Pixels()[y * 40 + x];
      // Half the pen is 2 and one more pixel allows for rounding, so pixels nearer than 27 to the
      // centre must still be white.
      if (d < 30 - 2 - 1) {
        EXPECT_EQ(p, 0xFFFFFFu) << x << "," << y;
      }
      if (p != 0xFFFFFF) ++stroke;
    }
  }
  EXPECT_GT(stroke, 100);
}

TEST(RenderArc, Outlines) {
  struct Case {
    char const* name;
    unsigned short attribute;
    double radius, pen, scale;
    int32_t mode;
    char const* call;
    size_t points;
  };
  // A flush outline has 10 outer points, 10 inner points and a closing one, 21 in all. The round
  // one adds caps: 20 + 10 - 3 = 27. The count of 93 fits the same formula with 32 points a side
  // and 16 a cap. Mode 1 draws lines where modes 2 and 3 draw a polygon.
  const Case cases[] = {
      {"flush", 0x1, 10, 2, 1, 2, "DrawPolygon", 2 * 10 + 1},
      {"flush, outlined", 0x1, 10, 2, 1, 1, "DrawLines", 2 * 10 + 1},
      {"flush, solid", 0x1, 10, 2, 1, 3, "DrawPolygon", 2 * 10 + 1},
      {"round, few points", 0x2, 10, 2, 1, 2, "DrawPolygon", 2 * 10 + 2 * 5 - 3},
      {"round, most points", 0x2, 100, 40, 1, 2, "DrawPolygon", 93},
      {"flush wins", 0x3, 10, 2, 1, 2, "DrawPolygon", 2 * 10 + 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SRenderFixture f;
    f.fit = {c.scale, 0, -c.scale, 1000};
    f.drawer.SetDisplayMode(c.mode);
    auto arc = MakeArc({0, 0, c.radius, 0, 0, c.radius}, c.radius, c.pen, c.attribute);
    ASSERT_TRUE(f.Draw(arc.get()));
    auto drawings = f.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].name, c.call);
    EXPECT_EQ(drawings[0].points.size(), c.points);
    // DrawLines does not close a figure by itself, so the outline repeats its first point at the
    // end.
    EXPECT_EQ(drawings[0].points.front(), drawings[0].points.back());
  }
}

TEST(RenderArc, DevicePixelOutlineWidth) {
  // 0x200: the outline is 4 device pixels wide along x at every zoom that draws it wide.
  for (double scale : {1.0, 3.0, 25.0}) {
    SCOPED_TRACE(scale);
    SRenderFixture f;
    f.fit = {scale, 0, -scale, 1000};
    // 0x201 joins the device-pixel width 0x200 with the flush end 0x1, so at scale 25 the pen
    // covers only 4 / 25 = 0.16 model units.
    auto arc = MakeArc(kQuarter, 10, 4, 0x201);
    ASSERT_TRUE(f.Draw(arc.get()));
    auto p = f.surface.CallsNamed("DrawPolygon")[0].points;
    // Point 0 is the outer start, the point before the closing one the inner start.
    const SVORNPoint outer = p[0], inner = p[p.size() - 2];
    EXPECT_EQ(outer.y, inner.y);
    EXPECT_NEAR(outer.x - inner.x, 4, 1);
  }
}

TEST(RenderArc, PenWiderThanTheDiameter) {
  // r - w/2 < 0: the inner points lie beyond the centre, with no special case.
  SRenderFixture f;
  f.fit = {10, 0, -10, 1000};
  auto arc = MakeArc(kQuarter, 10, 30, 0x1);
  ASSERT_TRUE(f.Draw(arc.get()));
  auto p = f.surface.CallsNamed("DrawPolygon")[0].points;
  const SVORNPoint innerStart = p[p.size() - 2];
  EXPECT_EQ(innerStart, (SVORNPoint{-50, 1000}));  // (10 - 15) * 10
  // The outer radius is 10 + 15 = 25, or 250 pixels.
  EXPECT_EQ(p[0], (SVORNPoint{250, 1000}));
}

TEST(RenderArc, DegenerateArcs) {
  {
    SCOPED_TRACE("centre = start = end: one point");
    SRenderFixture f;
    f.drawer.SetTinyEntitiesAsDots(false);
    auto arc = MakeArc({3, 4, 3, 4, 3, 4}, 0, 2);
    EXPECT_TRUE(f.Draw(arc.get()));
    auto drawings = f.Drawings();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].name, "DrawPoint");
    // The usual fit of the fixture takes y to 100 - y, so 4 becomes 96.
    EXPECT_EQ(drawings[0].args, (std::vector<int64_t>{3, 96}));
  }
  {
    SCOPED_TRACE("0x200 under a placement of magnification 0");
    SVORN2DBaseAperture aperture;
    SRenderFixture f;
    f.drawer.SetTinyEntitiesAsDots(false);
    f.drawer.currentToolAperture = &aperture;  // wide by the tool, though nothing has a size
    SVORN2DBaseTransformation zero;
    // The flag has to be off for the zero matrix to count; a translation-only placement would just
    // move the arc.
    zero.translationOnly = false;
    zero.m00 = zero.m01 = zero.m10 = zero.m11 = 0;
    zero.tx = 7;
    zero.ty = 8;
    for (unsigned short ends : {0x201, 0x202}) {
      auto arc = MakeArc(kQuarter, 10, 4, ends);
      // Calls from the first end style would otherwise be counted with those of the second.
      f.surface.ClearCalls();
      EXPECT_TRUE(f.Draw(arc.get(), &zero));
      auto polygons = f.surface.CallsNamed("DrawPolygon");
      ASSERT_EQ(polygons.size(), 1u);
      // The zero matrix takes each point to the translation (7, 8), which the fit turns into (7,
      // 92). The polygon is still drawn, with all its points in one place.
      for (SVORNPoint p : polygons[0].points) EXPECT_EQ(p, (SVORNPoint{7, 92}));
    }
  }
}
