// The drawing engine on the million-boundary file: the whole document drawn into a 1600 x 1200
// picture (filled, on white, every other setting at its default), beside KLayout 0.28's
// save_image of the same view in the same run.
//
// The file is build/bench-data/synth_1m.gds of load_bench_support.h (made when missing), loaded
// once through libmodelapi.so beside the executable, as the program does. When KLayout is
// installed the counter klayout_save_image_s gives its time for the same picture; the engine's
// target is at most 0.5 s on the 8-core reference machine and at most 0.5 x KLayout's.

#include <memory>
#include <string>

#include "drawing_engine.h"
#include "drawing_host.h"
#include "load_bench_support.h"
#include "raster_surface.h"

namespace {

using namespace bench;

// Documents through the library's entry points; every setting at its default.
class CBenchHost : public CVORNDrawingHost {
 public:
  explicit CBenchHost(DocumentLibrary& library_) : library(library_) {}
  void SetStatusMessage(std::string const&) override {}
  CVORNBaseApplicationInterface* CreateApplicationInterface() override { return nullptr; }
  bool DeleteApplicationInterface(CVORNBaseApplicationInterface*& doc) override {
    return doc != nullptr && library.release(&doc) != 0;
  }

 private:
  DocumentLibrary& library;
};

// The loaded file in an engine without a view, made once.
struct Loaded {
  DocumentLibrary library;
  CBenchHost host{library};
  std::unique_ptr<CVORNDrawingEngine> engine;
  std::string path;

  Loaded() {
    if (!library.Ready()) return;
    path = SynthOneMillionFile(false);
    QuietCallback callback;
    SDllLoadOptions options;
    options.fileName = path.data();
    options.callback = &callback;
    if (library.load(&options, 1) != 1 || options.applicationInterface == nullptr) return;
    SetDrawingHost(&host);
    engine = std::make_unique<CVORNDrawingEngine>(options.applicationInterface, nullptr);
  }
  ~Loaded() {
    engine.reset();
    SetDrawingHost(nullptr);
  }
};

Loaded& TheFile() {
  static Loaded loaded;
  return loaded;
}

// KLayout's save_image of the fitted view, in seconds; -1 without KLayout or on failure.
double KLayoutSaveImageSeconds(std::string const& path) {
  if (!Exists(std::string(kKLayoutDir) + "/klayout")) return -1;
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  const std::string script = dir + "/kl_draw.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(
        "import pya, time\n"
        "lv = pya.LayoutView(); lv.load_layout(infile, True); lv.max_hier(); lv.zoom_fit()\n"
        "t = time.time(); lv.save_image(outfile, 1600, 1200); "
        "print(\"save_image_s %.3f\" % (time.time() - t))\n",
        f);
    std::fclose(f);
  }
  const Run run = RunKLayoutTool("klayout", {"-b", "-r", script, "-rd", "infile=" + path, "-rd",
                                             "outfile=" + dir + "/kl.png"});
  const size_t at = run.out.find("save_image_s ");
  if (run.status != 0 || at == std::string::npos) return -1;
  return std::strtod(run.out.c_str() + at + 13, nullptr);
}

void BM_DrawWholeDocument(benchmark::State& state) {
  Loaded& loaded = TheFile();
  if (!loaded.engine) {
    state.SkipWithError("synth_1m.gds could not be loaded through libmodelapi.so");
    return;
  }
  CVORNRasterSurface picture;
  if (!picture.Create(1600, 1200)) {
    state.SkipWithError("no picture");
    return;
  }
  loaded.engine->SetCanvasSize(1600, 1200);
  SVORNViewGeometry geometry;
  for (auto _ : state) {
    loaded.engine->DrawToPicture(picture, geometry);
    benchmark::DoNotOptimize(picture.Pixels());
  }
  if (std::getenv("QUILLON_BENCH_PICTURE")) picture.WritePNG(std::getenv("QUILLON_BENCH_PICTURE"));
  state.counters["klayout_save_image_s"] = KLayoutSaveImageSeconds(loaded.path);
}

BENCHMARK(BM_DrawWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
