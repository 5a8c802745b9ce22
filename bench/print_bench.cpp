// Printing the million-boundary file as a 2 x 2 mosaic on Letter, to PostScript files, through
// the document view's print job (each page rendered on its band thread, then printed as a job
// of its own through the toolkit's PostScript context at 600 ppi). Run under Xvfb (make bench
// does): the job's windows and printer contexts need the toolkit started. Reported as counters:
//   page_band_mb      one page band, W x H x 4 bytes of the printer page (134.6 MB for Letter);
//   rss_open_mb       the resident size with the document open and shown, before the job;
//   peak_above_mb     the peak resident size during the job above rss_open_mb (VmHWM, reset
//                     before the job; target at most page_band_mb + 100);
//   page_s            the time per page, from the job's start to its end over four pages;
//   file_mb           the mean size of a page file; gs_ok 1 when Ghostscript accepts every page
//                     file, 0 when it refuses one, -1 without Ghostscript.
// The file is build/bench-data/synth_1m.gds of load_bench_support.h (made when missing); the
// page files go beside it and are removed.

#include <wx/wx.h>
#include <wx/cmndata.h>
#include <wx/dcprint.h>
#include <wx/evtloop.h>
#include <wx/print.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "child_canvas.h"
#include "drawing_bench_support.h"
#include "drawing_host.h"
#include "fake_program_services.h"
#include "load_bench_support.h"
#include "print_view.h"
#include "printout.h"
#include "view_bench_support.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

// The window, the loaded file and the services a print job asks for, made once.
struct SView {
  DocumentLibrary library;
  CBenchHost host{library};
  CFakeProgramServices services{&host};
  wxPrintData printData;
  wxFrame* frame = nullptr;
  CVORNChildCanvas* canvas = nullptr;

  SView() {
    if (!library.Ready()) return;
    CVORNBaseApplicationInterface* document = library.LoadDocument(SynthOneMillionFile(false));
    if (document == nullptr) return;
    SetDrawingHost(&services);
    frame = new wxFrame(nullptr, wxID_ANY, "print", wxPoint(0, 0), wxSize(1200, 900));
    frame->Show();
    PumpUntil([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(5));
    canvas = new CVORNChildCanvas(frame, wxPoint(0, 0), frame->GetClientSize());
    const wxSize client = canvas->GetClientSize();
    canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
    canvas->GetDrawingEngine().SetCanvasSize(client.x, client.y);
    canvas->SetViewId(1);
    canvas->SetApplicationInterface(document);
    canvas->SetTopStructures(true, 0, nullptr);
    PumpUntil([&] { return ViewShown(canvas); }, std::chrono::seconds(120));
    printData.SetPaperId(wxPAPER_LETTER);
    printData.SetPrintMode(wxPRINT_MODE_FILE);
    printData.SetFilename(ExecutableDirectory() + "/../bench-data/print_bench.ps");
    services.printData = &printData;
    services.window = frame;
  }
  ~SView() {
    if (frame != nullptr) frame->Destroy();
    for (int i = 0; i < 20; ++i) PumpOnce();
    SetDrawingHost(nullptr);
  }
};

SView*& TheView() {
  static SView* view = nullptr;
  return view;
}

double FileMegabytes(std::string const& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? double(st.st_size) / 1e6 : -1;
}

bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

void BM_PrintMosaic(benchmark::State& state) {
  SView* view = TheView();
  if (view == nullptr || view->canvas == nullptr) {
    state.SkipWithError("synth_1m.gds could not be shown");
    return;
  }
  int pw = 0, ph = 0;
  {
    wxPrinterDC dc(view->printData);
    if (!dc.IsOk()) {
      state.SkipWithError("no printer context");
      return;
    }
    dc.GetSize(&pw, &ph);
  }
  const double band = double(pw) * double(ph) * 4 / 1e6;
  const std::string base = ExecutableDirectory() + "/../bench-data/print_bench";
  double seconds = 0, rssOpen = 0, peakAbove = 0, fileMb = 0;
  int gsOk = HaveGhostscript() ? 1 : -1;
  for (auto _ : state) {
    const double rss = double(StatusKilobytes("VmRSS:")) * 1024.0 / 1e6;
    // The peak from here on (writing 5 resets VmHWM to the present resident size).
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    SVORNPrintOptions options;
    options.rangeMode = 2;
    options.columns = 2;
    options.rows = 2;
    const auto start = Clock::now();
    auto* job = new CVORNPrintout(view->canvas, options, false);
    if (!job->Start(false) ||
        !PumpUntil([] { return VORNRunningPrintJobs() == 0; }, std::chrono::seconds(600))) {
      state.SkipWithError("the job did not end");
      return;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    rssOpen += rss;
    peakAbove += double(StatusKilobytes("VmHWM:")) * 1024.0 / 1e6 - rss;
    state.PauseTiming();
    double size = 0;
    for (int page = 1; page <= 4; ++page) {
      const std::string name = base + "-" + std::to_string(page) + ".ps";
      size += FileMegabytes(name);
      if (gsOk == 1) {
        const std::string command =
            "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + name + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) gsOk = 0;
      }
      std::remove(name.c_str());
    }
    fileMb += size / 4;
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["page_band_mb"] = band;
  state.counters["rss_open_mb"] = rssOpen / n;
  state.counters["peak_above_mb"] = peakAbove / n;
  state.counters["page_s"] = seconds / n / 4;
  state.counters["file_mb"] = fileMb / n;
  state.counters["gs_ok"] = gsOk;
}

BENCHMARK(BM_PrintMosaic)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunWindowBenchmarks(
      argc, argv, "print_bench",
      [] {
        wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
        TheView() = new SView;
      },
      [] {
        delete TheView();
        TheView() = nullptr;
      });
}
