// The convert window's parts at their bounds, headless: 32,767 layers turned into the layer
// list's row texts, the conflict check of the remap dialog with every layer on one target
// (5.4 * 10^8 pairs, 1,000 lines listed), the page of the scroll position, and a report fed
// 10^6 problems (1,000 lines kept).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "conversion_report.h"
#include "layer_filter_model.h"
#include "remap_layers_model.h"
#include "structure.h"

namespace {

constexpr int16_t kLayers = 32767;

struct SLayers {
  SLayers() {
    for (int16_t i = 0; i < kLayers; ++i) {
      auto record = std::make_unique<CVORNLayerInfo>();
      record->index = i;
      record->layer = i;
      record->datatype = static_cast<int16_t>(i % 3);
      pointers.push_back(record.get());
      records.push_back(std::move(record));
    }
  }
  std::vector<std::unique_ptr<CVORNLayerInfo>> records;
  std::vector<CVORNLayerInfo*> pointers;
};

void BM_FillListLabels(benchmark::State& state) {
  SLayers layers;
  CVORNLayerFilterModel model;
  model.SetLayers(kLayers, layers.pointers.data());
  for (auto _ : state) benchmark::DoNotOptimize(model.GetRowLabels(2));
}
BENCHMARK(BM_FillListLabels)->Unit(benchmark::kMillisecond);

void BM_ConflictCheckAllOnOneTarget(benchmark::State& state) {
  SLayers layers;
  CVORNRemapLayersModel model(kLayers, layers.pointers.data());
  model.SetAllUserSet();
  for (int i = 0; i < kLayers; ++i) model.SetTarget(i, 7);
  for (auto _ : state) benchmark::DoNotOptimize(model.CheckConflicts());
}
BENCHMARK(BM_ConflictCheckAllOnOneTarget)->Unit(benchmark::kMillisecond);

void BM_PageDisplay(benchmark::State& state) {
  int first = 0;
  for (auto _ : state) {
    first = CVORNRemapLayersModel::Scroll(kLayers, first, CVORNRemapLayersModel::eScrollPageDown);
    CVORNRemapLayersModel::SPage page;
    benchmark::DoNotOptimize(CVORNRemapLayersModel::PageAt(kLayers, first, page));
    if (first >= kLayers - 10) first = 0;
  }
}
BENCHMARK(BM_PageDisplay);

void BM_ReportMillionProblems(benchmark::State& state) {
  SVORN2DBaseStructure unnamed;
  for (auto _ : state) {
    CVORNConversionReport report;
    for (int i = 0; i < 1000000; ++i) report.OnReportEvent(2, &unnamed);
    report.OnReportEvent(1, nullptr);
    benchmark::DoNotOptimize(report.GetText().size());
  }
}
BENCHMARK(BM_ReportMillionProblems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
