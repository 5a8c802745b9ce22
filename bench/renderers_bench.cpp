// The renderers of polygons and paths through the drawer context, into a 1600 x 1200 raster
// surface under AND with the layers' stipples and no placement.
//
//   polygons      1,000,000 model polygons in integer storage, on layer (index / 1000) mod 10,
//                 laid out as the fitted million-boundary GDSII file: 10 x 10 tiles of
//                 160 x 120 px, 10,000 per tile in row order; 80 % axis-aligned rectangles of
//                 1 to 8 px, 20 % regular 6- to 12-gons of radius 1 to 5 px. Model units are
//                 hundredths of a pixel. Target: at most 0.3 s.
//   paths_flush, paths_round
//                 100,000 paths of 10 vertices, 2 px wide (reported only).
// All figures come from std::mt19937(1).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "drawer.h"
#include "polygon.h"
#include "polyline.h"
#include "raster_surface.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr double kUnitsPerPixel = 100;

using Entities = std::vector<std::unique_ptr<SVORN2DBaseEntity>>;

void AddPolygon(Entities& out, std::vector<int> const& xy, int index) {
  auto p = std::make_unique<SVORN2DBasePolygon>();
  p->SetXYCoords(int(xy.size()), const_cast<int*>(xy.data()));
  p->qlnLayerId = (index / 1000) % 10;
  p->layer = int16_t(p->qlnLayerId);
  out.push_back(std::move(p));
}

int Units(double pixels) { return int(std::lround(pixels * kUnitsPerPixel)); }

Entities Polygons() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Entities out;
  out.reserve(1000000);
  std::vector<int> xy;
  for (int tile = 0; tile < 100; ++tile) {
    const double tx = (tile % 10) * 160.0, ty = (tile / 10) * 120.0;
    for (int i = 0; i < 10000; ++i) {
      const double x = tx + (i % 100) * 1.6, y = ty + (i / 100) * 1.2;
      xy.clear();
      if (unit(rng) < 0.8) {
        const double w = 1 + int(rng() % 8), h = 1 + int(rng() % 8);
        for (auto [dx, dy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) {
          xy.push_back(Units(std::floor(x) + dx));
          xy.push_back(Units(std::floor(y) + dy));
        }
      } else {
        const double radius = 1.0 + unit(rng) * 4.0;
        const int n = 6 + int(rng() % 7);
        const double phase = unit(rng);
        for (int k = 0; k < n; ++k) {
          const double a = phase + 2 * std::numbers::pi * k / n;
          xy.push_back(Units(x + radius * std::cos(a)));
          xy.push_back(Units(y + radius * std::sin(a)));
        }
      }
      AddPolygon(out, xy, int(out.size()));
    }
  }
  return out;
}

Entities Paths(unsigned short ends) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Entities out;
  std::vector<int> xy;
  for (int i = 0; i < 100000; ++i) {
    xy.clear();
    double x = unit(rng) * kWidth, y = unit(rng) * kHeight;
    for (int k = 0; k < 10; ++k) {
      xy.push_back(Units(x));
      xy.push_back(Units(y));
      x += (unit(rng) - 0.5) * 20;
      y += (unit(rng) - 0.5) * 20;
    }
    auto p = std::make_unique<SVORN2DBasePolyline>();
    p->SetXYCoords(int(xy.size()), xy.data());
    p->width = 2 * kUnitsPerPixel;
    p->attribute = ends;
    p->qlnLayerId = (i / 1000) % 10;
    p->layer = int16_t(p->qlnLayerId);
    out.push_back(std::move(p));
  }
  return out;
}

void DrawAll(benchmark::State& state, Entities const& entities) {
  CVORNRasterSurface raster;
  raster.Create(kWidth, kHeight);
  const SVORNFitTransform fit{1 / kUnitsPerPixel, 0, 1 / kUnitsPerPixel, 0};
  for (auto _ : state) {
    state.PauseTiming();
    raster.SetBackground(SVORNBrush::Solid({255, 255, 255, true}));
    raster.Clear();
    raster.SetLogicalFunction(VORN_AND);
    CVORN2DDrawer drawer;
    drawer.SetDisplayMode(2);
    state.ResumeTiming();
    for (auto const& e : entities) drawer.DrawEntity(raster, e.get(), &fit, nullptr);
    benchmark::DoNotOptimize(raster.Pixels()[kWidth * kHeight / 2]);
  }
  state.counters["per_entity"] = benchmark::Counter(
      double(entities.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Polygons(benchmark::State& state) {
  static const Entities entities = Polygons();
  DrawAll(state, entities);
}

void BM_PathsFlush(benchmark::State& state) {
  static const Entities entities = Paths(0x1);
  DrawAll(state, entities);
}

void BM_PathsRound(benchmark::State& state) {
  static const Entities entities = Paths(0x2);
  DrawAll(state, entities);
}

}  // namespace

BENCHMARK(BM_Polygons)->Name("polygons")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathsFlush)->Name("paths_flush")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathsRound)->Name("paths_round")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
