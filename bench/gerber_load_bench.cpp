// Loading a million-object Gerber file through the document library, as the program does, and
// its twin whose polarity block is dark: clear polarity must cost nothing more.
//
// The files are made once by bench/gerber_synth in build/bench-data/ (beside the executable's
// directory) and reused by later runs: synth_g1m.gbr and synth_g1m_dark.gbr.
//
// Counters: the time of one load (api_load_file of libmodelapi.so with a new document and a
// callback that asks nothing; the document's deletion is not timed); of a fresh child process
// that loads the file once, peak_rss_mb (the VmHWM it reads itself after the load) and
// fresh_load_ms; and, when gerbv is installed, gerbv_render_ms, the time of
// 'gerbv -x png -D 200 -B 0 -o build/bench-data/g1m.png FILE' in the same run, with
// load_per_gerbv, the load's share of it (the target is at most 0.3).
//
// Beside them the files of blocks that make nothing, 50 MB each of 'G04 padding*' comments and
// of 'X1Y1*' coordinates alone (empty_comments.gbr, empty_coords.gbr): peak_rss_mb of a fresh
// load (the target is under 100 MB) beside gerbv_peak_rss_mb, gerbv's for the same file.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "gerber_synth.h"
#include "load_bench_support.h"

namespace {

using namespace bench;

std::string DataDirectory() { return ExecutableDirectory() + "/../bench-data"; }

std::string DataFile(bool dark) {
  const std::string dir = DataDirectory();
  const std::string path = dir + (dark ? "/synth_g1m_dark.gbr" : "/synth_g1m.gbr");
  if (!Exists(path)) {
    ::mkdir(dir.c_str(), 0777);
    SGerberSynthOptions options;
    options.darkPolarityBlock = dark;
    const std::string part = path + ".part";
    if (WriteSynthGerber(part, options)) std::rename(part.c_str(), path.c_str());
  }
  return path;
}

// Runs the command line (a program and its arguments, no shell) and waits; its time in
// milliseconds, -1 when it did not exit with 0. Its output goes to the bit bucket when quiet.
// peakKilobytes, when given, receives the child's peak resident size.
double TimedRun(char const* const* argv, bool quiet, long* peakKilobytes = nullptr) {
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (quiet) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
    }
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  if (peakKilobytes != nullptr) *peakKilobytes = usage.ru_maxrss;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double GerbvRenderMilliseconds(std::string const& path, long* peakKilobytes = nullptr) {
  static char const gerbv[] = "/usr/bin/gerbv";
  if (::access(gerbv, X_OK) != 0) return -1;
  const std::string png = DataDirectory() + "/g1m.png";
  char const* argv[] = {gerbv, "-x", "png", "-D", "200", "-B", "0", "-o", png.c_str(),
                        path.c_str(), nullptr};
  return TimedRun(argv, true, peakKilobytes);
}

// A file of 50 MB of the block after a short head, made once.
std::string EmptyBlocksFile(char const* name, std::string const& block) {
  const std::string dir = DataDirectory();
  const std::string path = dir + "/" + name;
  if (!Exists(path)) {
    ::mkdir(dir.c_str(), 0777);
    const std::string part = path + ".part";
    if (FILE* f = std::fopen(part.c_str(), "wb")) {
      std::string chunk;
      for (int i = 0; i < 10000; ++i) chunk += block;
      bool ok = std::fputs("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\n", f) >= 0;
      for (size_t written = 0; ok && written < 50000000; written += chunk.size())
        ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
      ok = ok && std::fputs("M02*\n", f) >= 0;
      if (std::fclose(f) == 0 && ok) std::rename(part.c_str(), path.c_str());
    }
  }
  return path;
}

void LoadEmptyBlocks(benchmark::State& state, char const* name, std::string const& block) {
  const std::string path = EmptyBlocksFile(name, block);
  if (!MeasureLoads(state, path, "gerber_load_bench")) return;
  long gerbvPeak = -1;
  if (GerbvRenderMilliseconds(path, &gerbvPeak) > 0 && gerbvPeak > 0)
    state.counters["gerbv_peak_rss_mb"] = static_cast<double>(gerbvPeak) / 1024.0;
}

void Load(benchmark::State& state, bool dark) {
  const std::string path = DataFile(dark);
  DocumentLibrary library;
  if (!library.Ready()) {
    state.SkipWithError("libmodelapi.so is not beside the executable");
    return;
  }
  double total = 0;
  long long runs = 0;
  for (auto _ : state) {
    double ms = 0;
    if (library.LoadOnce(path, &state, &ms) != 1) {
      state.SkipWithError("the load failed");
      break;
    }
    total += ms;
    ++runs;
  }
  struct stat st;
  ::stat(path.c_str(), &st);
  state.counters["file_mb"] = static_cast<double>(st.st_size) / 1e6;
  const FreshLoad fresh = LoadInFreshProcess(path, "gerber_load_bench");
  state.counters["peak_rss_mb"] = fresh.peakMegabytes;
  state.counters["fresh_load_ms"] = fresh.milliseconds;
  if (!dark) {
    const double gerbv = GerbvRenderMilliseconds(path);
    state.counters["gerbv_render_ms"] = gerbv;
    if (gerbv > 0 && runs > 0) state.counters["load_per_gerbv"] = total / runs / gerbv;
  }
}

void BM_LoadGerber1M(benchmark::State& state) { Load(state, false); }
void BM_LoadGerber1MDarkTwin(benchmark::State& state) { Load(state, true); }

void BM_LoadGerberComments50MB(benchmark::State& state) {
  LoadEmptyBlocks(state, "empty_comments.gbr", "G04 padding*\n");
}
void BM_LoadGerberCoordinates50MB(benchmark::State& state) {
  LoadEmptyBlocks(state, "empty_coords.gbr", "X1Y1*\n");
}

BENCHMARK(BM_LoadGerber1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGerber1MDarkTwin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGerberComments50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadGerberCoordinates50MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == bench::kFreshLoadFlag)
    return bench::RunFreshLoad(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
