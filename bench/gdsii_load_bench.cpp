// Loading a large GDSII file through the document library, as the program does: the file of
// about a million boundaries that the comparisons with other readers use, plain and gzip.
//
// The file is made once, by the record writer of load_bench_support.h, in build/bench-data/ (beside
// the executable's directory) and reused by later runs. Shaped like the usual reader benchmark: 100
// leaf structures of 10,000 BOUNDARYs (80 % rectangles, 20 % convex 6- to 12-gons) on 10 layers in
// a 1,000,000-unit tile, each with 50 PATHs (types 0, 1, 2) and 20 TEXTs; a "VIA" of two
// rectangles; "TOP" with 100 SREFs of the leaves (rotations 0/90/180/270, every other one mirrored,
// one with MAG 2) and 10 AREFs of VIA, 100 x 100. Units 0.001 and 1e-9.
//
// Counters: the time of one load (api_load_file of libmodelapi.so with a new document and a
// callback that asks nothing; the document's deletion afterwards is not timed); and, of a fresh
// child process that loads the file once, peak_rss_mb (its peak resident size, the VmHWM it reads
// itself after the load: wait4's figure would also count the pages it shared with this process
// between fork and exec) and fresh_load_ms (the time of that load, the figure to set beside another
// reader's single load).

#include <zlib.h>

#include <string>
#include <vector>

#include "load_bench_support.h"

namespace {

using namespace bench;

constexpr int kLeaves = 100;

// The plain file and its gzip copy, made when missing.
std::string DataFile(bool compressed) {
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  const std::string plain = dir + "/synth_1m.gds";
  const std::string packed = plain + ".gz";
  if (!Exists(plain) || !Exists(packed)) {
    ::mkdir(dir.c_str(), 0777);
    const std::vector<unsigned char> bytes = MakeSyntheticGds(kLeaves, "SYNTH1M");
    if (FILE* f = std::fopen(plain.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    if (gzFile gz = gzopen(packed.c_str(), "wb6")) {
      gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
      gzclose(gz);
    }
  }
  return compressed ? packed : plain;
}

void Load(benchmark::State& state, bool compressed) {
  MeasureLoads(state, DataFile(compressed), "gdsii_load_bench");
}

void BM_LoadGds(benchmark::State& state) { Load(state, false); }
void BM_LoadGdsGz(benchmark::State& state) { Load(state, true); }

BENCHMARK(BM_LoadGds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGdsGz)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::LoadBenchMain(argc, argv); }
