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

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "gerber_synth.h"
#include "load_bench_support.h"

namespace {

using namespace load_bench;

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
double TimedRun(char const* const* argv, bool quiet) {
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
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double GerbvRenderMilliseconds(std::string const& path) {
  static char const gerbv[] = "/usr/bin/gerbv";
  if (::access(gerbv, X_OK) != 0) return -1;
  const std::string png = DataDirectory() + "/g1m.png";
  char const* argv[] = {gerbv, "-x", "png", "-D", "200", "-B", "0", "-o", png.c_str(),
                        path.c_str(), nullptr};
  return TimedRun(argv, true);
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
  const FreshLoad fresh = LoadInFreshProcess(path);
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

BENCHMARK(BM_LoadGerber1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGerber1MDarkTwin)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == load_bench::kFreshLoadFlag)
    return load_bench::RunFreshLoad(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
