// The conversion's save over hostile inputs, each case in a fresh process (this program
// started again with --fresh-convert) that loads the file, fills the record as the convert
// window does and sends it through the dispatcher's core: its answer, the time of the save, the
// process's peak resident size after the load and after the save, its resident size after the
// save, and the output's size. The inputs are made here:
//   rotated array  a 276-byte GDSII library: one AREF of 32,767 x 32,767 squares turned by 30°
//   SR flash       an 88-byte Gerber file: one flash under %SRX32767Y32767I0.1J0.1*%
//   deep chain     100,000 structures, each placing the next, the last a square
//   empty          1,000,000 empty structures
// Counters: saved (1 or 0), save_ms, load_peak_mb, peak_rss_mb, rss_after_mb, output_mb (-1: no
// file).
// Targets: every case ends with an answer (no hang); a refused case writes no file and takes
// no memory beyond its load's.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "convert_bench_support.h"
#include "convert_rules.h"
#include "load_bench_support.h"

namespace {

using namespace bench;

constexpr char kFreshConvertFlag[] = "--fresh-convert";

std::string Scratch(std::string const& name) {
  const std::string dir = ExecutableDirectory() + "/../bench-data";
  ::mkdir(dir.c_str(), 0777);
  return dir + "/" + name;
}

void WriteBytes(std::string const& path, std::string const& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}
void WriteBytes(std::string const& path, std::vector<unsigned char> const& bytes) {
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

void OpenLibrary(RecordWriter& w) {
  w.Shorts(0, {600});
  w.Dates(1);
  w.String(2, "LIB");
  w.Reals(3, {0.001, 1e-9});
}

void Square(RecordWriter& w) {
  w.NoData(8);
  w.Shorts(13, {1});
  w.Shorts(14, {0});
  w.Ints(16, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
  w.NoData(17);
}

std::string RotatedArrayFile() {
  RecordWriter w;
  OpenLibrary(w);
  w.Dates(5);
  w.String(6, "C0");
  Square(w);
  w.NoData(7);
  w.Dates(5);
  w.String(6, "TOP");
  w.NoData(11);
  w.String(18, "C0");
  w.Bits(26, 0, 0);
  w.Reals(28, {30.0});
  w.Shorts(19, {32767, 32767});
  const double c = std::cos(3.141592653589793 / 6), s = std::sin(3.141592653589793 / 6);
  const double span = 20.0 * 32767;
  w.Ints(16, {0, 0, int32_t(std::lround(span * c)), int32_t(std::lround(span * s)),
              int32_t(std::lround(-span * s)), int32_t(std::lround(span * c))});
  w.NoData(17);
  w.NoData(7);
  w.NoData(4);
  const std::string path = Scratch("bad_rotated_array.gds");
  WriteBytes(path, w.bytes);
  return path;
}

std::string DeepChainFile() {
  const std::string path = Scratch("bad_deep_chain.gds");
  if (Exists(path)) return path;
  RecordWriter w;
  OpenLibrary(w);
  const int n = 100000;
  for (int i = 0; i + 1 < n; ++i) {
    w.Dates(5);
    w.String(6, "S" + std::to_string(i));
    w.NoData(10);
    w.String(18, "S" + std::to_string(i + 1));
    w.Ints(16, {1, 0});
    w.NoData(17);
    w.NoData(7);
  }
  w.Dates(5);
  w.String(6, "S" + std::to_string(n - 1));
  Square(w);
  w.NoData(7);
  w.NoData(4);
  WriteBytes(path, w.bytes);
  return path;
}

std::string EmptyStructuresFile() {
  const std::string path = Scratch("bad_empty_structures.gds");
  if (Exists(path)) return path;
  RecordWriter w;
  OpenLibrary(w);
  for (int i = 0; i < 1000000; ++i) {
    w.Dates(5);
    w.String(6, "E" + std::to_string(i));
    w.NoData(7);
  }
  w.NoData(4);
  WriteBytes(path, w.bytes);
  return path;
}

std::string StepRepeatFlashFile() {
  const std::string path = Scratch("bad_sr_flash.gbr");
  WriteBytes(path, std::string("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\n"
                               "%SRX32767Y32767I0.1J0.1*%\nD10*\nX0Y0D03*\n%SR*%\nM02*\n"));
  return path;
}

// One case: the source, its type, the window's choices and whether the record asks for the
// union straight (as a caller other than the window may).
struct SCase {
  int source;  // 0 rotated array, 1 SR flash, 2 deep chain, 3 empty structures
  int format;
  bool flatten;
  bool united;
};

std::string SourceFile(int source) {
  switch (source) {
    case 0: return RotatedArrayFile();
    case 1: return StepRepeatFlashFile();
    case 2: return DeepChainFile();
    default: return EmptyStructuresFile();
  }
}

char const* Extension(int format) {
  switch (format) {
    case VORN_CONVERT_TO_GDSII: return ".gds";
    case VORN_CONVERT_TO_GERBER: return ".gbr";
    case VORN_CONVERT_TO_EXCELLON: return ".drl";
    default: return ".dxf";
  }
}

// The child's side: load, fill, save; writes "saved ms load_peak_kb peak_kb rss_kb bytes".
int RunFreshConvert(char const* path, int source, int format, bool flatten, bool united) {
  DocumentLibrary library;
  if (!library.Ready()) return 1;
  CVORNBaseApplicationInterface* document = library.LoadDocument(path);
  if (document == nullptr) return 1;
  const long loadPeak = StatusKilobytes("VmHWM:");
  const std::string out = Scratch(std::string("bad_converted") + Extension(format));
  std::remove(out.c_str());
  SVORNFillInput input = bench::ConvertInput(
      document, format, source == 1 ? FileLoaderTypeGerber : FileLoaderTypeGDSIIBinary, out);
  input.choices.flatten = flatten;
  input.choices.booleanUnion = united;
  SDllSaveOptions record;
  CVORNSaveRecordFiller filler;
  if (!filler.Fill(record, input)) return 1;
  // The window offers the union for Gerber sources only; the record asks for it all the same.
  record.booleanUnion = united;
  QuietCallback callback;
  SVORNDispatchHooks hooks;
  hooks.callback = &callback;
  hooks.now = input.now;
  bool proceed = false;
  const auto start = std::chrono::steady_clock::now();
  const bool saved = VORNDispatchSave(proceed, &record, hooks);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  struct stat st {};
  const long long bytes = ::stat(out.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
  std::printf("%d %.3f %ld %ld %ld %lld\n", saved ? 1 : 0, ms, loadPeak, StatusKilobytes("VmHWM:"),
              StatusKilobytes("VmRSS:"), bytes);
  std::remove(out.c_str());
  library.release(&document);
  return 0;
}

void Convert(benchmark::State& state, SCase c) {
  const std::string path = SourceFile(c.source);
  std::string text;
  for (auto _ : state) {
    text = RunFreshProcess("convert_bad_input_bench",
                           {kFreshConvertFlag, path, std::to_string(c.source),
                            std::to_string(c.format), c.flatten ? "1" : "0", c.united ? "1" : "0"});
  }
  int saved = -1;
  double ms = -1;
  long loadPeak = -1, peak = -1, after = -1;
  long long bytes = -1;
  if (std::sscanf(text.c_str(), "%d %lf %ld %ld %ld %lld", &saved, &ms, &loadPeak, &peak, &after,
                  &bytes) != 6) {
    state.SkipWithError("the fresh process failed");
    return;
  }
  state.counters["saved"] = saved;
  state.counters["save_ms"] = ms;
  state.counters["load_peak_mb"] = double(loadPeak) / 1024.0;
  state.counters["peak_rss_mb"] = double(peak) / 1024.0;
  state.counters["rss_after_mb"] = double(after) / 1024.0;
  state.counters["output_mb"] = bytes < 0 ? -1 : double(bytes) / 1e6;
}

#define BAD_CASE(name, ...)                                                        \
  void name(benchmark::State& state) { Convert(state, SCase{__VA_ARGS__}); }       \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)

BAD_CASE(BM_RotatedArrayToGdsii, 0, VORN_CONVERT_TO_GDSII, false, false);
BAD_CASE(BM_RotatedArrayToDxf, 0, VORN_CONVERT_TO_DXF, false, false);
BAD_CASE(BM_RotatedArrayToDxfFlattened, 0, VORN_CONVERT_TO_DXF, true, false);
BAD_CASE(BM_RotatedArrayToGerber, 0, VORN_CONVERT_TO_GERBER, false, false);
BAD_CASE(BM_RotatedArrayToExcellon, 0, VORN_CONVERT_TO_EXCELLON, false, false);
BAD_CASE(BM_RotatedArrayUnitedToDxf, 0, VORN_CONVERT_TO_DXF, false, true);
BAD_CASE(BM_StepRepeatFlashUnitedToDxf, 1, VORN_CONVERT_TO_DXF, false, true);
BAD_CASE(BM_DeepChainToGdsii, 2, VORN_CONVERT_TO_GDSII, false, false);
BAD_CASE(BM_DeepChainToDxf, 2, VORN_CONVERT_TO_DXF, false, false);
BAD_CASE(BM_DeepChainToDxfFlattened, 2, VORN_CONVERT_TO_DXF, true, false);
BAD_CASE(BM_DeepChainToGerber, 2, VORN_CONVERT_TO_GERBER, false, false);
BAD_CASE(BM_EmptyStructuresToGdsii, 3, VORN_CONVERT_TO_GDSII, false, false);
BAD_CASE(BM_EmptyStructuresToDxf, 3, VORN_CONVERT_TO_DXF, false, false);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == kFreshConvertFlag)
    return RunFreshConvert(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                           std::string(argv[5]) == "1", std::string(argv[6]) == "1");
  return bench::LoadBenchMain(argc, argv);
}
