// Surfaces on many threads at once draw exactly what one thread draws.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "raster_test_util.h"

using namespace raster_test;

namespace {

// The scene takes no input and owns its surface, so each call must return the same pixels. It
// mixes stippled and solid fills, thin and wide pens, an arc and text under AND and XOR, so that
// each of these drawing paths runs on several threads at once. The pixels are copied out because
// the surface ends with the call.
std::vector<uint32_t> RenderScene() {
  CVORNRasterSurface s;
  Prepare(s, 96, 64);
  const uint8_t rows[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
  s.SetLogicalFunction(VORN_AND);
  s.SetPen({{0, 0, 255, true}, 1, VORN_PEN_SOLID});
  s.SetBrush(SVORNBrush::Stipple({255, 0, 0, true}, rows));
  const SVORNPoint star[5] = {{40, 2}, {60, 60}, {10, 20}, {80, 20}, {20, 60}};
  s.DrawPolygon(5, star, 0, 0, VORN_WINDING_RULE);
  s.SetBrush(SVORNBrush::Solid({0, 255, 0, true}));
  s.DrawEllipse(5, 5, 30, 20);
  s.DrawRectangle(60, 30, 30, 30);
  s.SetPen({{128, 0, 128, true}, 5, VORN_PEN_SOLID});
  s.DrawLines(5, star);
  s.DrawArc(90, 32, 70, 12, 70, 32);
  s.SetLogicalFunction(VORN_XOR);
  s.DrawLine(0, 63, 95, 0);
  s.DrawPoint(3, 3);
  SVORNFont f;
  f.pointSize = 10;
  s.SetFont(f);
  s.SetTextForeground({10, 20, 30, true});
  s.DrawText("Quillon", 4, 40);
  s.DrawRotatedText("Hg", 70, 60, 30);
  return {s.Pixels(), s.Pixels() + 96 * 64};
}

}  // namespace

TEST(RasterThreads, EightThreadsMatchOneThread) {
  const std::vector<uint32_t> reference = RenderScene();
  std::vector<std::vector<uint32_t>> results(8);
  std::vector<bool> same(8, true);
  std::vector<std::thread> threads;
  // Twenty scenes on each of eight threads are compared with one drawn beforehand on the main
  // thread. t is captured by value because the loop changes it while threads already run.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t, &reference, &same] {
      for (int i = 0; i < 20; ++i)
        if (RenderScene() != reference) same[t] = false;
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_TRUE(same[t]) << t;
}
