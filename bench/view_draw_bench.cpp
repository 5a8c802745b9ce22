// The document view drawing the million-boundary file on its drawer thread, in a 1600 x 1200
// canvas of a bare frame (run under Xvfb: make bench does), every setting at its default.
//
// The file is build/bench-data/synth_1m.gds of load_bench_support.h (made when missing), loaded
// once through libmodelapi.so beside the executable. Reported as counters:
//   first_partial_s  from the request of a drawing to the first time the window's picture holds
//                    drawn entities (a partial image; target <= 0.1 s);
//   final_s          from the request to the final picture on the window, the thread gone;
//   thread_started_s and buffer_partial_s split the first: until the paint has started the
//                    thread, and until a partial image with drawn entities is in the buffer;
//   stop_ms          StopDrawing called during a running drawing, until it returns (target
//                    <= 20 ms);
//   view_image_bytes the view's own images, buffer and presentation (target: two client-size
//                    images); thread_image_bytes the running thread's main, accumulation and
//                    layer surfaces (instance images come from the engine's budget).
// The same drawing without any window, through a recording view, is bench/view_thread_bench.

#include <wx/wx.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "child_canvas.h"
#include "drawer_thread.h"
#include "drawing_bench_support.h"
#include "drawing_host.h"
#include "load_bench_support.h"
#include "view_bench_support.h"
#include "raster_surface.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

bool HoldsDrawing(CVORNRasterSurface const& image) {
  uint32_t const* p = image.Pixels();
  if (p == nullptr) return false;
  return std::any_of(p, p + size_t(image.Width()) * size_t(image.Height()),
                     [](uint32_t v) { return v != 0xFFFFFF; });
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The window and the loaded file, made once.
struct SView {
  DocumentLibrary library;
  CBenchHost host{library};
  wxFrame* frame = nullptr;
  CVORNChildCanvas* canvas = nullptr;

  SView() {
    if (!library.Ready()) return;
    std::string path = SynthOneMillionFile(false);
    QuietCallback callback;
    SDllLoadOptions options;
    options.fileName = path.data();
    options.callback = &callback;
    if (library.load(&options, 1) != 1 || options.applicationInterface == nullptr) return;
    SetDrawingHost(&host);
    frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(kWidth, kHeight));
    frame->Show();
    PumpUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(5));
    frame->SetClientSize(kWidth, kHeight);
    canvas = new CVORNChildCanvas(frame, wxPoint(0, 0), frame->GetClientSize());
    const wxSize client = canvas->GetClientSize();
    canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
    canvas->GetDrawingEngine().SetCanvasSize(client.x, client.y);
    canvas->SetViewId(1);
    canvas->SetApplicationInterface(options.applicationInterface);
    canvas->SetTopStructures(true, 0, nullptr);
    for (int i = 0; i < 20; ++i) PumpOnce();
  }
  ~SView() {
    if (frame != nullptr) frame->Destroy();
    for (int i = 0; i < 20; ++i) PumpOnce();
    SetDrawingHost(nullptr);
  }
  bool Shown() {
    return bench::ViewShown(canvas);
  }
};

SView*& TheView() {
  static SView* view = nullptr;
  return view;
}

void BM_ViewDrawing(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr) {
    state.SkipWithError("synth_1m.gds could not be shown");
    return;
  }
  CVORNChildCanvas* canvas = view->canvas;
  CVORNRasterSurface blank;
  blank.Create(canvas->GetPresentationImage().Width(), canvas->GetPresentationImage().Height());
  blank.Fill(0xFFFFFF);
  double firstPartial = 0, toFinal = 0, threadStarted = 0, bufferPartial = 0;
  int64_t threadBytes = 0;
  for (auto _ : state) {
    // The last picture is wiped from the window first, so that the first drawn pixel seen is
    // this drawing's.
    canvas->PresentImage(&blank, 0, 0, VORN_COPY);
    const auto start = Clock::now();
    canvas->Redraw(true);
    bool started = false, handedOver = false;
    if (!PumpUntil([&] {
          if (CVORN2DDrawerThread* t = canvas->GetViewThread(); t && t->GetMainSurface()) {
            threadBytes = int64_t(t->GetMainSurface()->Width()) * t->GetMainSurface()->Height() * 4;
            if (!started) threadStarted += Seconds(start);
            started = true;
          }
          if (!handedOver) {
            CVORNRasterSurface buffer;
            if (canvas->CopyBufferBitmap(buffer) && HoldsDrawing(buffer)) {
              bufferPartial += Seconds(start);
              handedOver = true;
            }
          }
          return !canvas->GetRedrawRequest() && HoldsDrawing(canvas->GetPresentationImage());
        },
        std::chrono::seconds(60))) {
      state.SkipWithError("no partial picture");
      return;
    }
    firstPartial += Seconds(start);
    if (!PumpUntil([&] { return view->Shown(); }, std::chrono::seconds(120))) {
      state.SkipWithError("the drawing did not end");
      return;
    }
    toFinal += Seconds(start);
  }
  const double n = double(state.iterations());
  state.counters["first_partial_s"] = firstPartial / n;
  state.counters["final_s"] = toFinal / n;
  // Where the first partial's time goes: the paint that starts the thread, the hand-over.
  state.counters["thread_started_s"] = threadStarted / n;
  state.counters["buffer_partial_s"] = bufferPartial / n;
  CVORNRasterSurface buffer;
  canvas->CopyBufferBitmap(buffer);
  CVORNRasterSurface const& shown = canvas->GetPresentationImage();
  state.counters["view_image_bytes"] =
      double(int64_t(buffer.Width()) * buffer.Height() * 4 + int64_t(shown.Width()) * shown.Height() * 4);
  state.counters["client_image_bytes"] = double(int64_t(shown.Width()) * shown.Height() * 4);
  state.counters["thread_image_bytes"] = double(threadBytes);
}

void BM_ViewStopDrawing(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr) {
    state.SkipWithError("synth_1m.gds could not be shown");
    return;
  }
  CVORNChildCanvas* canvas = view->canvas;
  double stop = 0;
  // Stopped from the refresh timer's first tick, ahead of the view's own handler: the timer
  // runs only while a drawing is under way.
  bool stopped = false;
  auto stopOnTick = [&](wxTimerEvent& event) {
    event.Skip();
    if (stopped || !canvas->IsDrawing()) return;
    const auto start = Clock::now();
    canvas->StopDrawing();
    stop += Seconds(start);
    stopped = true;
  };
  canvas->Bind(wxEVT_TIMER, stopOnTick, 1980);
  for (auto _ : state) {
    stopped = false;
    canvas->Redraw(true);
    if (!PumpUntil([&] { return stopped; }, std::chrono::seconds(30))) {
      state.SkipWithError("no drawing to stop");
      break;
    }
    PumpUntil([&] { return !canvas->GetRefreshTimer().IsRunning(); }, std::chrono::seconds(5));
  }
  canvas->Unbind(wxEVT_TIMER, stopOnTick, 1980);
  state.counters["stop_ms"] = 1000 * stop / double(state.iterations());
}

BENCHMARK(BM_ViewDrawing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ViewStopDrawing)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWindowBenchmarks(
      argc, argv, "view_draw_bench", [] { TheView() = new SView; },
      [] {
        delete TheView();
        TheView() = nullptr;
      });
}
