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
// Counters: the time of one load (api_load_file of libmodelapi.so with a new document and a
// callback that asks nothing; the document's deletion afterwards is not timed); and, of a fresh
// child process that loads the file once, peak_rss_mb (its peak resident size, the VmHWM it reads
// itself after the load: wait4's figure would also count the pages it shared with this process
// between fork and exec) and fresh_load_ms (the time of that load, the figure to set beside another reader's single load).

#include <benchmark/benchmark.h>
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

#include "gdsii_real.h"
#include "load_bench_support.h"

namespace {

using namespace load_bench;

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

constexpr int kLeaves = 100;
constexpr int kBoundariesPerLeaf = 10000;
constexpr int32_t kTile = 1000000;

void Boundary(RecordWriter& w, Random& r, int layer) {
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

std::vector<unsigned char> MakeFile() {
  RecordWriter w;
  Random r;
  w.Shorts(0, {5});
  w.Dates(1);
  w.String(2, "SYNTH1M");
  w.Reals(3, {0.001, 1e-9});
  for (int leaf = 0; leaf < kLeaves; ++leaf) {
    w.Dates(5);
    w.String(6, "LEAF" + std::to_string(leaf));
    for (int i = 0; i < kBoundariesPerLeaf; ++i) Boundary(w, r, i % 10);
    for (int i = 0; i < 50; ++i) {
      w.NoData(9);
      w.Shorts(13, {i % 10});
      w.Shorts(14, {0});
      w.Shorts(33, {i % 3});
      w.Ints(15, {20 + r.Below(100)});
      const int32_t x = r.Below(kTile - 5000), y = r.Below(kTile - 5000);
      w.Ints(16, {x, y, x + 2000, y, x + 2000, y + 3000});
      w.NoData(17);
    }
    for (int i = 0; i < 20; ++i) {
      w.NoData(12);
      w.Shorts(13, {i % 10});
      w.Shorts(22, {0});
      w.Ints(16, {r.Below(kTile), r.Below(kTile)});
      w.String(25, "label" + std::to_string(i));
      w.NoData(17);
    }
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
  for (int i = 0; i < kLeaves; ++i) {
    w.NoData(10);
    w.String(18, "LEAF" + std::to_string(i));
    w.Bits(26, i % 2 ? 0x80 : 0x00, 0);
    if (i == 7) w.Reals(27, {2.0});
    if (i % 4) w.Reals(28, {90.0 * (i % 4)});
    w.Ints(16, {(i % 10) * kTile, (i / 10) * kTile});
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

// The plain file and its gzip copy, made when missing.
std::string DataFile(bool compressed) {
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  const std::string plain = dir + "/synth_1m.gds";
  const std::string packed = plain + ".gz";
  if (!Exists(plain) || !Exists(packed)) {
    ::mkdir(dir.c_str(), 0777);
    const std::vector<unsigned char> bytes = MakeFile();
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

// ---- loading

void Load(benchmark::State& state, bool compressed) {
  const std::string path = DataFile(compressed);
  DocumentLibrary library;
  if (!library.Ready()) {
    state.SkipWithError("libmodelapi.so is not beside the executable");
    return;
  }
  for (auto _ : state) {
    if (library.LoadOnce(path, &state) != 1) {
      state.SkipWithError("the load failed");
      break;
    }
  }
  struct stat st;
  ::stat(path.c_str(), &st);
  state.counters["file_mb"] = static_cast<double>(st.st_size) / 1e6;
  const FreshLoad fresh = LoadInFreshProcess(path);
  state.counters["peak_rss_mb"] = fresh.peakMegabytes;
  state.counters["fresh_load_ms"] = fresh.milliseconds;
}

void BM_LoadGds(benchmark::State& state) { Load(state, false); }
void BM_LoadGdsGz(benchmark::State& state) { Load(state, true); }

BENCHMARK(BM_LoadGds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadGdsGz)->Unit(benchmark::kMillisecond)->Iterations(3);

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
