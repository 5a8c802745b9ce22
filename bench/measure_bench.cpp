// One pick of the distance tool with vertex snapping, as the tool window makes it: the snap size
// (5 pixels, the size without a main frame, times the world per pixel), the visible world
// rectangle and the view's top entities handed to the document's vertex search.
//
// The views are those of a 1600 x 1200 canvas fitted to the document and zoomed in by the
// second argument (1, 8, and for the million-boundary file 64 and 512) about the drawing's
// centre: that file's boundaries stay below the 5-pixel size up to a zoom of 8, so the search
// leaves them all out there and snaps only from the deeper zooms on. The picks walk a 7 x 5
// grid of points over the visible rectangle, one pick per iteration. Files:
// build/bench-data/synth_1m.gds of load_bench_support.h (made when missing; first argument 0)
// and the corpus SRAM of gf180mcu (first argument 1; skipped when the shared corpus is absent).
// Target: at most 50 ms per pick for the million-boundary file zoomed in 8 times. Counters:
// snapped, the share of picks that found a vertex; vertices, the vertices the search collects
// in the visible rectangle (entities below the snap size left out).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "drawing_bench_support.h"
#include "drawing_engine.h"
#include "drawing_host.h"
#include "entity_classes.h"
#include "load_bench_support.h"
#include "view_arithmetic.h"

namespace {

using namespace bench;

constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1200;

struct Loaded {
  DocumentLibrary library;
  CBenchHost host{library};
  std::unique_ptr<CVORNDrawingEngine> engine;
  CVORNBaseApplicationInterface* document = nullptr;

  explicit Loaded(std::string const& path) {
    if (!library.Ready() || path.empty()) return;
    document = library.LoadDocument(path);
    if (document == nullptr) return;
    SetDrawingHost(&host);
    engine = std::make_unique<CVORNDrawingEngine>(document, nullptr);
    if (!engine->SetTopStructures(true, 0, nullptr)) engine.reset();
  }
  ~Loaded() {
    engine.reset();
    SetDrawingHost(nullptr);
  }
};

std::string CorpusSram() {
  const std::string path = std::string(QUILLON_SOURCE_DIR) +
                           "/../shared/corpus/gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
  return std::filesystem::exists(path) ? path : std::string();
}

Loaded& TheFile(int which) {
  static Loaded synthetic(SynthOneMillionFile(false));
  static Loaded sram(CorpusSram());
  return which == 0 ? synthetic : sram;
}

void BM_SnapPick(benchmark::State& state) {
  Loaded& loaded = TheFile(int(state.range(0)));
  if (!loaded.engine) {
    state.SkipWithError("the file could not be loaded (or the shared corpus is absent)");
    return;
  }
  const int32_t zoom = int32_t(state.range(1));
  // Fitted to 1600 x 1200, then a canvas zoom times larger shown through the middle window.
  const int32_t w = kWidth * zoom, h = kHeight * zoom;
  loaded.engine->SetCanvasSize(w, h);
  const int32_t ax = (w - kWidth) / 2, ay = (h - kHeight) / 2;
  const SVORNPixelBox visible = VORNVisibleCorners(ax, ay, kWidth, kHeight);
  double box[4] = {0, 0, 0, 0};
  VORNVisibleWorldRect(loaded.engine->ComputeInverseViewTransform(w, h, true), visible, box[0],
                       box[1], box[2], box[3]);
  const double size =
      VORNSnapSizePixels(false, 0, 0) * loaded.engine->GetWorldPerPixel(w, h, true);

  const int n = loaded.engine->GetTopStructureCount();
  std::vector<SVORNBaseEntity*> top(size_t(n), nullptr);
  loaded.engine->GetTopStructures(n, top.data());
  std::vector<SVORN2DBaseEntity*> entities;
  for (SVORNBaseEntity* e : top) entities.push_back(dynamic_cast<SVORN2DBaseEntity*>(e));

  int64_t picks = 0, snapped = 0;
  for (auto _ : state) {
    const int i = int(picks % 35);
    const double px = box[0] + (box[2] - box[0]) * (0.5 + i % 7) / 7.0;
    const double py = box[1] + (box[3] - box[1]) * (0.5 + i / 7) / 5.0;
    double x = px, y = py;
    const bool found = loaded.document->SnapToVertex2D(size, x, y, int(entities.size()),
                                                       entities.data(), nullptr, px, py, box[0],
                                                       box[1], box[2], box[3], 9, true);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    ++picks;
    if (found) ++snapped;
  }
  state.counters["snapped"] = picks > 0 ? double(snapped) / double(picks) : 0.0;
  state.counters["vertices"] =
      loaded.document->GetNumVerticesInsideRect(size, int(entities.size()), entities.data(),
                                                nullptr, box[0], box[1], box[2], box[3], 9, true);
}

BENCHMARK(BM_SnapPick)
    ->ArgNames({"file", "zoom"})
    ->Args({0, 1})
    ->Args({0, 8})
    ->Args({0, 64})
    ->Args({0, 512})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
