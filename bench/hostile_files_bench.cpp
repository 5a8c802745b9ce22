// Loading and saving the hostile GDSII files the robustness run measured: a chain of 100,000
// structures (target: loads in under a second, saves every structure) and one array of
// 32767 x 32767 placements, alone and nested ten levels deep (target: saves in well under a
// second). The files are made here; saves go to the discarding writer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document.h"
#include "gdsii_entry.h"
#include "gdsii_real.h"
#include "gdsii_record.h"
#include "structure.h"

namespace {

// Builds a GDSII stream in memory, record by record; the callers keep the order (Open, structures,
// ENDLIB) and take bytes at the end. Each record is a big-endian 16-bit length, a type byte, a
// data type byte and the payload.
class Stream {
 public:
  void Record(int type, int dataType, std::vector<unsigned char> const& payload = {}) {
    // The length counts its own four header bytes: one short makes 6. It has 16 bits, so a payload
    // may have at most 65531 bytes.
    Word(static_cast<unsigned>(4 + payload.size()));
    bytes.push_back(static_cast<unsigned char>(type));
    bytes.push_back(static_cast<unsigned char>(dataType));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
  }
  void Shorts(int type, std::vector<int> const& values) {
    std::vector<unsigned char> p;
    for (int v : values) {
      p.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
      p.push_back(static_cast<unsigned char>(v & 0xff));
    }
    Record(type, 2, p);
  }
  void Ints(int type, std::vector<int64_t> const& values) {
    std::vector<unsigned char> p;
    for (int64_t v : values) {
      // The cast gives negative values their two's complement form; values must fit in 32 bits, as
      // the higher bits are dropped.
      const auto u = static_cast<uint32_t>(v);
      for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<unsigned char>(u >> s));
    }
    Record(type, 3, p);
  }
  void Name(int type, std::string text) {
    // GDSII records have even lengths, so "LIB" gets a zero byte and its record is 8 bytes long.
    if (text.size() % 2) text.push_back('\0');
    Record(type, 6, std::vector<unsigned char>(text.begin(), text.end()));
  }
  void Open() {
    Shorts(GDSII_HEADER, {5});
    Shorts(GDSII_BGNLIB, {109, 1, 2, 3, 4, 5, 109, 1, 2, 3, 4, 5});
    Name(GDSII_LIBNAME, "LIB");
    std::vector<unsigned char> units(16);
    GDSIIRealFromDouble(0.001, units.data());
    GDSIIRealFromDouble(1e-9, units.data() + 8);
    Record(GDSII_UNITS, 5, units);
  }
  // The caller adds the elements and then the ENDSTR record.
  void BeginStructure(std::string const& name) {
    Shorts(GDSII_BGNSTR, {109, 1, 2, 3, 4, 5, 109, 1, 2, 3, 4, 5});
    Name(GDSII_STRNAME, name);
  }
  void Square(int64_t side) {
    Record(GDSII_BOUNDARY, 0);
    Shorts(GDSII_LAYER, {1});
    Shorts(GDSII_DATATYPE, {0});
    // Five points for four corners: a boundary repeats its first point to close.
    Ints(GDSII_XY, {0, 0, side, 0, side, side, 0, side, 0, 0});
    Record(GDSII_ENDEL, 0);
  }
  void Word(unsigned v) {
    bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    bytes.push_back(static_cast<unsigned char>(v & 0xff));
  }
  std::vector<unsigned char> bytes;
};

std::string WriteFile(std::vector<unsigned char> const& bytes, char const* tag) {
  // The process id keeps two runs at the same time apart; within one run the same tag overwrites
  // the file. The caller removes it.
  const std::string path = "/tmp/hostile_bench_" + std::to_string(::getpid()) + "_" + tag;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

// S0 places S1, S1 places S2 and so on, each named before it is defined; only the last holds a
// shape. n must be at least 1. Every step shifts by 1 in x, so with n = 100000 the square seen
// from S0 spans x 99999 to 100009.
std::vector<unsigned char> Chain(int n) {
  Stream g;
  g.Open();
  for (int i = 0; i + 1 < n; ++i) {
    g.BeginStructure("S" + std::to_string(i));
    g.Record(GDSII_SREF, 0);
    g.Name(GDSII_SNAME, "S" + std::to_string(i + 1));
    g.Ints(GDSII_XY, {1, 0});
    g.Record(GDSII_ENDEL, 0);
    g.Record(GDSII_ENDSTR, 0);
  }
  g.BeginStructure("S" + std::to_string(n - 1));
  g.Square(10);
  g.Record(GDSII_ENDSTR, 0);
  g.Record(GDSII_ENDLIB, 0);
  return g.bytes;
}

// Each level is one array of the level below, so the file grows by a few records per level while
// the placements multiply: 32767 x 32767 is 1,073,676,289 for one level, and about 2e90 squares
// for ten.
std::vector<unsigned char> NestedArrays(int levels) {
  Stream g;
  g.Open();
  g.BeginStructure("L0");
  g.Square(1);
  g.Record(GDSII_ENDSTR, 0);
  for (int k = 1; k <= levels; ++k) {
    g.BeginStructure("L" + std::to_string(k));
    g.Record(GDSII_AREF, 0);
    g.Name(GDSII_SNAME, "L" + std::to_string(k - 1));
    g.Shorts(GDSII_COLROW, {32767, 32767});
    // Origin, then the origin moved by all columns, then by all rows: 65534 / 32767 is a pitch of
    // 2, which leaves gaps of 1 between the unit squares of L0.
    g.Ints(GDSII_XY, {0, 0, 65534, 0, 0, 65534});
    g.Record(GDSII_ENDEL, 0);
    g.Record(GDSII_ENDSTR, 0);
  }
  g.Record(GDSII_ENDLIB, 0);
  return g.bytes;
}

int Load(std::string const& path, CVORN2DApplicationInterface& doc) {
  SDllLoadOptions o;
  o.fileName = const_cast<char*>(path.c_str());
  o.applicationInterface = &doc;
  return GDSIILoadFile(&o, 0);
}

int Save(CVORN2DApplicationInterface& doc, std::string const& path) {
  SDllSaveOptions o;
  o.fileName = const_cast<char*>(path.c_str());
  o.sourceInterface = &doc;
  o.outputFileType = FileLoaderTypeGDSIIBinary;
  o.compression = CompressionDiscard;
  // The same units that Stream::Open writes into the file.
  o.userUnit = 0.001;
  o.metersPerUnit = 1e-9;
  return GDSIISaveFile(&o);
}

void BM_LoadDeepChain(benchmark::State& state) {
  const std::string path = WriteFile(Chain(static_cast<int>(state.range(0))), "chain.gds");
  for (auto _ : state) {
    // A new document for each iteration, so its construction and destruction are timed along with
    // the load and the bounding box.
    CVORN2DApplicationInterface doc;
    if (Load(path, doc) != 1) state.SkipWithError("load failed");
    double b[4];
    doc.Get2DBoundingBox(4, b, 0, 0, nullptr, false);
    benchmark::DoNotOptimize(b);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadDeepChain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Saves, again and again, the document loaded from the file the bytes make.
void SaveLoaded(benchmark::State& state, std::vector<unsigned char> const& bytes) {
  const std::string path = WriteFile(bytes, "save.gds");
  const std::string out = path + ".out";
  // Loaded once before the loop, so only the saves are timed.
  CVORN2DApplicationInterface doc;
  if (Load(path, doc) != 1) state.SkipWithError("load failed");
  for (auto _ : state) {
    if (Save(doc, out) != 1) state.SkipWithError("save failed");
  }
  std::remove(path.c_str());
  std::remove(out.c_str());
}

void BM_SaveDeepChain(benchmark::State& state) {
  SaveLoaded(state, Chain(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SaveDeepChain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveHugeArrays(benchmark::State& state) {
  SaveLoaded(state, NestedArrays(static_cast<int>(state.range(0))));
}
// The argument is the nesting depth. Without a fixed iteration count the library repeats the save
// until its timing is steady enough, which suits a save expected to be short.
BENCHMARK(BM_SaveHugeArrays)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
