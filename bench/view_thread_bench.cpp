// The view's drawer thread on the million-boundary file, headless: a recording view of
// 1600 x 1200 whose engine starts a drawer thread at each paint, as the canvas's does.
//
// - BM_ViewThreadPartialImage: from the paint to the partial image at 10,000 entities reaching
//   the view's hook; target at most 0.1 s. The drawing is then stopped.
// - BM_ViewThreadStop: StopDrawing while the drawing runs (after that partial image), from the
//   call to its return, which joins the thread; target at most 20 ms.
// - BM_ViewThreadFinalImage: from the paint to the final image.
//
// The file is build/bench-data/synth_1m.gds of load_bench_support.h (made when missing), loaded
// once through libmodelapi.so beside the executable.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "drawer.h"
#include "drawing_bench_support.h"
#include "drawing_engine.h"
#include "engine_fakes.h"
#include "load_bench_support.h"
#include "raster_surface.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

// Notes when the partial image at 10,000 entities and the final image arrive; keeps no copies.
class CTimingView : public engine_test::CRecordingView {
 public:
  void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface*, SVORNColour const&,
                        int32_t, int32_t, int32_t, int32_t, int32_t, bool forced) override {
    const uint64_t drawn = caller->GetDrawer() ? caller->GetDrawer()->drawnCount : 0;
    const int64_t now = Clock::now().time_since_epoch().count();
    if (!forced && drawn >= 10000 && partial.load() == 0) partial.store(now);
    if (forced && drawn > 0) final.store(now);
  }
  void Reset() {
    partial.store(0);
    final.store(0);
  }
  std::atomic<int64_t> partial{0};
  std::atomic<int64_t> final{0};
};

struct Loaded {
  DocumentLibrary library;
  CBenchHost host{library};
  CTimingView view;
  std::unique_ptr<CVORNDrawingEngine> engine;
  CVORNRasterSurface window;

  Loaded() {
    if (!library.Ready()) return;
    CVORNBaseApplicationInterface* document = library.LoadDocument(SynthOneMillionFile(false));
    if (document == nullptr || !window.Create(1600, 1200)) return;
    SetDrawingHost(&host);
    engine = std::make_unique<CVORNDrawingEngine>(document, &view);
    view.engine = engine.get();
    view.threadedDrawing = true;
    view.copyPixels = false;
    view.clientWidth = 1600;
    view.clientHeight = 1200;
    engine->SetCanvasSize(1600, 1200);
    // The first paint fills the layer maps and the bounding box caches.
    Paint();
    view.registry.Stop();
  }
  ~Loaded() {
    view.registry.Stop();
    engine.reset();
    SetDrawingHost(nullptr);
  }
  int64_t Paint() {
    view.Reset();
    const int64_t start = Clock::now().time_since_epoch().count();
    engine->Redraw(window, nullptr, 1);
    return start;
  }
  // Waits until the value is set, or 60 s.
  static int64_t WaitFor(std::atomic<int64_t> const& value) {
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (value.load() == 0 && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    return value.load();
  }
};

Loaded& TheFile() {
  static Loaded loaded;
  return loaded;
}

double Seconds(int64_t from, int64_t to) {
  return std::chrono::duration<double>(Clock::duration(to - from)).count();
}

bool Ready(benchmark::State& state) {
  if (TheFile().engine) return true;
  state.SkipWithError("synth_1m.gds could not be loaded through libmodelapi.so");
  return false;
}

// From the paint to the arrival of the image the view notes in which; then the drawing stops.
void TimeToImage(benchmark::State& state, std::atomic<int64_t> CTimingView::*which) {
  if (!Ready(state)) return;
  Loaded& f = TheFile();
  for (auto _ : state) {
    const int64_t start = f.Paint();
    const int64_t arrived = Loaded::WaitFor(f.view.*which);
    state.SetIterationTime(arrived ? Seconds(start, arrived) : 60.0);
    f.view.registry.Stop();
  }
}

void BM_ViewThreadPartialImage(benchmark::State& state) {
  TimeToImage(state, &CTimingView::partial);
}

void BM_ViewThreadStop(benchmark::State& state) {
  if (!Ready(state)) return;
  Loaded& f = TheFile();
  for (auto _ : state) {
    f.Paint();
    Loaded::WaitFor(f.view.partial);
    const auto start = Clock::now();
    f.view.StopDrawing();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_ViewThreadFinalImage(benchmark::State& state) { TimeToImage(state, &CTimingView::final); }

BENCHMARK(BM_ViewThreadPartialImage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_ViewThreadStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ViewThreadFinalImage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
