// Dynamic pan of the document view over the corpus file synthetic/synth_10k.gds, in a
// 1600 x 1200 canvas of a bare frame zoomed in twice (run under Xvfb: make bench does). Each
// step is what a drag event of the dynamic pan does: a pan of the view that stops the running
// drawing and renders anew. Reported as counters:
//   step_ms          from the pan to the final picture on the window, the thread gone;
//   threads_started  renderings started over the steps (one drawer thread each);
//   threads_left     threads still registered or not joined after the steps (target 0).

#include <wx/wx.h>
#include <wx/evtloop.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "child_canvas.h"
#include "drawing_bench_support.h"
#include "drawing_host.h"
#include "load_bench_support.h"
#include "view_bench_support.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kSteps = 100;

bool Shown(CVORNChildCanvas* canvas) {
  return bench::ViewShown(canvas);
}

void BM_DynamicPanStep(benchmark::State& state) {
  const std::string path = std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus/synthetic/synth_10k.gds";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("the shared corpus is absent");
    return;
  }
  DocumentLibrary library;
  CBenchHost host{library};
  CVORNBaseApplicationInterface* document = library.Ready() ? library.LoadDocument(path) : nullptr;
  if (document == nullptr) {
    state.SkipWithError("synth_10k.gds could not be loaded");
    return;
  }
  SetDrawingHost(&host);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "pan", wxPoint(0, 0), wxSize(kWidth, kHeight));
  frame->Show();
  PumpUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(5));
  frame->SetClientSize(kWidth, kHeight);
  auto* canvas = new CVORNChildCanvas(frame, wxPoint(0, 0), frame->GetClientSize());
  const wxSize client = canvas->GetClientSize();
  canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  canvas->SetViewId(1);
  canvas->SetApplicationInterface(document);
  canvas->SetTopStructures(true, 0, nullptr);
  for (int i = 0; i < 20; ++i) PumpOnce();
  canvas->ZoomFit(true);
  PumpUntil([&] { return Shown(canvas); }, std::chrono::seconds(60));
  canvas->ZoomX2();
  canvas->ZoomX2();
  PumpUntil([&] { return Shown(canvas); }, std::chrono::seconds(60));

  double total = 0;
  int steps = 0;
  const int rendersBefore = canvas->GetRenderCount();
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) {
      // Back and forth, so that no step meets an edge.
      const int d = (i / 10) % 2 == 0 ? 12 : -12;
      const auto start = Clock::now();
      canvas->PanBy(d, d / 2);
      if (!PumpUntil([&] { return Shown(canvas); }, std::chrono::seconds(60))) {
        state.SkipWithError("a pan step did not end");
        break;
      }
      total += std::chrono::duration<double>(Clock::now() - start).count();
      ++steps;
    }
  }
  state.counters["step_ms"] = steps > 0 ? 1000 * total / steps : 0;
  state.counters["threads_started"] = canvas->GetRenderCount() - rendersBefore;
  canvas->JoinEndedThreads();
  state.counters["threads_left"] = (canvas->GetViewThread() != nullptr ? 1 : 0) +
                                   canvas->JoinEndedThreads();
  frame->Destroy();
  for (int i = 0; i < 20; ++i) PumpOnce();
  SetDrawingHost(nullptr);
}

BENCHMARK(BM_DynamicPanStep)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWindowBenchmarks(argc, argv, "view_pan_bench");
}
