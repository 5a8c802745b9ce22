// The Layers dialog over a document of 10,000 layers (a GDSII file with one boundary per
// layer, made for the run), with the view in a bare 800 x 600 frame (run under Xvfb: make bench
// does). Reported as counters:
//   open_ms     building the dialog until it is on the screen: both reads of the layers, the
//               labels, filling the list, the layout and Show (not a modal loop); target 300;
//   apply_ms    Apply of one visibility change (the document's change and the redraw request);
//   renderings  renderings of the view that Apply started (target 1).

#include <wx/checklst.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "child_canvas.h"
#include "drawing_bench_support.h"
#include "fake_program_services.h"
#include "layers_dialog.h"
#include "load_bench_support.h"
#include "view_bench_support.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr int kLayers = 10000;

// One structure TOP with one small boundary on each of the layers 0 to kLayers - 1.
std::string WriteManyLayersFile() {
  RecordWriter w;
  w.Shorts(0, {5});
  w.Dates(1);
  w.String(2, "LAYERS");
  w.Reals(3, {0.001, 1e-9});
  w.Dates(5);
  w.String(6, "TOP");
  for (int layer = 0; layer < kLayers; ++layer) {
    const int32_t x = (layer % 100) * 2000, y = (layer / 100) * 2000;
    w.NoData(8);
    w.Shorts(13, {layer});
    w.Shorts(14, {0});
    w.Ints(16, {x, y, x + 1500, y, x + 1500, y + 1500, x, y + 1500, x, y});
    w.NoData(17);
  }
  w.NoData(7);
  w.NoData(4);
  w.bytes.resize((w.bytes.size() + 2047) / 2048 * 2048, 0);
  const std::string path =
      (std::filesystem::temp_directory_path() / "quillon_layers_dialog_bench.gds").string();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "";
  const bool written = std::fwrite(w.bytes.data(), 1, w.bytes.size(), f) == w.bytes.size();
  return std::fclose(f) == 0 && written ? path : "";
}

bool Shown(CVORNChildCanvas* canvas) {
  return bench::ViewShown(canvas);
}

void BM_LayersDialog(benchmark::State& state) {
  const std::string path = WriteManyLayersFile();
  DocumentLibrary library;
  CBenchHost host{library};
  CVORNBaseApplicationInterface* document =
      !path.empty() && library.Ready() ? library.LoadDocument(path) : nullptr;
  if (!path.empty()) std::filesystem::remove(path);
  if (document == nullptr) {
    state.SkipWithError("the file of 10,000 layers could not be loaded");
    return;
  }
  SetDrawingHost(&host);
  CFakeProgramServices services(&host);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "layers", wxPoint(0, 0), wxSize(800, 600));
  frame->Show();
  PumpUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(5));
  auto* canvas = new CVORNChildCanvas(frame, wxPoint(0, 0), frame->GetClientSize());
  const wxSize client = canvas->GetClientSize();
  canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  canvas->SetViewId(1);
  canvas->SetFileType(FileLoaderTypeGDSIIBinary);
  canvas->SetApplicationInterface(document);
  canvas->SetTopStructures(true, 0, nullptr);
  for (int i = 0; i < 20; ++i) PumpOnce();
  canvas->ZoomFit(true);
  PumpUntil([&] { return Shown(canvas); }, std::chrono::seconds(60));

  double openTotal = 0, applyTotal = 0;
  int runs = 0, renderings = 0;
  unsigned lines = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto* dialog = new CVORNLayersDialog(canvas, "Choose the layers to display", document);
    dialog->Show();
    const double opened = std::chrono::duration<double>(Clock::now() - start).count();
    lines = dialog->GetList() != nullptr ? dialog->GetList()->GetCount() : 0;
    PumpUntil([&] { return dialog->IsShownOnScreen(); }, std::chrono::seconds(5));

    // One line unmarked, then Apply: the time of the click, and the renderings it started.
    const int before = canvas->GetRenderCount();
    dialog->GetList()->Check(runs % lines, !dialog->GetList()->IsChecked(runs % lines));
    wxCommandEvent apply(wxEVT_BUTTON, CVORNLayersDialog::kApplyId);
    apply.SetEventObject(dialog->FindWindow(CVORNLayersDialog::kApplyId));
    const auto applyStart = Clock::now();
    dialog->GetEventHandler()->ProcessEvent(apply);
    const double applied = std::chrono::duration<double>(Clock::now() - applyStart).count();
    PumpUntil([&] { return Shown(canvas); }, std::chrono::seconds(60));
    renderings += canvas->GetRenderCount() - before;

    state.PauseTiming();
    dialog->Destroy();
    for (int i = 0; i < 5; ++i) PumpOnce();
    state.ResumeTiming();
    openTotal += opened;
    applyTotal += applied;
    ++runs;
  }
  state.counters["lines"] = lines;
  state.counters["open_ms"] = runs > 0 ? 1000 * openTotal / runs : 0;
  state.counters["apply_ms"] = runs > 0 ? 1000 * applyTotal / runs : 0;
  state.counters["renderings"] = runs > 0 ? double(renderings) / runs : 0;
  frame->Destroy();
  for (int i = 0; i < 20; ++i) PumpOnce();
  SetDrawingHost(nullptr);
}

BENCHMARK(BM_LayersDialog)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWindowBenchmarks(argc, argv, "layers_dialog_bench");
}
