// Four threads, each with its own drawer context and surface, draw one shared set of entities.
// The pictures equal a single-threaded drawing; under the thread sanitizer no race is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "raster_surface.h"
#include "render_fixture.h"
#include "scene_fixture.h"

using namespace render_test;

namespace {

// Twenty groups of six entities, on a grid of five columns and four rows spaced 30 units apart.
// The scene owns the entities, and the drawers get plain pointers, so it must outlive every Render
// call on it.
struct SScene {
  SScene() {
    auto add = [&](std::unique_ptr<SVORNBaseEntity> e) { entities.push_back(std::move(e)); };
    for (int i = 0; i < 20; ++i) {
      const double x = 5 + (i % 5) * 30, y = 5 + (i / 5) * 30;
      add(MakePolygon({x, y, x + 20, y, x + 20, y + 20, x, y + 20}, i));
      auto hole = MakePolygon({x + 5, y + 5, x + 15, y + 5, x + 15, y + 15, x + 5, y + 15}, i);
      hole->polarity = false;
      add(std::move(hole));
      add(MakePolyline({x, y, x + 25, y + 10, x + 5, y + 25}, 2, uint16_t(1 << (i % 4)), i));
      auto bulged = MakePolyline({x, y + 25, x + 25, y + 25}, 1, 0x2, i);
      double bulges[2] = {0.5, 0};
      bulged->SetBulges(2, bulges);
      add(std::move(bulged));
      // Radius 0: derived on first use by every thread at once.
      add(MakeArc({x + 10, y + 10, x + 20, y + 10, x + 10, y + 20}, 0, 1 + i % 3,
                  uint16_t(i % 3), i));
      // Across the positive x axis of the polar view, split in every context.
      add(MakePolygon({x - 300, y - 200, x - 100, y - 200, x - 100, y + 200, x - 300, y + 200}, i));
    }
  }
  std::vector<std::unique_ptr<SVORNBaseEntity>> entities;
};

// Everything but the scene is local to the call, so concurrent calls share the entities alone. The
// pixels are copied into the result because the surface ends with the function.
std::vector<uint32_t> Render(SScene& scene, bool polar) {
  CVORNRasterSurface raster;
  raster.Create(200, 160);
  // Clear fills with the background brush, so the brush must be set first; AND drawing then starts
  // from white.
  raster.SetBackground(SVORNBrush::Solid({255, 255, 255, true}));
  raster.Clear();
  raster.SetLogicalFunction(VORN_AND);
  CVORN2DDrawer drawer;
  drawer.SetDisplayMode(2);
  SVORNFitTransform fit{1, 0, -1, 155};
  if (polar) {
    drawer.params.polarView = true;
    drawer.params.polarTransformation.angleRange = PolarAngleRangeUpTo2Pi;
    drawer.params.polarTransformation.centerX = -200;
    drawer.params.polarTolerance = 1;
    // The angle runs along x: 2 pi * 30 is about 188 pixels and fits the width of 200. Half a
    // pixel per unit of radius lets the height of 160 show radii up to 320.
    fit = {30, 0, -0.5, 160};
  }
  std::vector<SVORNBaseEntity*> list;
  for (auto& e : scene.entities) list.push_back(e.get());
  drawer.Draw(raster, int(list.size()), list.data(), &fit);
  return {raster.Pixels(), raster.Pixels() + 200 * 160};
}

}  // namespace

TEST(RenderThreads, FourContextsDrawOneSceneAlike) {
  CDocumentHost host;
  CHostScope scope(&host);
  for (bool polar : {false, true}) {
    SCOPED_TRACE(polar ? "polar" : "plain");
    // Built anew for each view, so that values derived on first use are still missing when the
    // threads start.
    SScene scene;
    // Sized before the threads start: each one writes its own element and the outer vector never
    // reallocates, so no lock is needed.
    std::vector<std::vector<uint32_t>> results(4);
    {
      std::vector<std::thread> threads;
      for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { results[t] = Render(scene, polar); });
      // The results may be read only after every join.
      for (auto& th : threads) th.join();
    }
    SScene fresh;
    const std::vector<uint32_t> single = Render(fresh, polar);
    // Comparing inside EXPECT_TRUE keeps pixel data out of the failure message.
    for (auto const& r : results) EXPECT_TRUE(r == single);
  }
  EXPECT_GE(host.created.load(), 4);
}

// Even threads draw with AND on white and odd ones with OR on black, so both modes run on the
// shared scene at once.
TEST(RenderThreads, FourContextsDrawOneHierarchicalDocumentAlike) {
  // References, arrays, flashes, texts and the grid, shared by every thread.
  render_test::SRendererScene scene;
  std::vector<std::vector<uint32_t>> results(4);
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        CVORNRasterSurface raster;
        scene.Render(raster, t % 2 == 1);
        results[t].assign(raster.Pixels(), raster.Pixels() + raster.Width() * raster.Height());
      });
    for (auto& th : threads) th.join();
  }
  render_test::SRendererScene fresh;
  for (bool orMode : {false, true}) {
    CVORNRasterSurface raster;
    fresh.Render(raster, orMode);
    const std::vector<uint32_t> single(raster.Pixels(),
                                       raster.Pixels() + raster.Width() * raster.Height());
    // Picks the threads of the current mode: 0 and 2 for AND, 1 and 3 for OR.
    for (int t = orMode ? 1 : 0; t < 4; t += 2) EXPECT_TRUE(results[t] == single) << t;
  }
}
