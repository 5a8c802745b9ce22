// One scene of every renderer, drawn on white with AND and on black with OR and written to
// build/test-output/renderers/ for a person to look at; and hostile values for every renderer.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene_fixture.h"

using namespace render_test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string OutputPath(char const* name) {
  const std::string dir = QUILLON_RENDER_OUTPUT_DIR;
  ::mkdir(dir.c_str(), 0755);
  return dir + "/" + name;
}

}  // namespace

TEST(RenderScene, AndOnWhiteAndOrOnBlack) {
  SRendererScene scene;
  for (bool orMode : {false, true}) {
    SCOPED_TRACE(orMode ? "OR" : "AND");
    CVORNRasterSurface raster;
    scene.Render(raster, orMode);
    ASSERT_EQ(raster.Width(), SRendererScene::kWidth);
    EXPECT_TRUE(raster.WritePNG(OutputPath(orMode ? "scene_or_black.png" : "scene_and_white.png")));
    const uint32_t background = orMode ? 0x000000 : 0xFFFFFF;
    // The clear flash at model (220, 20), device (440, 360), leaves the neutral colour over
    // the dark rectangle under it (but for the grid point at its centre); the dark flashes
    // beside it are inked.
    auto inkedAround = [&](int cx, int cy) {
      int n = 0;
      for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x)
          n += (x != cx || y != cy) && raster.Pixel(x, y) != background;
      return n;
    };
    EXPECT_EQ(inkedAround(440, 360), 0);
    EXPECT_GT(inkedAround(400, 360), 10);
    EXPECT_GT(inkedAround(480, 360), 10);
    // The filled circle's centre (160, 90) -> (320, 220) carries stipple pixels of layer 6.
    int inked = 0;
    for (int y = 210; y < 230; ++y)
      for (int x = 310; x < 330; ++x) inked += raster.Pixel(x, y) != background;
    EXPECT_GT(inked, 20);
    EXPECT_LT(inked, 400);
  }
  // The scene changed nothing it does not own but the grid copy's steps.
  EXPECT_EQ(scene.grid.displayedStepX, 0.0);
}

TEST(RenderBadInput, RefusedOrDrawnCleanly) {
  SRenderFixture f;
  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(64, 64));
  raster.Fill(0xFFFFFF);
  auto both = [&](SVORNBaseEntity* e) {
    const bool recorded = f.Draw(e);
    const bool rastered = f.drawer.DrawEntity(raster, e, &f.fit, nullptr);
    EXPECT_EQ(recorded, rastered);
    return recorded;
  };
  // NaN and huge radii, half axes and widths.
  for (double bad : {kNaN, 1e300, -1e300, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    auto circle = std::make_unique<SVORN2DBaseCircle>();
    double c[2] = {10, 10};
    circle->SetXYCoords(2, c);
    circle->radius = bad;
    both(circle.get());
    circle->radius = 5;
    circle->penWidth = bad;
    circle->filled = false;
    both(circle.get());
    for (int type : {BaseEntityEllipse, BaseEntityEllipticArc, BaseEntityOval, BaseEntityObround}) {
      std::unique_ptr<SVORN2DBaseEntity> e;
      if (type == BaseEntityEllipse) e = std::make_unique<SVORN2DBaseEllipse>();
      if (type == BaseEntityEllipticArc) e = std::make_unique<SVORN2DBaseEllipticArc>();
      if (type == BaseEntityOval) e = std::make_unique<SVORN2DBaseOval>();
      if (type == BaseEntityObround) e = std::make_unique<SVORN2DBaseObround>();
      double xy[4] = {10, 10, 20, 10};
      e->SetXYCoords(4, xy);
      auto set = [&](double a, double b) {
        if (auto* el = dynamic_cast<SVORN2DBaseEllipse*>(e.get())) {
          el->halfMajorAxis = a;
          el->halfMinorAxis = b;
        } else if (auto* ov = dynamic_cast<SVORN2DBaseOval*>(e.get())) {
          ov->halfMajorAxis = a;
          ov->halfMinorAxis = b;
        } else if (auto* ob = dynamic_cast<SVORN2DBaseObround*>(e.get())) {
          ob->halfMajorAxis = a;
          ob->halfMinorAxis = b;
        }
      };
      set(bad, 3);
      both(e.get());
      set(3, bad);
      both(e.get());
    }
    auto point = MakePoint(10, 10);
    point->width = bad;
    EXPECT_TRUE(both(point.get()));
  }
  // An aperture that holds itself: drawn once, the inner placement refused.
  auto* square = NewSquare(-1, -1, 1, 2);
  std::unique_ptr<SVORN2DBaseAperture> aperture(NewAperture({square, nullptr}));
  aperture->numShapes = 2;
  aperture->shapes[1] = aperture.get();
  auto flash = MakePoint(20, 20);
  flash->flashAperture = aperture.get();
  f.surface.ClearCalls();
  EXPECT_TRUE(both(flash.get()));
  EXPECT_EQ(f.surface.CountOf("DrawPolygon"), 1u);
  aperture->shapes[1] = nullptr;
  // A structure holding itself.
  std::unique_ptr<SVORN2DBaseStructure> self(NewStructure({NewSquare(0, 0), nullptr}));
  self->children[1] = self.get();
  f.surface.ClearCalls();
  EXPECT_TRUE(both(self.get()));
  EXPECT_EQ(f.surface.CountOf("DrawPolygon"), 1u);
  self->children[1] = nullptr;
}
