// The raster surface's fill rate, on a 1600 x 1200 white surface drawing AND with the brush
// 35,142,35, no pen, winding rule, one thread unless named:
//   small         1,000,000 small polygons laid out as the fitted million-boundary GDSII file:
//                 10 x 10 tiles of 160 x 120 px, 10,000 per tile in row order; 80 % axis-aligned
//                 rectangles of 1-8 px, 20 % regular 6- to 12-gons of radius 1-5 px
//   small_stipple the same with the stipple of layer 3
//   small_random  the same polygons at random positions
//   outlines      the small set with a one-pixel pen and no brush
//   large         10,000 12-point stars (radii R and R/2, R in [100, 400) px); the pixel count
//                 (the stars' area inside the surface) and the rate are reported
//   large_stipple the same with the stipple
//   dots          1,000,000 DrawPoint
//   small_8_threads  eight threads, each drawing the small set into its own surface
// All figures come from std::mt19937(1).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "raster_surface.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr uint8_t kStipple[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};

struct PolygonSet {
  std::vector<SVORNPoint> points;
  std::vector<int> starts;  // polygon i is points[starts[i], starts[i + 1])
  double pixels = 0;        // the area inside the surface, for the large set
  int Count() const { return int(starts.size()) - 1; }
};

void AddRegular(PolygonSet& set, double cx, double cy, double radius, int n, double phase,
                double innerRatio = 1.0) {
  for (int k = 0; k < n; ++k) {
    const double r = (k % 2 && innerRatio != 1.0) ? radius * innerRatio : radius;
    const double a = phase + 2 * std::numbers::pi * k / n;
    set.points.push_back({int32_t(std::lround(cx + r * std::cos(a))),
                          int32_t(std::lround(cy + r * std::sin(a)))});
  }
  set.starts.push_back(int(set.points.size()));
}

PolygonSet SmallSet(bool randomPositions) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  PolygonSet set;
  set.starts.push_back(0);
  for (int tile = 0; tile < 100; ++tile) {
    const double tx = (tile % 10) * 160.0, ty = (tile / 10) * 120.0;
    for (int i = 0; i < 10000; ++i) {
      double x = tx + (i % 100) * 1.6, y = ty + (i / 100) * 1.2;
      if (randomPositions) {
        x = unit(rng) * kWidth;
        y = unit(rng) * kHeight;
      }
      if (unit(rng) < 0.8) {
        const int w = 1 + int(rng() % 8), h = 1 + int(rng() % 8);
        const int32_t x0 = int32_t(x), y0 = int32_t(y);
        set.points.insert(set.points.end(),
                          {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}});
        set.starts.push_back(int(set.points.size()));
      } else {
        AddRegular(set, x, y, 1.0 + unit(rng) * 4.0, 6 + int(rng() % 7), unit(rng));
      }
    }
  }
  return set;
}

// Area of the polygon clipped to the surface (Sutherland-Hodgman, then the shoelace formula).
double ClippedArea(std::vector<SVORNPoint> const& poly) {
  std::vector<std::pair<double, double>> pts;
  for (auto p : poly) pts.push_back({double(p.x), double(p.y)});
  auto clip = [&](auto inside, auto cross) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i < pts.size(); ++i) {
      auto a = pts[i], b = pts[(i + 1) % pts.size()];
      if (inside(b)) {
        if (!inside(a)) out.push_back(cross(a, b));
        out.push_back(b);
      } else if (inside(a)) {
        out.push_back(cross(a, b));
      }
    }
    pts = out;
  };
  auto atX = [](double X) {
    return [X](auto a, auto b) {
      return std::pair{X, a.second + (b.second - a.second) * (X - a.first) / (b.first - a.first)};
    };
  };
  auto atY = [](double Y) {
    return [Y](auto a, auto b) {
      return std::pair{a.first + (b.first - a.first) * (Y - a.second) / (b.second - a.second), Y};
    };
  };
  clip([](auto p) { return p.first >= 0; }, atX(0));
  clip([](auto p) { return p.first <= kWidth; }, atX(kWidth));
  clip([](auto p) { return p.second >= 0; }, atY(0));
  clip([](auto p) { return p.second <= kHeight; }, atY(kHeight));
  double area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    auto a = pts[i], b = pts[(i + 1) % pts.size()];
    area += a.first * b.second - b.first * a.second;
  }
  return std::fabs(area) / 2;
}

PolygonSet LargeSet() {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  PolygonSet set;
  set.starts.push_back(0);
  for (int i = 0; i < 10000; ++i) {
    const double R = 100 + unit(rng) * 300;
    AddRegular(set, unit(rng) * kWidth, unit(rng) * kHeight, R, 24, unit(rng), 0.5);
    set.pixels += ClippedArea(std::vector<SVORNPoint>(set.points.begin() + set.starts[i],
                                                      set.points.begin() + set.starts[i + 1]));
  }
  return set;
}

PolygonSet const& Small() {
  static const PolygonSet set = SmallSet(false);
  return set;
}
PolygonSet const& SmallRandom() {
  static const PolygonSet set = SmallSet(true);
  return set;
}
PolygonSet const& Large() {
  static const PolygonSet set = LargeSet();
  return set;
}

void Prepare(CVORNRasterSurface& s, bool stipple, bool outline) {
  s.Create(kWidth, kHeight);
  s.Fill(0xFFFFFF);
  s.SetLogicalFunction(VORN_AND);
  const SVORNColour colour{35, 142, 35, true};
  if (outline) {
    s.SetPen({colour, 1, VORN_PEN_SOLID});
    s.SetBrush(SVORNBrush::Transparent());
  } else {
    s.SetPen({colour, 0, VORN_PEN_TRANSPARENT});
    s.SetBrush(stipple ? SVORNBrush::Stipple(colour, kStipple) : SVORNBrush::Solid(colour));
  }
}

void DrawSet(CVORNRasterSurface& s, PolygonSet const& set) {
  for (int i = 0; i < set.Count(); ++i)
    s.DrawPolygon(set.starts[i + 1] - set.starts[i], &set.points[size_t(set.starts[i])], 0, 0,
                  VORN_WINDING_RULE);
}

void Run(benchmark::State& state, PolygonSet const& set, bool stipple, bool outline) {
  CVORNRasterSurface s;
  Prepare(s, stipple, outline);
  for (auto _ : state) {
    DrawSet(s, set);
    benchmark::DoNotOptimize(s.Pixels());
  }
  state.counters["polygons"] = set.Count();
  if (set.pixels > 0) {
    state.counters["pixels"] = set.pixels;
    state.counters["px_per_s"] =
        benchmark::Counter(set.pixels * double(state.iterations()), benchmark::Counter::kIsRate);
  }
}

void BM_Small(benchmark::State& state) { Run(state, Small(), false, false); }
void BM_SmallStipple(benchmark::State& state) { Run(state, Small(), true, false); }
void BM_SmallRandom(benchmark::State& state) { Run(state, SmallRandom(), false, false); }
void BM_Outlines(benchmark::State& state) { Run(state, Small(), false, true); }
void BM_Large(benchmark::State& state) { Run(state, Large(), false, false); }
void BM_LargeStipple(benchmark::State& state) { Run(state, Large(), true, false); }

void BM_Dots(benchmark::State& state) {
  std::mt19937 rng(1);
  std::vector<SVORNPoint> dots(1000000);
  for (auto& d : dots) d = {int32_t(rng() % kWidth), int32_t(rng() % kHeight)};
  CVORNRasterSurface s;
  Prepare(s, false, false);
  s.SetPen({{35, 142, 35, true}, 1, VORN_PEN_SOLID});
  for (auto _ : state) {
    for (auto d : dots) s.DrawPoint(d.x, d.y);
    benchmark::DoNotOptimize(s.Pixels());
  }
}

void BM_Small8Threads(benchmark::State& state) {
  PolygonSet const& set = Small();
  std::vector<CVORNRasterSurface> surfaces(8);
  for (auto& s : surfaces) Prepare(s, false, false);
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (auto& s : surfaces) threads.emplace_back([&s, &set] { DrawSet(s, set); });
    for (auto& t : threads) t.join();
  }
}

}  // namespace

BENCHMARK(BM_Small)->Name("small")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallStipple)->Name("small_stipple")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallRandom)->Name("small_random")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outlines)->Name("outlines")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Large)->Name("large")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeStipple)->Name("large_stipple")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dots)->Name("dots")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Small8Threads)->Name("small_8_threads")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
