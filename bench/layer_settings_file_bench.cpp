// Writing and reading back a layer-settings file of 10,000 records (by number and by name, with
// patterns and names), and the merge of 32,767 records of a large document.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "layer_settings_file.h"
#include "layer_settings_rules.h"

namespace {

// Times writing, reading and merging of layer records that MixedRecords makes from the index
// alone, so each run works on equal data. Even indices become number keys and odd ones name keys
// such as "LAYER_1", which puts both key types in one list. The write and read benchmarks share
// the path from BenchPath and remove the file when their loops end; the merge stays in memory.
std::vector<CVORNLayerDisplaySettings> MixedRecords(int count) {
  std::vector<CVORNLayerDisplaySettings> records;
  records.reserve(count);
  for (int i = 0; i < count; ++i) {
    CVORNLayerDisplaySettings r;
    if (i % 2 == 0) {
      r.layerKey = std::to_string(i % 32768);
    } else {
      r.keyType = CVORNLayerDisplaySettings::kByName;
      r.layerKey = "LAYER_" + std::to_string(i);
    }
    r.qlnLayerId = i;
    r.dataType = static_cast<int16_t>(i % 7);
    // The casts wrap at 256, so i = 100 gives 100, 44 (300 - 256) and 188 (700 - 512).
    r.colour = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(i * 7), true};
    const uint8_t a = static_cast<uint8_t>(i), b = static_cast<uint8_t>(~i);
    r.brush = SVORNBrush::Stipple({255, 255, 255, true}, {a, b, a, b, a, b, a, b});
    r.displayName = "metal " + std::to_string(i);
    records.push_back(r);
  }
  return records;
}

std::string BenchPath() {
  // The process id keeps two runs at the same time from writing to one file.
  return std::string(P_tmpdir) + "/layer_settings_bench_" + std::to_string(::getpid()) + ".lsm";
}

void BM_WriteTenThousand(benchmark::State& state) {
  const auto records = MixedRecords(10000);
  const std::string path = BenchPath();
  for (auto _ : state) {
    CVORNLayerSettingsFile file(wxString::FromUTF8(path));
    if (!file.Write(records)) state.SkipWithError("write failed");
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_WriteTenThousand)->Unit(benchmark::kMillisecond);

void BM_ReadTenThousand(benchmark::State& state) {
  const std::string path = BenchPath();
  if (!CVORNLayerSettingsFile(wxString::FromUTF8(path)).Write(MixedRecords(10000))) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    std::vector<CVORNLayerDisplaySettings> list;
    CVORNLayerSettingsFile file(wxString::FromUTF8(path));
    // The size check catches a read that reports success but returns fewer or more records than
    // were written.
    if (!file.Read(list) || list.size() != 10000) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(list.data());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadTenThousand)->Unit(benchmark::kMillisecond);

void BM_MergeOfALargeDocument(benchmark::State& state) {
  auto records = MixedRecords(32767);
  // Makes keys repeat: records 0 and 20000 both get "0", and 12,767 of the 32,767 repeat an
  // earlier key. As 20000 is even, such a pair also has the same keyType.
  for (auto& r : records) r.layerKey = std::to_string(r.qlnLayerId % 20000);
  for (auto _ : state) {
    std::vector<CVORNLayerDisplaySettings> merged;
    VORNMergeLayerSettings(merged, records);
    benchmark::DoNotOptimize(merged.data());
  }
}
BENCHMARK(BM_MergeOfALargeDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
