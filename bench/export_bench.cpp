// The exports on the million-boundary file, drawn by the drawing engine as layout-render draws
// (no view, every setting at its default):
//   BM_PngPicture    a 4000 x 3000 picture of the whole document drawn, encoded as PNG and
//                    written (through the reserved file), beside KLayout's save_image at the
//                    same size in the same run (klayout_save_image_s; target at most 0.5 x);
//   BM_MonoTiled     a 1,000,000 x 1,500 monochrome BMP (1,000 x 2 tiles, 187.5 MB) written by
//                    the tiled writer in a fresh child process: its peak resident size with the
//                    document (peak_rss_mb, VmHWM; target at most 350 MB), its time and the
//                    file's size;
//   BM_PostScript    the whole document as a Letter page at 720 dpi through the toolkit's
//                    PostScript context: time, file size and whether Ghostscript accepts it
//                    (gs_ok: 1 accepted, 0 refused, -1 no Ghostscript).
// The file is build/bench-data/synth_1m.gds of load_bench_support.h (made when missing); the
// outputs go beside it and are removed. Run under Xvfb (make bench does): the PostScript
// context needs the toolkit started.

#include <wx/wx.h>
#include <wx/cmndata.h>
#include <wx/dcps.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "dc_surface.h"
#include "drawing_bench_support.h"
#include "application_interface.h"
#include "drawing_engine.h"
#include "load_bench_support.h"
#include "mono_bitmap.h"
#include "picture_file.h"
#include "raster_surface.h"
#include "view_bench_support.h"

namespace {

using namespace bench;
using Clock = std::chrono::steady_clock;

constexpr char kMonoFlag[] = "--mono-tiled";

// The loaded file in an engine without a view.
struct SLoaded {
  DocumentLibrary library;
  CBenchHost host{library};
  std::unique_ptr<CVORNDrawingEngine> engine;
  CVORNBaseApplicationInterface* document = nullptr;
  std::string path;

  SLoaded() {
    if (!library.Ready()) return;
    path = SynthOneMillionFile(false);
    document = library.LoadDocument(path);
    if (document == nullptr) return;
    SetDrawingHost(&host);
    engine = std::make_unique<CVORNDrawingEngine>(document, nullptr);
    engine->SetCanvasSize(1600, 1200);
  }
  ~SLoaded() {
    engine.reset();
    SetDrawingHost(nullptr);
  }
};

SLoaded& TheFile() {
  static SLoaded loaded;
  return loaded;
}

std::string Output(char const* name) { return ExecutableDirectory() + "/../bench-data/" + name; }

double FileMegabytes(std::string const& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 ? double(st.st_size) / 1e6 : -1;
}

void BM_PngPicture(benchmark::State& state) {
  SLoaded& loaded = TheFile();
  if (!loaded.engine) {
    state.SkipWithError("synth_1m.gds could not be loaded through libmodelapi.so");
    return;
  }
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxInitAllImageHandlers();
  const std::string out = Output("export.png");
  double drawMs = 0, saveMs = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    CVORNRasterSurface picture;
    if (!picture.Create(4000, 3000)) {
      state.SkipWithError("no picture");
      return;
    }
    loaded.engine->DrawToPicture(picture, SVORNViewGeometry{});
    const auto drawn = Clock::now();
    if (!VORNSaveRasterPicture(out, picture, wxBITMAP_TYPE_PNG)) {
      state.SkipWithError("the PNG was not written");
      return;
    }
    drawMs += std::chrono::duration<double, std::milli>(drawn - start).count();
    saveMs += std::chrono::duration<double, std::milli>(Clock::now() - drawn).count();
  }
  // The split of a run: drawing, and encoding and writing.
  state.counters["draw_ms"] = drawMs / double(state.iterations());
  state.counters["save_ms"] = saveMs / double(state.iterations());
  state.counters["file_mb"] = FileMegabytes(out);
  std::remove(out.c_str());
  state.counters["klayout_save_image_s"] = KLayoutSaveImageSeconds(loaded.path, 4000, 3000);
}

BENCHMARK(BM_PngPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// The child's side: loads the file, writes the tiled bitmap and prints the milliseconds, its
// peak resident kilobytes and the file's size in bytes.
int RunMonoTiled(char const* out) {
  SLoaded& loaded = TheFile();
  if (!loaded.engine) return 1;
  double box[4];
  const SVORNColour white{255, 255, 255, true};
  loaded.engine->SetCanvasSize(1000, 1000);
  SVORNWorldRect rect;
  if (!loaded.document->Get2DBoundingBox(4, box, 0.0, 0, nullptr, true)) return 1;
  rect = {box[0], box[1], box[2], box[3]};
  const auto start = Clock::now();
  const bool written = VORNWriteTiledMonoBitmap(
      out, 1000000, 1500, rect, white, [&](CVORNRasterSurface& tile, SVORNWorldRect const& b) {
        SVORNViewGeometry g;
        g.rangeMode = 3;
        g.colourMode = 2;
        g.boxMinX = b.minX, g.boxMinY = b.minY, g.boxMaxX = b.maxX, g.boxMaxY = b.maxY;
        return loaded.engine->DrawToPicture(tile, g);
      });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  struct stat st {};
  const long long size = ::stat(out, &st) == 0 ? (long long)st.st_size : -1;
  std::printf("%.3f %ld %lld\n", ms, StatusKilobytes("VmHWM:"), size);
  return written ? 0 : 1;
}

void BM_MonoTiled(benchmark::State& state) {
  const std::string out = Output("export_mono.bmp");
  double ms = -1, size = -1;
  long peak = -1;
  for (auto _ : state) {
    const std::string text = RunFreshProcess("export_bench", {kMonoFlag, out});
    long long bytes = -1;
    if (std::sscanf(text.c_str(), "%lf %ld %lld", &ms, &peak, &bytes) != 3) {
      state.SkipWithError("the child did not write the bitmap");
      return;
    }
    size = double(bytes);
    state.SetIterationTime(ms / 1000);
  }
  std::remove(out.c_str());
  state.counters["child_ms"] = ms;
  state.counters["peak_rss_mb"] = double(peak) / 1024.0;
  state.counters["file_mb"] = size / 1e6;
}

BENCHMARK(BM_MonoTiled)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_PostScript(benchmark::State& state) {
  SLoaded& loaded = TheFile();
  if (!loaded.engine) {
    state.SkipWithError("synth_1m.gds could not be loaded through libmodelapi.so");
    return;
  }
  const std::string out = Output("export.ps");
  for (auto _ : state) {
    wxPrintData data;
    data.SetPaperId(wxPAPER_LETTER);
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(out);
    wxPostScriptDC dc(data);
    if (!dc.IsOk() || !dc.StartDoc("bench")) {
      state.SkipWithError("no PostScript context");
      return;
    }
    dc.StartPage();
    dc.SetUserScale(dc.GetPPI().x / 720.0, dc.GetPPI().x / 720.0);
    CVORNDCSurface surface(dc);
    loaded.engine->DrawToDeviceContext(surface, SVORNViewGeometry{});
    dc.EndPage();
    dc.EndDoc();
  }
  state.counters["file_mb"] = FileMegabytes(out);
  int gs = -1;
  if (std::system("command -v gs >/dev/null 2>&1") == 0)
    gs = std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + out +
                      "' >/dev/null 2>&1")
                         .c_str()) == 0;
  state.counters["gs_ok"] = gs;
  std::remove(out.c_str());
}

BENCHMARK(BM_PostScript)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kMonoFlag) == 0) return RunMonoTiled(argv[2]);
  return bench::RunWindowBenchmarks(argc, argv, "export_bench");
}
