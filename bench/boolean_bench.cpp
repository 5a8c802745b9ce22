// Large unions and many holes through the polygon Boolean engine, fed and read point by point
// as the document does. Each union case also runs with the tiled union turned off: that is a
// single Clipper union of the same rings, the baseline the tiled union has to beat.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bool_engine.h"

namespace {

struct Rect {
  double x0, y0, x1, y1;
};

// 100,000 rectangles with integer corners, sides uniform in [2,000, 20,000] and lower left
// corners uniform in [0, extent]^2, always from the same seed.
std::vector<Rect> Rectangles(int extent) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int> position(0, extent), side(2000, 20000);
  std::vector<Rect> rects(100000);
  for (Rect& r : rects) {
    r.x0 = position(random);
    r.y0 = position(random);
    r.x1 = r.x0 + side(random);
    r.y1 = r.y0 + side(random);
  }
  return rects;
}

void Arm(Bool_Engine& e) {
  e.SetMarge(0.001);
  e.SetGrid(10000);
  e.SetDGrid(1000);
  e.SetCorrectionFactor(500);
  e.SetCorrectionAber(1);
  e.SetSmoothAber(10);
  e.SetMaxlinemerge(1000);
  e.SetRoundfactor(1.5);
}

void AddRect(Bool_Engine& e, int group, Rect const& r) {
  if (e.StartPolygonAdd(group)) {
    e.AddPoint(r.x0, r.y0);
    e.AddPoint(r.x1, r.y0);
    e.AddPoint(r.x1, r.y1);
    e.AddPoint(r.x0, r.y1);
  }
  e.EndPolygonAdd();
}

struct Totals {
  int64_t rings = 0;
  int64_t points = 0;
  double area = 0;
};

// Reads every result ring; the area is the sum of the rings' signed areas.
Totals ReadResults(Bool_Engine& e) {
  Totals t;
  while (e.StartPolygonGet()) {
    ++t.rings;
    double firstX = 0, firstY = 0, lastX = 0, lastY = 0, twice = 0;
    bool first = true;
    while (e.PolygonHasMorePoints()) {
      const double x = e.GetPolygonXPoint(), y = e.GetPolygonYPoint();
      if (first) {
        firstX = x;
        firstY = y;
        first = false;
      } else {
        twice += lastX * y - x * lastY;
      }
      lastX = x;
      lastY = y;
      ++t.points;
    }
    twice += lastX * firstY - firstX * lastY;
    t.area += twice / 2;
    e.EndPolygonGet();
  }
  return t;
}

void Report(benchmark::State& state, Totals const& t) {
  state.counters["rings"] = static_cast<double>(t.rings);
  state.counters["points"] = static_cast<double>(t.points);
  state.counters["area"] = t.area;
}

void engine_union_rectangles(benchmark::State& state, int extent, bool tiled) {
  const std::vector<Rect> rects = Rectangles(extent);
  Totals totals;
  for (auto _ : state) {
    Bool_Engine e;
    Arm(e);
    if (!tiled) e.SetTiledUnionThreshold(std::numeric_limits<int64_t>::max());
    for (Rect const& r : rects) AddRect(e, GROUP_A, r);
    if (!e.Do_Operation(BOOL_OR)) state.SkipWithError("the union failed");
    totals = ReadResults(e);
  }
  Report(state, totals);
}

// A square minus 10,000 small squares: one ring with 10,000 keyholes.
void engine_square_minus_squares(benchmark::State& state) {
  std::vector<Rect> holes;
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j)
      holes.push_back({20.0 * i + 5, 20.0 * j + 5, 20.0 * i + 15, 20.0 * j + 15});
  }
  Totals totals;
  for (auto _ : state) {
    Bool_Engine e;
    Arm(e);
    AddRect(e, GROUP_A, {0, 0, 2000, 2000});
    for (Rect const& r : holes) AddRect(e, GROUP_B, r);
    if (!e.Do_Operation(BOOL_A_SUB_B)) state.SkipWithError("the difference failed");
    totals = ReadResults(e);
  }
  Report(state, totals);
}

}  // namespace

BENCHMARK_CAPTURE(engine_union_rectangles, dense_tiled, 1000000, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(engine_union_rectangles, dense_single_clipper_call, 1000000, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(engine_union_rectangles, moderate_tiled, 4000000, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(engine_union_rectangles, moderate_single_clipper_call, 4000000, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(engine_square_minus_squares)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
