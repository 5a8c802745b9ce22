// Loading a large GDSII file through the document library, as the program does: the file of
// about a million boundaries that the comparisons with other readers use, plain and gzip.
//
// The file is made once, by a small record writer here, in build/bench-data/ (beside the
// executable's directory) and reused by later runs. Shaped like the usual reader benchmark:
// 100 leaf structures of 10,000 BOUNDARYs (80 % rectangles, 20 % convex 6- to 12-gons) on 10
// layers in a 1,000,000-unit tile, each with 50 PATHs (types 0, 1, 2) and 20 TEXTs; a "VIA" of
// two rectangles; "TOP" with 100 SREFs of the leaves (rotations 0/90/180/270, every other one
// mirrored, one with MAG 2) and 10 AREFs of VIA, 100 x 100. Units 0.001 and 1e-9.
//
// A third file, "odd", has the same million boundaries in 10,000 smaller leaves, each ending in
// a TEXT whose string has an odd length and is stored without its padding byte (an odd record
// length, which KLayout reads with a warning): no leaf is of the plain form the worker threads
// take, so the reading goes back and forth between the workers' scan and the file's thread. Its gzip copy is
// read with the workers on and, in the row named Single, with this process (and so the reading)
// held to one processor, where the reader uses no worker threads: the two times should be close.
//
// Counters: the time of one load (api_load_file of libmodelapi.so with a new document and a
// callback that asks nothing; the document's deletion afterwards is not timed); and, of a fresh
// child process, peak_rss_mb (its peak resident size after one load, the VmHWM it reads itself:
// wait4's figure would also count the pages it shared with this process between fork and exec),
// fresh_load_ms (the time of that load, the figure to set beside another reader's single load),
// peak_twice_mb (its peak after loading and deleting the file a second time), start_rss_mb and
// end_rss_mb (its resident size before the first load and after the second deletion, both after
// malloc_trim) and codec_left (1 when libgdsiicodec.so was still loaded at the end). Beside
// them, for the plain file, KLayout's read of it in strmrun (when installed):
// klayout_peak_mb (that process's peak resident size, its Python runtime included),
// klayout_read_ms, and peak_vs_klayout (peak_rss_mb / klayout_peak_mb, target at most 1.1,
// with the worker threads and, in the row named Single, without them).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application_callback.h"
#include "dynlib.h"
#include "gdsii_real.h"
#include "load_bench_support.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

namespace {

// ---- the file

using bench::ExecutableDirectory;

// The plain file and its gzip copy, made when missing; odd: the file with odd-length TEXTs.
std::string DataFile(bool compressed, bool odd = false) {
  return bench::SynthOneMillionFile(compressed, odd);
}

// ---- loading

using bench::DocumentLibrary;

// A fresh process (this program started again with kFreshLoadFlag) that loads the file and
// deletes the document twice, as a program that has just started: its figures (see the
// counters above), all -1 on failure. The first load's time also pays for every page of memory
// touched first.
constexpr char kFreshLoadFlag[] = "--fresh-load";

struct FreshLoad {
  double peakMegabytes = -1;
  double milliseconds = -1;
  double peakTwiceMegabytes = -1;
  double startMegabytes = -1;
  double endMegabytes = -1;
  double codecLeft = -1;
};

using bench::StatusKilobytes;

// Holds this process to the processor it runs on; false when the system refuses.
bool HoldToOneProcessor() {
  cpu_set_t one;
  CPU_ZERO(&one);
  const int cpu = ::sched_getcpu();
  CPU_SET(cpu < 0 ? 0 : cpu, &one);
  return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

// The child's side: loads twice and writes its figures to standard output.
int RunFreshLoad(char const* path, bool oneProcessor) {
  if (oneProcessor && !HoldToOneProcessor()) return 1;
  DocumentLibrary library;
  ::malloc_trim(0);
  const long start = StatusKilobytes("VmRSS:");
  double ms = -1;
  const bool loaded = library.Ready() && library.LoadOnce(path, nullptr, &ms) == 1;
  const long peak = StatusKilobytes("VmHWM:");
  const bool again = loaded && library.LoadOnce(path) == 1;
  const long peakTwice = StatusKilobytes("VmHWM:");
  ::malloc_trim(0);
  const long end = StatusKilobytes("VmRSS:");
  const std::string codec = ExecutableDirectory() + "/libgdsiicodec.so";
  void* left = ::dlopen(codec.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (left != nullptr) ::dlclose(left);
  std::printf("%.3f %ld %ld %ld %ld %d\n", ms, peak, peakTwice, start, end, left != nullptr);
  return loaded && again ? 0 : 1;
}

FreshLoad LoadInFreshProcess(std::string const& path, bool oneProcessor) {
  FreshLoad result;
  const std::string text =
      bench::RunFreshProcess("gdsii_load_bench", {kFreshLoadFlag, path, oneProcessor ? "1" : "0"});
  double ms = -1;
  long peak = -1, twice = -1, start = -1, end = -1;
  int left = -1;
  if (std::sscanf(text.c_str(), "%lf %ld %ld %ld %ld %d", &ms, &peak, &twice, &start, &end,
                  &left) != 6)
    return result;
  result.milliseconds = ms;
  result.peakMegabytes = static_cast<double>(peak) / 1024.0;
  result.peakTwiceMegabytes = static_cast<double>(twice) / 1024.0;
  result.startMegabytes = static_cast<double>(start) / 1024.0;
  result.endMegabytes = static_cast<double>(end) / 1024.0;
  result.codecLeft = left;
  return result;
}

void Load(benchmark::State& state, bool compressed, bool odd = false,
          bool oneProcessor = false) {
  const std::string path = DataFile(compressed, odd);
  DocumentLibrary library;
  if (!library.Ready()) {
    state.SkipWithError("libmodelapi.so is not beside the executable");
    return;
  }
  cpu_set_t all;
  const bool held = oneProcessor && ::sched_getaffinity(0, sizeof all, &all) == 0 &&
                    HoldToOneProcessor();
  if (oneProcessor && !held) {
    state.SkipWithError("the process cannot be held to one processor");
    return;
  }
  for (auto _ : state) {
    if (library.LoadOnce(path, &state) != 1) {
      state.SkipWithError("the load failed");
      break;
    }
  }
  if (held) ::sched_setaffinity(0, sizeof all, &all);
  struct stat st;
  ::stat(path.c_str(), &st);
  state.counters["file_mb"] = static_cast<double>(st.st_size) / 1e6;
  const FreshLoad fresh = LoadInFreshProcess(path, oneProcessor);
  state.counters["peak_rss_mb"] = fresh.peakMegabytes;
  state.counters["fresh_load_ms"] = fresh.milliseconds;
  state.counters["peak_twice_mb"] = fresh.peakTwiceMegabytes;
  state.counters["start_rss_mb"] = fresh.startMegabytes;
  state.counters["end_rss_mb"] = fresh.endMegabytes;
  state.counters["codec_left"] = fresh.codecLeft;
  if (compressed || !bench::Exists(std::string(bench::kKLayoutDir) + "/strmrun")) return;
  const bench::KLayoutRead klayout = bench::RunKLayoutRead(path);
  state.counters["klayout_peak_mb"] = klayout.peakMegabytes;
  state.counters["klayout_read_ms"] = klayout.milliseconds;
  if (klayout.peakMegabytes > 0 && fresh.peakMegabytes > 0)
    state.counters["peak_vs_klayout"] = fresh.peakMegabytes / klayout.peakMegabytes;
}

void BM_LoadGds(benchmark::State& state) { Load(state, false); }
void BM_LoadGdsSingle(benchmark::State& state) { Load(state, false, false, true); }
void BM_LoadGdsGz(benchmark::State& state) { Load(state, true); }
void BM_LoadGdsGzOdd(benchmark::State& state) { Load(state, true, true); }
void BM_LoadGdsGzOddSingle(benchmark::State& state) { Load(state, true, true, true); }

BENCHMARK(BM_LoadGds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGdsSingle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGdsGz)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGdsGzOdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGdsGzOddSingle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kFreshLoadFlag)
    return RunFreshLoad(argv[2], std::string(argv[3]) == "1");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
