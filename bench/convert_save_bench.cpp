// The conversion's save of the million-boundary file (load_bench_support.h), loaded untimed
// through the document library, filled by the convert window's record filler and sent through
// the dispatcher's core to the document's save, as GDSII and as DXF; beside KLayout's strmrun
// conversion of the same file (read and write timed inside its script) in the same run.
//
// Counters: output_mb of our file; klayout_read_ms, klayout_write_ms and klayout_output_mb of
// KLayout's. Targets: each save at most 0.5 x KLayout's read plus write.
//
// Then the corpus SRAM macro united (booleanUnion in the record) into DXF and into GDSII,
// beside KLayout's merge of every layer after its read (klayout_merge_ms, klayout_area_um2).
// Target: the DXF save at most 1.0 x KLayout's merge.

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "convert_bench_support.h"
#include "convert_rules.h"
#include "load_bench_support.h"

namespace {

using namespace bench;

double MegabytesOf(std::string const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1e6 : -1;
}

// KLayout's read and write of the file into out, timed in its script: read and write in ms.
void KLayoutConvert(benchmark::State& state, std::string const& in, std::string const& out) {
  const std::string script = ExecutableDirectory() + "/../bench-data/klayout_convert.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fprintf(f,
                 "import time\nimport pya\nlayout = pya.Layout()\n"
                 "start = time.perf_counter()\nlayout.read('%s')\n"
                 "read = time.perf_counter()\nlayout.write('%s')\n"
                 "done = time.perf_counter()\n"
                 "print('%%.3f %%.3f' %% ((read - start) * 1000.0, (done - read) * 1000.0))\n",
                 in.c_str(), out.c_str());
    std::fclose(f);
  }
  const Run klayout = RunKLayoutTool("strmrun", {script});
  double read = -1, write = -1;
  if (klayout.status == 0) std::sscanf(klayout.out.c_str(), "%lf %lf", &read, &write);
  state.counters["klayout_read_ms"] = read;
  state.counters["klayout_write_ms"] = write;
  state.counters["klayout_output_mb"] = MegabytesOf(out);
  std::remove(out.c_str());
}

// The file's document, loaded untimed; null, with the benchmark skipped, when it cannot be.
CVORNBaseApplicationInterface* LoadUntimed(benchmark::State& state, DocumentLibrary& library,
                                           std::string const& path) {
  if (!library.Ready()) {
    state.SkipWithError("no document library");
    return nullptr;
  }
  CVORNBaseApplicationInterface* document = library.LoadDocument(path);
  if (document == nullptr) state.SkipWithError("the file did not load");
  return document;
}

void SaveConverted(benchmark::State& state, int format, char const* extension) {
  const std::string path = SynthOneMillionFile(false);
  DocumentLibrary library;
  CVORNBaseApplicationInterface* document = LoadUntimed(state, library, path);
  if (document == nullptr) return;
  const std::string out = ExecutableDirectory() + "/../bench-data/converted" + extension;
  for (auto _ : state) {
    const SVORNFillInput input =
        bench::ConvertInput(document, format, FileLoaderTypeGDSIIBinary, out);
    SDllSaveOptions record;
    CVORNSaveRecordFiller filler;
    bool proceed = false;  // not interactive: no report, no message
    SVORNDispatchHooks hooks;
    hooks.now = input.now;
    if (!filler.Fill(record, input) || !VORNDispatchSave(proceed, &record, hooks))
      state.SkipWithError("the save failed");
  }
  state.counters["output_mb"] = MegabytesOf(out);
  std::remove(out.c_str());
  library.release(&document);
  if (Exists(std::string(kKLayoutDir) + "/strmrun"))
    KLayoutConvert(state, path, ExecutableDirectory() + "/../bench-data/klayout_converted" +
                                    extension);
}

void BM_SaveConvertedGdsii(benchmark::State& state) {
  SaveConverted(state, VORN_CONVERT_TO_GDSII, ".gds");
}
void BM_SaveConvertedDxf(benchmark::State& state) {
  SaveConverted(state, VORN_CONVERT_TO_DXF, ".dxf");
}
BENCHMARK(BM_SaveConvertedGdsii)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveConvertedDxf)->Unit(benchmark::kMillisecond)->Iterations(1);

// KLayout's merge of every layer of the file, Region(top.begin_shapes_rec(layer)).merged(),
// timed after its read: the milliseconds and the total merged area in µm².
void KLayoutMerge(benchmark::State& state, std::string const& in) {
  const std::string script = ExecutableDirectory() + "/../bench-data/klayout_merge.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fprintf(f,
                 "import time\nimport pya\nlayout = pya.Layout()\nlayout.read('%s')\n"
                 "start = time.perf_counter()\ntop = layout.top_cell()\narea = 0\n"
                 "for index in layout.layer_indexes():\n"
                 "    area += pya.Region(top.begin_shapes_rec(index)).merged().area()\n"
                 "done = time.perf_counter()\n"
                 "print('%%.3f %%.6f' %% ((done - start) * 1000.0, area * layout.dbu * layout.dbu))\n",
                 in.c_str());
    std::fclose(f);
  }
  const Run klayout = RunKLayoutTool("strmrun", {script});
  double ms = -1, area = -1;
  if (klayout.status == 0) std::sscanf(klayout.out.c_str(), "%lf %lf", &ms, &area);
  state.counters["klayout_merge_ms"] = ms;
  state.counters["klayout_area_um2"] = area;
}

// The corpus SRAM macro saved with booleanUnion set in the record (the window offers the union
// for Gerber sources only), as DXF and as GDSII: the save alone timed, the load untimed. Peak
// resident size of this process (run the case alone for its own figure).
void SaveSramUnited(benchmark::State& state, int format, char const* extension) {
  const std::string path = std::string(QUILLON_SOURCE_DIR) +
                           "/../shared/corpus/gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
  if (!Exists(path)) {
    state.SkipWithError("no shared corpus");
    return;
  }
  DocumentLibrary library;
  CVORNBaseApplicationInterface* document = LoadUntimed(state, library, path);
  if (document == nullptr) return;
  const std::string out = ExecutableDirectory() + "/../bench-data/sram_united" + extension;
  bool complete = true;
  for (auto _ : state) {
    state.PauseTiming();
    const SVORNFillInput input =
        bench::ConvertInput(document, format, FileLoaderTypeGDSIIBinary, out);
    SDllSaveOptions record;
    CVORNSaveRecordFiller filler;
    if (!filler.Fill(record, input)) state.SkipWithError("the record was not filled");
    record.booleanUnion = true;
    bool proceed = false;
    SVORNDispatchHooks hooks;
    hooks.now = input.now;
    state.ResumeTiming();
    // False with a complete file: texts and empty structures have no polygon form.
    complete = VORNDispatchSave(proceed, &record, hooks) && complete;
  }
  state.counters["answer"] = complete;
  state.counters["output_mb"] = MegabytesOf(out);
  state.counters["peak_rss_mb"] = double(StatusKilobytes("VmHWM:")) / 1024.0;
  std::remove(out.c_str());
  library.release(&document);
  if (Exists(std::string(kKLayoutDir) + "/strmrun")) KLayoutMerge(state, path);
}

void BM_SaveSramUnitedDxf(benchmark::State& state) {
  SaveSramUnited(state, VORN_CONVERT_TO_DXF, ".dxf");
}
void BM_SaveSramUnitedGdsii(benchmark::State& state) {
  SaveSramUnited(state, VORN_CONVERT_TO_GDSII, ".gds");
}
BENCHMARK(BM_SaveSramUnitedDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveSramUnitedGdsii)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::LoadBenchMain(argc, argv); }
