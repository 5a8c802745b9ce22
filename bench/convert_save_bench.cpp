// The conversion's save of the million-boundary file (load_bench_support.h), loaded untimed
// through the document library, filled by the convert window's record filler and sent through
// the dispatcher's core to the document's save, as GDSII and as DXF; beside KLayout's strmrun
// conversion of the same file (read and write timed inside its script) in the same run.
//
// Counters: output_mb of our file; klayout_read_ms, klayout_write_ms and klayout_output_mb of
// KLayout's. Targets: each save at most 0.5 x KLayout's read plus write.

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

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

void SaveConverted(benchmark::State& state, int format, char const* extension) {
  const std::string path = SynthOneMillionFile(false);
  DocumentLibrary library;
  if (!library.Ready()) {
    state.SkipWithError("no document library");
    return;
  }
  CVORNBaseApplicationInterface* document = library.LoadDocument(path);
  if (document == nullptr) {
    state.SkipWithError("the file did not load");
    return;
  }
  const std::string out = ExecutableDirectory() + "/../bench-data/converted" + extension;
  for (auto _ : state) {
    SVORNFillInput input;
    input.choices.format = format;
    input.sourceType = FileLoaderTypeGDSIIBinary;
    input.document = document;
    input.fileName = out;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &input.now);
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

}  // namespace

int main(int argc, char** argv) { return bench::LoadBenchMain(argc, argv); }
