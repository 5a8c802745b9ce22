#pragma once

// Shared pieces of the load benchmarks: the synthetic GDSII file (leaf structures of 10,000
// BOUNDARYs with 50 PATHs and 20 TEXTs each, a "VIA" of two rectangles and a "TOP" with one
// SREF per leaf and 10 AREFs of VIA, 100 x 100; units 0.001 and 1e-9), made by a small record
// writer, and the loading through libmodelapi.so beside the executable, in this process or in
// a fresh one that reports its own peak resident size.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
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
#include <initializer_list>
#include <string>
#include <vector>

#include "application_callback.h"
#include "quiet_callback.h"
#include "dynlib.h"
#include "gdsii_real.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

extern char** environ;

namespace bench {

// ---- the file

class RecordWriter {
 public:
  void Word(unsigned v) {
    bytes.push_back(static_cast<unsigned char>(v >> 8));
    bytes.push_back(static_cast<unsigned char>(v));
  }
  void Header(unsigned length, int type, int dataType) {
    Word(length);
    bytes.push_back(static_cast<unsigned char>(type));
    bytes.push_back(static_cast<unsigned char>(dataType));
  }
  void NoData(int type) { Header(4, type, 0); }
  void Shorts(int type, std::initializer_list<int> values) {
    Header(4 + 2 * static_cast<unsigned>(values.size()), type, 2);
    for (int v : values) Word(static_cast<unsigned>(v) & 0xffff);
  }
  void Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<unsigned char>(u >> s));
  }
  void Ints(int type, std::vector<int32_t> const& values) {
    Header(4 + 4 * static_cast<unsigned>(values.size()), type, 3);
    for (int32_t v : values) Int32(v);
  }
  void Reals(int type, std::initializer_list<double> values) {
    Header(4 + 8 * static_cast<unsigned>(values.size()), type, 5);
    for (double v : values) {
      unsigned char b[8];
      GDSIIRealFromDouble(v, b);
      bytes.insert(bytes.end(), b, b + 8);
    }
  }
  void String(int type, std::string const& text) {
    const size_t n = text.size() + text.size() % 2;
    Header(4 + static_cast<unsigned>(n), type, 6);
    bytes.insert(bytes.end(), text.begin(), text.end());
    if (n > text.size()) bytes.push_back(0);
  }
  void Bits(int type, int b0, int b1) {
    Header(6, type, 1);
    bytes.push_back(static_cast<unsigned char>(b0));
    bytes.push_back(static_cast<unsigned char>(b1));
  }
  void Dates(int type) { Shorts(type, {126, 1, 1, 0, 0, 0, 126, 1, 1, 0, 0, 0}); }

  std::vector<unsigned char> bytes;
};

// A fixed sequence of pseudo-random numbers, so that every run makes the same file.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
};

constexpr int kBoundariesPerLeaf = 10000;
constexpr int32_t kTile = 1000000;

inline void Boundary(RecordWriter& w, Random& r, int layer) {
  w.NoData(8);
  w.Shorts(13, {layer});
  w.Shorts(14, {0});
  const int32_t x = r.Below(kTile - 2000), y = r.Below(kTile - 2000);
  if (r.Below(10) < 8) {
    const int32_t dx = 50 + r.Below(1500), dy = 50 + r.Below(1500);
    w.Ints(16, {x, y, x + dx, y, x + dx, y + dy, x, y + dy, x, y});
  } else {
    // A convex polygon: points on a circle at increasing angles.
    const int n = 6 + r.Below(7);
    const double radius = 100 + r.Below(800);
    std::vector<int32_t> xy;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * 3.141592653589793 * k / n;
      xy.push_back(x + 1000 + static_cast<int32_t>(std::lround(radius * std::cos(a))));
      xy.push_back(y + 1000 + static_cast<int32_t>(std::lround(radius * std::sin(a))));
    }
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    w.Ints(16, xy);
  }
  w.NoData(17);
}

// How many leaves the synthetic file has, and what each holds.
struct SynthShape {
  int leaves;
  int boundaries;
  int paths;
  int texts;
};

// A TEXT whose string has an odd length, stored without the padding byte.
inline void OddText(RecordWriter& w) {
  w.NoData(12);
  w.Shorts(13, {1});
  w.Shorts(22, {0});
  w.Ints(16, {0, 0});
  const std::string text = "odd";
  w.Header(4 + static_cast<unsigned>(text.size()), 25, 6);
  w.bytes.insert(w.bytes.end(), text.begin(), text.end());
  w.NoData(17);
}

// The synthetic file: the shape's leaves of BOUNDARYs, PATHs and TEXTs (and, when odd, a TEXT
// whose string has an odd length ending each leaf), a "VIA" of two rectangles and a "TOP" with
// one SREF per leaf and 10 AREFs of VIA, 100 x 100; units 0.001 and 1e-9.
inline std::vector<unsigned char> MakeSyntheticGds(SynthShape shape, char const* libraryName,
                                                   bool odd = false) {
  RecordWriter w;
  Random r;
  w.Shorts(0, {5});
  w.Dates(1);
  w.String(2, libraryName);
  w.Reals(3, {0.001, 1e-9});
  for (int leaf = 0; leaf < shape.leaves; ++leaf) {
    w.Dates(5);
    w.String(6, "LEAF" + std::to_string(leaf));
    for (int i = 0; i < shape.boundaries; ++i) Boundary(w, r, i % 10);
    for (int i = 0; i < shape.paths; ++i) {
      w.NoData(9);
      w.Shorts(13, {i % 10});
      w.Shorts(14, {0});
      w.Shorts(33, {i % 3});
      w.Ints(15, {20 + r.Below(100)});
      const int32_t x = r.Below(kTile - 5000), y = r.Below(kTile - 5000);
      w.Ints(16, {x, y, x + 2000, y, x + 2000, y + 3000});
      w.NoData(17);
    }
    for (int i = 0; i < shape.texts; ++i) {
      w.NoData(12);
      w.Shorts(13, {i % 10});
      w.Shorts(22, {0});
      w.Ints(16, {r.Below(kTile), r.Below(kTile)});
      w.String(25, "label" + std::to_string(i));
      w.NoData(17);
    }
    if (odd) OddText(w);
    w.NoData(7);
  }
  w.Dates(5);
  w.String(6, "VIA");
  for (int i = 0; i < 2; ++i) {
    w.NoData(8);
    w.Shorts(13, {i});
    w.Shorts(14, {0});
    w.Ints(16, {0, 0, 100, 0, 100, 100, 0, 100, 0, 0});
    w.NoData(17);
  }
  w.NoData(7);
  w.Dates(5);
  w.String(6, "TOP");
  for (int i = 0; i < shape.leaves; ++i) {
    w.NoData(10);
    w.String(18, "LEAF" + std::to_string(i));
    w.Bits(26, i % 2 ? 0x80 : 0x00, 0);
    if (i == 7) w.Reals(27, {2.0});
    if (i % 4) w.Reals(28, {90.0 * (i % 4)});
    w.Ints(16, {(i % 10) * kTile, (i / 10 % 10) * kTile});
    w.NoData(17);
  }
  for (int i = 0; i < 10; ++i) {
    w.NoData(11);
    w.String(18, "VIA");
    w.Shorts(19, {100, 100});
    const int32_t x = i * 200000, y = -200000;
    w.Ints(16, {x, y, x + 100 * 150, y, x, y + 100 * 150});
    w.NoData(17);
  }
  w.NoData(7);
  w.NoData(4);
  w.bytes.resize((w.bytes.size() + 2047) / 2048 * 2048, 0);
  return w.bytes;
}

// The usual file with the given number of leaves of 10,000 BOUNDARYs, 50 PATHs and 20 TEXTs.
inline std::vector<unsigned char> MakeSyntheticGds(int leaves, char const* libraryName) {
  return MakeSyntheticGds(SynthShape{leaves, kBoundariesPerLeaf, 50, 20}, libraryName);
}

// ---- files

inline std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

inline bool Exists(std::string const& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// The million-boundary file's shape: 100 leaves of 10,000 BOUNDARYs, 50 PATHs and 20 TEXTs; and
// its odd twin: 10,000 leaves of 100 BOUNDARYs, 5 PATHs and 2 TEXTs each, and the odd TEXT.
inline constexpr SynthShape kSynth1M{100, 10000, 50, 20};
inline constexpr SynthShape kSynth1MOdd{10000, 100, 5, 2};

// build/bench-data/synth_1m.gds (synth_1m_odd.gds with odd) and its gzip copy, made when
// missing; the plain file's path, or the copy's with compressed.
inline std::string SynthOneMillionFile(bool compressed, bool odd = false) {
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  const std::string plain = dir + (odd ? "/synth_1m_odd.gds" : "/synth_1m.gds");
  const std::string packed = plain + ".gz";
  if (!Exists(plain) || !Exists(packed)) {
    ::mkdir(dir.c_str(), 0777);
    const std::vector<unsigned char> bytes =
        MakeSyntheticGds(odd ? kSynth1MOdd : kSynth1M, "SYNTH1M", odd);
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

// ---- KLayout, the peer the benchmarks measure beside

inline constexpr char kKLayoutDir[] = "/usr/lib/klayout";

// Runs the program with the arguments and LD_LIBRARY_PATH set to KLayout's directory; its
// standard output, its exit status and its peak resident size in megabytes.
struct Run {
  int status = -1;
  std::string out;
  double peakMegabytes = -1;
};

inline Run RunKLayoutTool(std::string const& tool, std::vector<std::string> const& args) {
  Run run;
  int channel[2];
  if (::pipe(channel) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, channel[0]);
  const std::string program = std::string(kKLayoutDir) + "/" + tool;
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env = {std::string("LD_LIBRARY_PATH=") + kKLayoutDir};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = -1;
  const int spawned =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  if (spawned != 0) {
    ::close(channel[0]);
    return run;
  }
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(channel[0], chunk, sizeof chunk)) > 0) run.out.append(chunk, n);
  ::close(channel[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  return run;
}

// KLayout's read of the file in a fresh strmrun (a script in bench-data): the milliseconds of
// pya.Layout().read, timed inside the script, and the process's peak resident size in
// megabytes, which includes what the Python runtime and KLayout's libraries take; -1 on
// failure. The script reads the peak (VmHWM) itself while the layout is still held: wait4's
// figure would count this process's pages, which a spawned child shares until its exec.
struct KLayoutRead {
  double milliseconds = -1;
  double peakMegabytes = -1;
};

inline KLayoutRead RunKLayoutRead(std::string const& path) {
  const std::string script = ExecutableDirectory() + "/../bench-data/klayout_read.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fprintf(f,
                 "import time\nimport pya\nstart = time.perf_counter()\n"
                 "layout = pya.Layout()\nlayout.read(%s)\n"
                 "ms = (time.perf_counter() - start) * 1000.0\n"
                 "peak = [l.split()[1] for l in open('/proc/self/status') "
                 "if l.startswith('VmHWM:')][0]\n"
                 "print('%%.3f %%s' %% (ms, peak))\n",
                 ("'" + path + "'").c_str());
    std::fclose(f);
  }
  const Run run = RunKLayoutTool("strmrun", {script});
  KLayoutRead read;
  double ms = -1, kilobytes = -1;
  if (run.status == 0 && std::sscanf(run.out.c_str(), "%lf %lf", &ms, &kilobytes) == 2) {
    read.milliseconds = ms;
    read.peakMegabytes = kilobytes / 1024.0;
  }
  return read;
}

// ---- loading

struct DocumentLibrary {
  dynlib::Handle handle = dynlib::LoadBesideExecutable("libmodelapi.so");
  FVORNLoadFile load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(handle, "api_load_file"));
  FVORNDeleteApplicationInterface release = reinterpret_cast<FVORNDeleteApplicationInterface>(
      dynlib::FindSymbol(handle, "api_delete_application_interface"));
  ~DocumentLibrary() { dynlib::Free(handle); }
  bool Ready() const { return load != nullptr && release != nullptr; }

  // A new document with the file read into it, or null; the caller gives it back through
  // release.
  CVORNBaseApplicationInterface* LoadDocument(std::string const& path) {
    QuietCallback callback;
    SDllLoadOptions options;
    std::string name = path;
    options.fileName = name.data();
    options.callback = &callback;
    if (load(&options, 1) == 1 && options.applicationInterface != nullptr)
      return options.applicationInterface;
    if (options.applicationInterface != nullptr) release(&options.applicationInterface);
    return nullptr;
  }

  // One load into a new document, which is then deleted (with the benchmark's clock stopped
  // when a state is given); the load's result. The time of the load alone goes to
  // milliseconds when asked.
  int LoadOnce(std::string const& path, benchmark::State* state = nullptr,
               double* milliseconds = nullptr) {
    QuietCallback callback;
    SDllLoadOptions options;
    std::string name = path;
    options.fileName = name.data();
    options.callback = &callback;
    const auto start = std::chrono::steady_clock::now();
    const int result = load(&options, 1);
    if (milliseconds != nullptr) {
      *milliseconds =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    }
    if (state != nullptr) state->PauseTiming();
    if (options.applicationInterface != nullptr) release(&options.applicationInterface);
    if (state != nullptr) state->ResumeTiming();
    return result;
  }
};

// A fresh process (this program started again with kFreshLoadFlag) that loads the file once,
// as a program that has just started: its peak resident size in megabytes and the time of
// that one load in milliseconds, which also pays for every page of memory touched first.
// -1, -1 on failure.
inline constexpr char kFreshLoadFlag[] = "--fresh-load";

struct FreshLoad {
  double peakMegabytes = -1;
  double milliseconds = -1;
};

// A figure of /proc/self/status in kilobytes ("VmHWM:", "VmRSS:"); -1 when unknown.
inline long StatusKilobytes(char const* key) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, key, n) == 0) kilobytes = std::strtol(line + n, nullptr, 10);
  }
  std::fclose(status);
  return kilobytes;
}

// The child's side: loads once and writes the milliseconds and its peak resident kilobytes to
// standard output.
inline int RunFreshLoad(char const* path) {
  DocumentLibrary library;
  double ms = -1;
  const bool loaded = library.Ready() && library.LoadOnce(path, nullptr, &ms) == 1;
  std::printf("%.3f %ld\n", ms, StatusKilobytes("VmHWM:"));
  return loaded ? 0 : 1;
}

// This program started again as program with the arguments, in a fresh process: what it wrote
// to standard output, or an empty text when it could not run or did not exit with 0.
inline std::string RunFreshProcess(char const* program, std::vector<std::string> const& args) {
  int channel[2];
  if (::pipe(channel) != 0) return std::string();
  std::vector<char*> argv{const_cast<char*>(program)};
  for (std::string const& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return std::string();
  }
  if (child == 0) {
    ::dup2(channel[1], STDOUT_FILENO);
    ::close(channel[0]);
    ::close(channel[1]);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(127);
  }
  ::close(channel[1]);
  char text[256] = {};
  const ssize_t n = ::read(channel[0], text, sizeof text - 1);
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      n <= 0)
    return std::string();
  return text;
}

inline FreshLoad LoadInFreshProcess(std::string const& path, char const* program) {
  FreshLoad result;
  const std::string text = RunFreshProcess(program, {kFreshLoadFlag, path});
  double ms = -1;
  long kilobytes = -1;
  if (std::sscanf(text.c_str(), "%lf %ld", &ms, &kilobytes) != 2) return result;
  result.milliseconds = ms;
  if (kilobytes > 0) result.peakMegabytes = static_cast<double>(kilobytes) / 1024.0;
  return result;
}

// The state's iterations, one load of the file each, then the file's size and a fresh
// process's peak resident size and load time as counters. program names this executable to the
// fresh process. False, with the state's error set, when the document library is missing or a
// load fails.
inline bool MeasureLoads(benchmark::State& state, std::string const& path, char const* program) {
  DocumentLibrary library;
  if (!library.Ready()) {
    state.SkipWithError("libmodelapi.so is not beside the executable");
    return false;
  }
  for (auto _ : state) {
    if (library.LoadOnce(path, &state) != 1) {
      state.SkipWithError("the load failed");
      return false;
    }
  }
  struct stat st;
  ::stat(path.c_str(), &st);
  state.counters["file_mb"] = static_cast<double>(st.st_size) / 1e6;
  const FreshLoad fresh = LoadInFreshProcess(path, program);
  state.counters["peak_rss_mb"] = fresh.peakMegabytes;
  state.counters["fresh_load_ms"] = fresh.milliseconds;
  return true;
}

// The main of a load benchmark: the fresh-process load when started with kFreshLoadFlag, the
// benchmarks otherwise.
inline int LoadBenchMain(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == kFreshLoadFlag) return RunFreshLoad(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
