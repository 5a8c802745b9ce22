// Loading a large DXF file through the document library, as the program does, beside KLayout's
// reading of the same file.
//
// The file: the synthetic GDSII file of load_bench_support.h with 10 leaves (100,000
// BOUNDARYs, 500 PATHs, 200 TEXTs, "VIA", "TOP" with 10 SREFs and 10 AREFs of 100 x 100),
// written once to build/bench-data/synth_100k.gds and turned once into synth_100k.dxf by
// KLayout's strm2dxf: about 29 MB of R12 with 100,010 INSERTs, 100,502 POLYLINEs and 507,000
// VERTEXes. Without KLayout the benchmark skips with a message.
//
// Check, before measuring: layout-probe prints structures 12, the top "ENTITIES", sref=100010,
// text=200, polygon + polyline = 100502 and 11 layer lines.
//
// Counters: the time of one load (api_load_file of libmodelapi.so, a new document, a callback
// that asks nothing); peak_rss_mb and fresh_load_ms of a fresh child process that loads the
// file once (as gdsii_load_bench takes them); klayout_read_ms and klayout_peak_rss_mb of
// KLayout's strmrun timing pya.Layout().read of the file in the same run. Target: the fresh
// load at most 1.0 x KLayout's read.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "load_bench_support.h"

namespace {

using namespace bench;

bool HaveKLayout() { return Exists(std::string(kKLayoutDir) + "/strm2dxf"); }

// The DXF file, made when missing; empty when it cannot be made.
std::string DataFile() {
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  const std::string gds = dir + "/synth_100k.gds";
  const std::string dxf = dir + "/synth_100k.dxf";
  if (Exists(dxf)) return dxf;
  ::mkdir(dir.c_str(), 0777);
  if (!Exists(gds)) {
    const std::vector<unsigned char> bytes = MakeSyntheticGds(10, "SYNTH100K");
    if (FILE* f = std::fopen(gds.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  const Run converted = RunKLayoutTool("strm2dxf", {gds, dxf});
  return converted.status == 0 && Exists(dxf) ? dxf : std::string();
}

// What layout-probe says of the file, checked against the shape it must have; empty when it
// holds, else what differs.
std::string CheckWithProbe(std::string const& path) {
  const std::string command = ExecutableDirectory() + "/layout-probe '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "layout-probe did not run";
  std::string out;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  ::pclose(pipe);
  std::map<std::string, long long> kinds;
  int layers = 0;
  bool structures = false, top = false;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "structures 12") structures = true;
    if (line == "top ENTITIES") top = true;
    if (line.rfind("layer ", 0) != 0) continue;
    ++layers;
    std::istringstream items(line);
    std::string item;
    while (items >> item) {
      const size_t eq = item.find('=');
      if (eq != std::string::npos) kinds[item.substr(0, eq)] += std::stoll(item.substr(eq + 1));
    }
  }
  if (!structures || !top || kinds["sref"] != 100010 || kinds["text"] != 200 ||
      kinds["polygon"] + kinds["polyline"] != 100502 || layers != 11)
    return "unexpected layout-probe output:\n" + out;
  return std::string();
}

void BM_LoadDxf(benchmark::State& state) {
  if (!HaveKLayout()) {
    state.SkipWithError("KLayout (/usr/lib/klayout/strm2dxf) is not installed");
    return;
  }
  const std::string path = DataFile();
  if (path.empty()) {
    state.SkipWithError("synth_100k.dxf could not be made");
    return;
  }
  const std::string wrong = CheckWithProbe(path);
  if (!wrong.empty()) {
    state.SkipWithError(wrong.c_str());
    return;
  }
  if (!MeasureLoads(state, path, "dxf_load_bench")) return;
  // KLayout's read of the same file, timed by a script inside strmrun.
  const KLayoutRead klayout = RunKLayoutRead(path);
  state.counters["klayout_read_ms"] = klayout.milliseconds;
  state.counters["klayout_peak_rss_mb"] = klayout.peakMegabytes;
}

BENCHMARK(BM_LoadDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::LoadBenchMain(argc, argv); }
