#pragma once

// The window benchmarks' main and event pumping, with the toolkit's event loop active.

#include <wx/wx.h>
#include <wx/evtloop.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace bench {

// Whether a document view shows its finished picture: no redraw asked, the image handed over, no
// drawing running and the refresh timer stopped.
template <class Canvas>
bool ViewShown(Canvas* canvas) {
  return !canvas->GetRedrawRequest() && canvas->GetImageState() == 0 && !canvas->IsDrawing() &&
         !canvas->GetRefreshTimer().IsRunning();
}

inline void PumpOnce() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  wxTheApp->ProcessPendingEvents();
  if (loop != nullptr) {
    while (loop->Pending()) loop->Dispatch();
    loop->DispatchTimeout(1);
  }
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}

inline bool PumpUntil(std::function<bool()> const& condition, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpOnce();
  }
  return true;
}

// The main of a window benchmark: starts the toolkit (it needs a display), runs the benchmarks
// inside an active event loop between the optional set-up and tear-down, and ends the toolkit.
inline int RunWindowBenchmarks(int argc, char** argv, char const* name,
                               std::function<void()> const& setUp = {},
                               std::function<void()> const& tearDown = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  wxApp::SetInstance(new wxApp);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    std::fprintf(stderr, "%s needs a display (make bench runs it under Xvfb)\n", name);
    return 1;
  }
  wxTheApp->CallOnInit();
  {
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    if (setUp) setUp();
    benchmark::RunSpecifiedBenchmarks();
    if (tearDown) tearDown();
  }
  benchmark::Shutdown();
  wxEntryCleanup();
  return 0;
}

}  // namespace bench
