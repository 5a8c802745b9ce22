// The polygon fill on the zigzag: one closed ring of 100,000 (and 300,000) vertices alternating
// between two rows, fitted to a 1600 x 1200 picture as the whole-document view shows it: the
// vertices' columns spread evenly over the width, the two rows 1,000 pixels apart. Every row
// of the picture between them crosses every edge, and neighbouring edges cross within one
// pixel. Filled with a solid brush, no pen, under both fill rules. Targets: the 100k ring
// filled in at most 0.3 s, the 300k in at most 1 s. The leaning variant (upper vertices 7
// pixels right of the lower ones) has no vertex on a line with its neighbours, and its edges
// cross one another on every row: the active edges fall out of order on every row.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raster_surface.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// With a lean, the upper vertices lie that many pixels right of the lower ones, so that no
// three vertices are on one line and the edges cross each other between the rows.
std::vector<SVORNPoint> Zigzag(int vertices, int32_t lean) {
  std::vector<SVORNPoint> ring(static_cast<size_t>(vertices));
  for (int k = 0; k < vertices; ++k) {
    const int32_t x = int32_t(int64_t(k) * (kWidth - 1 - lean) / (vertices - 1));
    ring[size_t(k)] = k % 2 == 0 ? SVORNPoint{x, 100} : SVORNPoint{x + lean, 1100};
  }
  return ring;
}

void BM_ZigzagFill(benchmark::State& state) {
  const std::vector<SVORNPoint> ring = Zigzag(int(state.range(0)), int32_t(state.range(2)));
  const int32_t rule = int32_t(state.range(1));
  CVORNRasterSurface s;
  s.Create(kWidth, kHeight);
  const SVORNColour colour{35, 142, 35, true};
  s.SetPen({colour, 0, VORN_PEN_TRANSPARENT});
  s.SetBrush(SVORNBrush::Solid(colour));
  for (auto _ : state) {
    s.Fill(0xFFFFFF);
    s.DrawPolygon(int(ring.size()), ring.data(), 0, 0, rule);
    benchmark::DoNotOptimize(s.Pixels());
  }
  state.counters["vertices"] = double(ring.size());
  // The painted pixels, so that runs before and after a change to the fill can be compared.
  int64_t painted = 0;
  uint32_t hash = 2166136261u;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    painted += s.Pixels()[i] != s.Pixels()[0];
    hash = (hash ^ s.Pixels()[i]) * 16777619u;
  }
  state.counters["painted"] = double(painted);
  state.counters["hash"] = double(hash & 0xFFFFFF);
}

}  // namespace

BENCHMARK(BM_ZigzagFill)
    ->ArgsProduct({{100000, 300000}, {VORN_ODDEVEN_RULE, VORN_WINDING_RULE}, {0}})
    ->ArgsProduct({{100000}, {VORN_ODDEVEN_RULE}, {7}})
    ->ArgNames({"vertices", "rule", "lean"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
