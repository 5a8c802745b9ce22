// Outlines and joins of long polylines: the work of converting wide Gerber and GDSII paths
// into polygons and of connecting chains of draws.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "polyline.h"

namespace {

constexpr int kSegments = 100000;
constexpr int kReverseSegments = 20000;
constexpr int kArcPoints = 33;

// Vertex k of a zigzag that turns a quarter turn at every vertex.
void ZigzagVertex(int k, int& x, int& y) {
  x = 10 * k;
  y = (k % 2) * 10;
}

std::unique_ptr<SVORN2DBasePolyline> MakeZigzag(int segments, unsigned short attribute,
                                                bool bulged) {
  auto p = std::make_unique<SVORN2DBasePolyline>();
  std::vector<int> xy(2 * (segments + 1));
  for (int k = 0; k <= segments; ++k) ZigzagVertex(k, xy[2 * k], xy[2 * k + 1]);
  p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
  p->SetWidth(2.0);
  p->SetAttribute(attribute);
  p->beginExtension = 3;
  p->endExtension = 5;
  if (bulged) {
    std::vector<double> bulges(segments + 1, 0.0);
    for (int k = 0; k < segments; k += 10) bulges[k] = 0.3;
    p->SetBulges(static_cast<int>(bulges.size()), bulges.data());
  }
  return p;
}

// The outline as every caller asks for it: the count, then the fill. The caller's buffer is
// allocated and touched once beforehand, so that the time is the model's work and not the
// operating system's first touch of fresh pages.
void Outline(benchmark::State& state, unsigned short attribute, bool bulged) {
  auto p = MakeZigzag(kSegments, attribute, bulged);
  const int expected = p->GetNumCoordsPolygonOutline(kArcPoints);
  if (expected <= 0) {
    state.SkipWithError("no outline");
    return;
  }
  std::vector<double> out(expected);
  for (auto _ : state) {
    const int count = p->GetNumCoordsPolygonOutline(kArcPoints);
    if (count != expected || !p->GetPolygonOutline(count, out.data(), nullptr, kArcPoints)) {
      state.SkipWithError("outline failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["values"] = expected;
}

void BM_OutlineFlush(benchmark::State& s) { Outline(s, 0x1, false); }
void BM_OutlineHalfWidth(benchmark::State& s) { Outline(s, 0x4, false); }
void BM_OutlineUserDefined(benchmark::State& s) { Outline(s, 0x8, false); }
void BM_OutlineRounded(benchmark::State& s) { Outline(s, 0x2, false); }
void BM_OutlineBulgedFlush(benchmark::State& s) { Outline(s, 0x1, true); }
void BM_OutlineBulgedHalfWidth(benchmark::State& s) { Outline(s, 0x4, true); }
void BM_OutlineBulgedUserDefined(benchmark::State& s) { Outline(s, 0x8, true); }
void BM_OutlineBulgedRounded(benchmark::State& s) { Outline(s, 0x2, true); }

// Two-vertex integer pieces of the zigzag, joined into one chain in path order (every join
// appends: this polyline's last vertex is the other's first) or in reverse order (every join
// prepends).
void Chain(benchmark::State& state, int segments, bool reverse) {
  std::vector<std::unique_ptr<SVORN2DBasePolyline>> pieces;
  for (int k = 0; k < segments; ++k) {
    int v[4];
    ZigzagVertex(k, v[0], v[1]);
    ZigzagVertex(k + 1, v[2], v[3]);
    auto piece = std::make_unique<SVORN2DBasePolyline>();
    piece->SetXYCoords(4, v);
    piece->SetWidth(2.0);
    piece->SetAttribute(0x1);
    pieces.push_back(std::move(piece));
  }
  for (auto _ : state) {
    SVORN2DBasePolyline chain;
    SVORN2DBasePolyline const& first = *pieces[reverse ? segments - 1 : 0];
    chain.CopyStaticData(first);
    chain.CopyDynamicData(first);
    for (int j = 1; j < segments; ++j) {
      if (!chain.Attach(*pieces[reverse ? segments - 1 - j : j])) {
        state.SkipWithError("join refused");
        break;
      }
    }
    if (chain.numXYCoords != 2 * (segments + 1)) state.SkipWithError("chain incomplete");
    benchmark::DoNotOptimize(chain.xyData);
  }
}

void BM_JoinChainInPathOrder(benchmark::State& s) { Chain(s, kSegments, false); }
void BM_JoinChainInReverseOrder(benchmark::State& s) { Chain(s, kReverseSegments, true); }

}  // namespace

BENCHMARK(BM_OutlineFlush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineHalfWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineUserDefined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineRounded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineBulgedFlush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineBulgedHalfWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineBulgedUserDefined)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineBulgedRounded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinChainInPathOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinChainInReverseOrder)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
