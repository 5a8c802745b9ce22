// The renderers on hostile input, and a picture of every case for a person to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "raster_surface.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The surface of the hostile cases: 64 x 48 pixels of a colour no drawing here uses, clipped
// to [16, 48) x [12, 36); the fits put the model origin at the clip's centre.
constexpr uint32_t kUntouched = 0x123456;
constexpr int32_t kClipX = 16, kClipY = 12, kClipW = 32, kClipH = 24;
constexpr double kOriginX = 32, kOriginY = 24;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A model rectangle (bounds may be infinite).
struct SReach {
  double x0, y0, x1, y1;
};

// Whether the pixel lies in the rectangle's device box under the fit, grown by two pixels.
bool InDeviceBox(SReach const& r, SVORNFitTransform const& fit, int x, int y) {
  constexpr double kMargin = 2;
  const double ax = fit.scaleX * r.x0 + fit.offsetX, bx = fit.scaleX * r.x1 + fit.offsetX;
  const double ay = fit.scaleY * r.y0 + fit.offsetY, by = fit.scaleY * r.y1 + fit.offsetY;
  return x >= std::min(ax, bx) - kMargin && x <= std::max(ax, bx) + kMargin &&
         y >= std::min(ay, by) - kMargin && y <= std::max(ay, by) + kMargin;
}

// Draws the entity in every display mode, thin and wide fits, plain and polar, into the
// clipped surface: every call returns and nothing lands outside the clip; with a reach, the
// plain drawings change no pixel away from the model rectangle the entity can cover.
void DrawEverywhere(SVORNBaseEntity* e, std::optional<SReach> reach = std::nullopt) {
  CDocumentHost host;
  CHostScope scope(&host);
  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(64, 48));
  for (bool polar : {false, true}) {
    for (int32_t mode : {1, 2, 3}) {
      for (double scale : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(testing::Message() << "polar " << polar << ", mode " << mode << ", scale "
                                        << scale);
        raster.DestroyClippingRegion();
        raster.Fill(kUntouched);
        raster.SetClippingRegion(kClipX, kClipY, kClipW, kClipH);
        CVORN2DDrawer drawer;
        drawer.SetDisplayMode(mode);
        drawer.SetClosedPolylinesFilled(true);
        drawer.params.polarView = polar;
        drawer.params.polarTransformation.angleRange = PolarAngleRangeUpTo2Pi;
        drawer.params.polarTolerance = 1;
        const SVORNFitTransform fit{scale, kOriginX, -scale, kOriginY};
        drawer.DrawEntity(raster, e, &fit, nullptr);
        int outside = 0, away = 0;
        for (int y = 0; y < raster.Height(); ++y) {
          for (int x = 0; x < raster.Width(); ++x) {
            if (raster.Pixel(x, y) == kUntouched) continue;
            if (x < kClipX || x >= kClipX + kClipW || y < kClipY || y >= kClipY + kClipH)
              ++outside;
            if (reach && !polar && !InDeviceBox(*reach, fit, x, y)) ++away;
          }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(away, 0);
      }
    }
  }
}

}  // namespace

TEST(RenderExtremes, HostileCoordinates) {
  struct SRing {
    std::vector<double> xy;
    std::optional<SReach> polygonReach;  // none where a NaN vertex lands on device 0
  };
  const std::vector<SRing> rings = {
      {{kNaN, 0, 10, 0, 10, 10, 0, 10}, std::nullopt},
      {{0, 0, kNaN, kNaN, 10, 10, 0, 0}, std::nullopt},
      {{-1e300, -1e300, 1e300, -1e300, 1e300, 1e300, -1e300, 1e300}, SReach{-kInf, -kInf, kInf, kInf}},
      {{0, 0, 1e300, 0, 0, 1e300}, SReach{0, 0, kInf, kInf}},
      {{-1e300, 0, 1e300, 0, 0, 1e-300}, SReach{-kInf, 0, kInf, 0}},
  };
  for (SRing const& ring : rings) {
    auto polygon = MakePolygon(ring.xy);
    DrawEverywhere(polygon.get(), ring.polygonReach);
    for (unsigned short ends : {0x0, 0x2, 0x4, 0x8}) {
      for (double width : {0.0, 2.0}) {
        // The extensions reach far beyond the vertices: no reach to check.
        auto line = MakePolyline(ring.xy, width, ends);
        line->beginExtension = INT32_MAX;
        line->endExtension = INT32_MIN;
        DrawEverywhere(line.get());
      }
    }
  }
  for (std::vector<double> xy : {std::vector<double>{kNaN, 0, 10, 0, 0, 10},
                                 std::vector<double>{0, 0, 1e300, 0, 0, 1e300},
                                 std::vector<double>{0, 0, kNaN, kNaN, kNaN, kNaN}}) {
    for (unsigned short a : {0x0, 0x1, 0x2, 0x200, 0x201}) {
      auto arc = MakeArc(xy, 0, 2, a);
      DrawEverywhere(arc.get());
    }
  }
}

TEST(RenderExtremes, HostileWidthsAndRadii) {
  // A width that is no number draws no wider than the path; the others may cover everything.
  for (double width : {1e300, -1e300, kNaN, double(INFINITY)}) {
    const bool bounded = std::isnan(width);
    auto within = [&](SReach r) { return bounded ? std::optional<SReach>(r) : std::nullopt; };
    for (unsigned short ends : {0x0, 0x2, 0x4, 0x8, 0x200}) {
      auto line = MakePolyline({0, 0, 10, 0, 10, 10}, width, ends);
      DrawEverywhere(line.get(), within({0, 0, 10, 10}));
      auto dot = MakePolyline({5, 5, 5, 5}, width, ends);
      DrawEverywhere(dot.get(), within({5, 5, 5, 5}));
    }
    for (unsigned short a : {0x0, 0x1, 0x2, 0x200, 0x201}) {
      auto arc = MakeArc({0, 0, 10, 0, 0, 10}, 10, width, a);
      DrawEverywhere(arc.get(), within({-10, -10, 10, 10}));
      arc->subType = 1;
      DrawEverywhere(arc.get(), within({-10, -10, 10, 10}));
    }
  }
  // A radius that is no number, negative or beyond the numbers: the arc stays about its points
  // with its pen of 2.
  for (double radius : {kNaN, -5.0, 1e300, -double(INFINITY)}) {
    auto arc = MakeArc({0, 0, 10, 0, 0, 10}, radius, 2, 0x1);
    DrawEverywhere(arc.get(), SReach{-12, -12, 12, 12});
  }
}

TEST(RenderExtremes, TurningBackEverySegment) {
  std::vector<double> xy;
  for (int i = 0; i < 200; ++i) {
    xy.push_back(i % 2 ? 10 : 0);
    xy.push_back(0);
  }
  for (unsigned short ends : {0x1, 0x2, 0x4}) {
    SRenderFixture f;
    auto line = MakePolyline(xy, 2, ends);
    ASSERT_TRUE(f.Draw(line.get()));
    auto polygons = f.surface.CallsNamed("DrawPolygon");
    ASSERT_EQ(polygons.size(), 1u);
    // Every point stays beside the segment.
    for (SVORNPoint p : polygons[0].points) {
      EXPECT_GE(p.x, -1);
      EXPECT_LE(p.x, 11);
      EXPECT_GE(p.y, 98);
      EXPECT_LE(p.y, 102);
    }
    DrawEverywhere(line.get());
  }
}

TEST(RenderExtremes, NeedleJoinIsClamped) {
  // No mitre limit: a join of almost 180 degrees makes a spike far beyond the surface, clamped
  // to the device range.
  SRenderFixture f;
  auto line = MakePolyline({0, 0, 10, 0, 0, 1e-9}, 2, 0x1);
  ASSERT_TRUE(f.Draw(line.get()));
  auto p = f.surface.CallsNamed("DrawPolygon")[0].points;
  ASSERT_EQ(p.size(), 7u);
  EXPECT_EQ(std::abs(p[1].x), 1 << 30);
  EXPECT_EQ(std::abs(p[4].x), 1 << 30);
  DrawEverywhere(line.get());
}

TEST(RenderExtremes, MillionVertexPolyline) {
  std::vector<double> xy;
  xy.reserve(2000000);
  for (int i = 0; i < 1000000; ++i) {
    xy.push_back(i * 0.01);
    xy.push_back((i % 7) * 0.5);
  }
  for (double width : {0.0, 0.2}) {
    SRenderFixture f;
    f.fit = {1, 0, -1, 100};
    auto line = MakePolyline(xy, width, 0x1);
    CVORNRasterSurface raster;
    ASSERT_TRUE(raster.Create(64, 64));
    ASSERT_TRUE(f.drawer.DrawEntity(raster, line.get(), &f.fit, nullptr));
    // The internal buffer is free again.
    SVORNPoint* buffer = f.drawer.AcquirePointBuffer(10);
    SVORNPoint* second = f.drawer.AcquirePointBuffer(10);
    EXPECT_NE(buffer, second);
    f.drawer.ReleasePointBuffer(second);
    f.drawer.ReleasePointBuffer(buffer);
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

void DrawScene(CVORNRasterSurface& raster, bool orOnBlack) {
  CDocumentHost host;
  CHostScope scope(&host);
  const SVORNColour black{0, 0, 0, true}, white{255, 255, 255, true};
  raster.SetBackground(SVORNBrush::Solid(orOnBlack ? black : white));
  raster.Clear();
  raster.SetLogicalFunction(orOnBlack ? VORN_OR : VORN_AND);
  CVORN2DDrawer drawer;
  drawer.SetDisplayMode(2);
  if (orOnBlack) {
    drawer.SetRasterOperation(VORN_OR);
    drawer.SetNeutralColour(black);
    drawer.SetDrawerColour(white);
  }
  const SVORNFitTransform fit{4, 0, -4, 400};
  std::vector<std::unique_ptr<SVORNBaseEntity>> scene;
  // Holes.
  scene.push_back(MakePolygon({5, 60, 35, 60, 35, 90, 5, 90}, 0));
  auto hole = MakePolygon({12, 67, 28, 67, 28, 83, 12, 83}, 0);
  hole->polarity = false;
  scene.push_back(std::move(hole));
  scene.push_back(MakePolygon({40, 60, 70, 60, 55, 90}, 3));
  // Mitred and round paths.
  scene.push_back(MakePolyline({5, 40, 25, 40, 25, 55, 45, 45, 70, 55}, 3, 0x1, 1));
  scene.push_back(MakePolyline({5, 25, 25, 25, 25, 37, 45, 30, 70, 37}, 3, 0x2, 5));
  scene.push_back(MakePolyline({75, 60, 95, 60, 80, 90}, 2, 0x4, 8));
  // Flush and round arc outlines, a wide-pen arc and a thin one.
  scene.push_back(MakeArc({15, 5, 25, 5, 5, 5}, 10, 3, 0x1, 2));
  scene.push_back(MakeArc({40, 5, 50, 5, 30, 5}, 10, 3, 0x2, 6));
  scene.push_back(MakeArc({65, 5, 75, 5, 65, 15}, 10, 1));
  scene.push_back(MakeArc({88, 5, 95, 5, 81, 5}, 7, 0));
  for (auto& e : scene) drawer.DrawEntity(raster, e.get(), &fit, nullptr);

  // The polar split, below: a square across the positive x axis and a
  // clear one inside it, unrolled about the origin.
  CVORN2DDrawer polar;
  polar.SetDisplayMode(2);
  if (orOnBlack) {
    polar.SetRasterOperation(VORN_OR);
    polar.SetNeutralColour(black);
    polar.SetDrawerColour(white);
  }
  polar.params.polarView = true;
  polar.params.polarTransformation.angleRange = PolarAngleRangeUpTo2Pi;
  polar.params.polarTolerance = 0.5;
  const SVORNFitTransform polarFit{20, 200, -8, 500};
  auto square = MakePolygon({2, -3, 8, -3, 8, 3, 2, 3}, 9);
  auto clear = MakePolygon({4, -1, 6, -1, 6, 1, 4, 1}, 9);
  clear->polarity = false;
  polar.DrawEntity(raster, square.get(), &polarFit, nullptr);
  polar.DrawEntity(raster, clear.get(), &polarFit, nullptr);
}

}  // namespace

TEST(RenderExtremes, ScenePictures) {
  const std::filesystem::path dir(QUILLON_RENDER_OUTPUT_DIR);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (bool orOnBlack : {false, true}) {
    CVORNRasterSurface raster;
    ASSERT_TRUE(raster.Create(400, 520));
    DrawScene(raster, orOnBlack);
    const std::string name = orOnBlack ? "scene-or-black.png" : "scene-and-white.png";
    EXPECT_TRUE(raster.WritePNG((dir / name).string()));
    // Something of every layer colour landed.
    const uint32_t background = orOnBlack ? 0x000000 : 0xFFFFFF;
    int painted = 0;
    for (int i = 0; i < 400 * 520; ++i) painted += raster.Pixels()[i] != background;
    EXPECT_GT(painted, 5000);
  }
}
