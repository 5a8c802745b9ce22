// Saving the million-object synthetic Gerber file as Gerber, beside gerbv's re-export.
//
// The file is build/bench-data/synth_g1m.gbr (made by bench/gerber_synth on first use). It is
// loaded once, untimed, through libmodelapi.so; each iteration times the document's
// SaveIntoFile as Gerber with native shapes, references and step and repeat, to a plain file in
// build/bench-data/ (BM_SaveGerber1MPlain) or into the discard stream (BM_SaveGerber1MDiscard).
//
// Counters: out_bytes and out_lines of the plain output; of a fresh child process that loads
// and then saves once, peak_after_load_mb and peak_after_save_mb (its VmHWM) and fresh_save_ms;
// and, when gerbv is installed, gerbv_ms and gerbv_peak_mb of
// '/usr/bin/time -v gerbv -x rs274x -o build/bench-data/g1m_gerbv.gbr synth_g1m.gbr' in the
// same run (accepted when its output ends with "M02*": gerbv 2.9.6 may crash after writing it),
// gerbv_bytes, with save_per_gerbv (target at most 0.3) and peak_per_gerbv (target at most 0.3).
//
// Every save, ours and gerbv's, writes a new file: the output of the run before is removed
// first, untimed, so that no timing includes the freeing of the last run's 700 MB.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "application_interface.h"
#include "gerber_synth.h"
#include "load_bench_support.h"

namespace {

using namespace bench;

constexpr char kFreshSaveFlag[] = "--fresh-save";

std::string DataDirectory() { return ExecutableDirectory() + "/../bench-data"; }

std::string SourceFile() {
  const std::string dir = DataDirectory();
  const std::string path = dir + "/synth_g1m.gbr";
  if (!Exists(path)) {
    ::mkdir(dir.c_str(), 0777);
    const std::string part = path + ".part";
    if (WriteSynthGerber(part, SGerberSynthOptions())) std::rename(part.c_str(), path.c_str());
  }
  return path;
}

// A document loaded through libmodelapi.so, released with it.
struct LoadedDocument {
  DocumentLibrary library;
  QuietCallback callback;
  CVORNBaseApplicationInterface* document = nullptr;
  explicit LoadedDocument(std::string const& path) {
    if (!library.Ready()) return;
    SDllLoadOptions options;
    std::string name = path;
    options.fileName = name.data();
    options.callback = &callback;
    if (library.load(&options, 1) == 1) {
      document = options.applicationInterface;
    } else if (options.applicationInterface != nullptr) {
      library.release(&options.applicationInterface);
    }
  }
  ~LoadedDocument() {
    if (document != nullptr) library.release(&document);
  }
  // One save as Gerber with every writer option the bench asks for; its time in milliseconds,
  // -1 when it failed.
  double Save(std::string const& out, enumCompression compression) {
    std::remove(out.c_str());
    SDllSaveOptions save;
    std::string name = out;
    save.fileName = name.data();
    save.sourceInterface = document;
    save.sourceFileType = FileLoaderTypeGerber;
    save.outputFileType = FileLoaderTypeGerber;
    save.compression = compression;
    save.userUnit = document->GetUnit(VORNUnitUser);
    save.metersPerUnit = document->GetUnit(VORNUnitMetersPerUnit);
    save.writeNativeShapes = true;
    save.referenceMode = true;
    save.gerberStepRepeatOption = true;
    const auto start = std::chrono::steady_clock::now();
    const bool saved = document->SaveIntoFile(&save);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return saved ? ms : -1;
  }
};

// The child's side: load, then one plain save; "<ms> <peak after load kB> <peak after save kB>".
int RunFreshSave(char const* path) {
  LoadedDocument loaded(path);
  if (loaded.document == nullptr) return 1;
  const long afterLoad = StatusKilobytes("VmHWM:");
  const double ms = loaded.Save(DataDirectory() + "/g1m_fresh_ours.gbr", CompressionPlain);
  std::printf("%.3f %ld %ld\n", ms, afterLoad, StatusKilobytes("VmHWM:"));
  return ms >= 0 ? 0 : 1;
}

struct SOutputSize {
  long long bytes = 0, lines = 0;
  bool endsWithM02 = false;
};

SOutputSize MeasureOutput(std::string const& path) {
  SOutputSize size;
  std::ifstream in(path, std::ios::binary);
  char chunk[65536];
  std::string tail;
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const std::streamsize n = in.gcount();
    size.bytes += n;
    for (std::streamsize i = 0; i < n; ++i) size.lines += chunk[i] == '\n';
    tail = (tail + std::string(chunk, static_cast<size_t>(n)));
    if (tail.size() > 16) tail = tail.substr(tail.size() - 16);
  }
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  size.endsWithM02 = tail.size() >= 4 && tail.compare(tail.size() - 4, 4, "M02*") == 0;
  return size;
}

struct SGerbvRun {
  double milliseconds = -1;
  double peakMegabytes = -1;
  long long bytes = -1;
};

// gerbv's re-export under /usr/bin/time -v: its wall time and peak from time's report.
SGerbvRun GerbvExport(std::string const& source) {
  SGerbvRun run;
  static char const gerbv[] = "/usr/bin/gerbv";
  static char const timer[] = "/usr/bin/time";
  if (::access(gerbv, X_OK) != 0 || ::access(timer, X_OK) != 0) return run;
  const std::string out = DataDirectory() + "/g1m_gerbv.gbr";
  const std::string report = DataDirectory() + "/g1m_gerbv.time";
  std::remove(out.c_str());
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return run;
  if (child == 0) {
    const int sink = ::open("/dev/null", O_WRONLY);
    ::dup2(sink, STDOUT_FILENO);
    char const* argv[] = {timer, "-v", "-o", report.c_str(), gerbv, "-x", "rs274x", "-o",
                          out.c_str(), source.c_str(), nullptr};
    ::execv(timer, const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const SOutputSize size = MeasureOutput(out);
  if (!size.endsWithM02) return run;
  run.bytes = size.bytes;
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    const auto value = line.substr(line.rfind(' ') + 1);
    if (line.find("Maximum resident set size") != std::string::npos) {
      run.peakMegabytes = std::stod(value) / 1024.0;
    } else if (line.find("Elapsed (wall clock)") != std::string::npos) {
      // h:mm:ss or m:ss.ss
      double seconds = 0, part = 0;
      std::istringstream fields(value);
      std::string field;
      while (std::getline(fields, field, ':')) {
        part = std::stod(field);
        seconds = seconds * 60 + part;
      }
      run.milliseconds = seconds * 1000;
    }
  }
  return run;
}

void Save(benchmark::State& state, enumCompression compression) {
  const std::string source = SourceFile();
  LoadedDocument loaded(source);
  if (loaded.document == nullptr) {
    state.SkipWithError("the document library is missing or the load failed");
    return;
  }
  const std::string out = DataDirectory() + "/g1m_ours.gbr";
  double total = 0;
  long long runs = 0;
  for (auto _ : state) {
    const double ms = loaded.Save(out, compression);
    if (ms < 0) {
      state.SkipWithError("the save failed");
      return;
    }
    total += ms;
    ++runs;
  }
  if (compression != CompressionPlain) return;
  const SOutputSize size = MeasureOutput(out);
  state.counters["out_bytes"] = static_cast<double>(size.bytes);
  state.counters["out_lines"] = static_cast<double>(size.lines);
  const std::string fresh = RunFreshProcess("gerber_write_bench", {kFreshSaveFlag, source});
  double freshMs = -1;
  long afterLoad = -1, afterSave = -1;
  if (std::sscanf(fresh.c_str(), "%lf %ld %ld", &freshMs, &afterLoad, &afterSave) == 3) {
    state.counters["fresh_save_ms"] = freshMs;
    state.counters["peak_after_load_mb"] = afterLoad / 1024.0;
    state.counters["peak_after_save_mb"] = afterSave / 1024.0;
  }
  const SGerbvRun gerbv = GerbvExport(source);
  if (gerbv.milliseconds > 0) {
    state.counters["gerbv_ms"] = gerbv.milliseconds;
    state.counters["gerbv_peak_mb"] = gerbv.peakMegabytes;
    state.counters["gerbv_bytes"] = static_cast<double>(gerbv.bytes);
    if (runs > 0) state.counters["save_per_gerbv"] = total / runs / gerbv.milliseconds;
    if (afterSave > 0 && gerbv.peakMegabytes > 0)
      state.counters["peak_per_gerbv"] = afterSave / 1024.0 / gerbv.peakMegabytes;
  }
}

void BM_SaveGerber1MPlain(benchmark::State& state) { Save(state, CompressionPlain); }
void BM_SaveGerber1MDiscard(benchmark::State& state) { Save(state, CompressionDiscard); }

BENCHMARK(BM_SaveGerber1MPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveGerber1MDiscard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kFreshSaveFlag) return RunFreshSave(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
