// The polygon fill on the zigzag: one closed ring of 100,000 (and 300,000) vertices alternating
// between two rows, fitted to a 1600 x 1200 picture as the whole-document view shows it: the
// vertices' columns spread evenly over the width, the two rows 1,000 pixels apart. Every row
// of the picture between them crosses every edge, and neighbouring edges cross within one
// pixel. Filled with a solid brush, no pen, under both fill rules. Targets: the 100k ring
// filled in at most 0.3 s, the 300k in at most 1 s. The scattered ring (no target) measures
// the fill where no vertex can be left out and the active edges fall out of order on every
// row.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "raster_surface.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// The zigzag, or (scattered) the same count of vertices spread over the width in a scrambled
// order, the rows jittered, so that no three lie on one line and every edge crosses most rows
// at a place of its own: the fill's per-row work without a shortcut.
std::vector<SVORNPoint> Ring(int vertices, bool scattered) {
  std::vector<SVORNPoint> ring(static_cast<size_t>(vertices));
  for (int k = 0; k < vertices; ++k) {
    if (scattered) {
      ring[size_t(k)] = {int32_t((int64_t(k) * 7919) % kWidth),
                         k % 2 ? 1100 - (k * 13) % 50 : 100 + (k * 17) % 50};
    } else {
      ring[size_t(k)] = {int32_t(int64_t(k) * (kWidth - 1) / (vertices - 1)), k % 2 ? 1100 : 100};
    }
  }
  return ring;
}

void BM_ZigzagFill(benchmark::State& state) {
  const std::vector<SVORNPoint> ring = Ring(int(state.range(0)), state.range(2) != 0);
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
    ->ArgsProduct({{100000}, {VORN_ODDEVEN_RULE}, {1}})
    ->ArgNames({"vertices", "rule", "scattered"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
