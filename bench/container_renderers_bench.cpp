// The container, shape, text and grid renderers through the drawer context.
//
//   array_cancel   a 100,000 x 10,000 array of one square, cancelled by the thread link after
//                  its first 100 elements (the 100th handled entity): the time from the start
//                  of the drawing to its return. Target: at most 50 ms.
//   array_1000     a 1,000 x 1,000 array of a cell of two squares into a 1600 x 1200 raster
//                  surface under AND, 0.5 px per square (reported only).
//   texts          10,000 texts of 8 bytes at 11 px through pango (reported only).
//   grid           the finest grid the renderer draws on 1600 x 1200 (cells of 20 px on the
//                  diagonal, about 9,600 points; reported only).

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

#include "drawer.h"
#include "drawer_thread_link.h"
#include "grid.h"
#include "polygon.h"
#include "raster_surface.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

std::unique_ptr<SVORN2DBasePolygon> Square(double x, double y, double side, int32_t layer) {
  auto p = std::make_unique<SVORN2DBasePolygon>();
  double xy[8] = {x, y, x + side, y, x + side, y + side, x, y + side};
  p->SetXYCoords(8, xy);
  p->qlnLayerId = layer;
  p->layer = int16_t(layer);
  return p;
}

std::unique_ptr<SVORN2DBaseArrayReference> Array(SVORN2DBaseEntity* target, int cols, int rows,
                                                 double pitch) {
  auto a = std::make_unique<SVORN2DBaseArrayReference>();
  double xy[6] = {0, 0, cols * pitch, 0, 0, rows * pitch};
  a->SetXYCoords(6, xy);
  a->numCols = cols;
  a->numRows = rows;
  a->referencedEntity = target;
  return a;
}

// Cancels at the first destroy test, as a thread that is being deleted does.
class CCancellingLink : public CVORNDrawerThreadLink {
 public:
  int32_t GetState() const override { return state.load(); }
  bool TestDestroy() override { return true; }
  void Cancel() override { state.store(kCancelled); }
  void ShowProgress() override {}
  std::atomic<int32_t> state{0};
};

void BM_ArrayCancel(benchmark::State& state) {
  auto square = Square(0, 0, 1, 1);
  auto array = Array(square.get(), 100000, 10000, 2);
  CVORNRasterSurface raster;
  raster.Create(kWidth, kHeight);
  SVORNFitTransform fit{0.01, 0, -0.01, kHeight};
  for (auto _ : state) {
    CVORN2DDrawer drawer;
    CCancellingLink link;
    drawer.SetThread(&link);
    drawer.DrawEntity(raster, array.get(), &fit, nullptr);
    benchmark::DoNotOptimize(drawer.drawnCount);
  }
}
BENCHMARK(BM_ArrayCancel)->Unit(benchmark::kMillisecond);

void BM_Array1000(benchmark::State& state) {
  auto cell = std::make_unique<SVORN2DBaseStructure>();
  cell->numChildren = 2;
  cell->children = new SVORN2DBaseEntity*[2]{Square(0, 0, 1, 1).release(),
                                             Square(1, 1, 1, 2).release()};
  auto array = Array(cell.get(), 1000, 1000, 2);
  CVORNRasterSurface raster;
  raster.Create(kWidth, kHeight);
  SVORNFitTransform fit{0.5, 0, -0.5, kHeight};
  for (auto _ : state) {
    raster.Fill(0xFFFFFF);
    raster.SetLogicalFunction(VORN_AND);
    CVORN2DDrawer drawer;
    drawer.SetTinyEntitiesAsDots(false);
    drawer.DrawEntity(raster, array.get(), &fit, nullptr);
    benchmark::DoNotOptimize(raster.Pixels());
  }
}
BENCHMARK(BM_Array1000)->Unit(benchmark::kMillisecond);

void BM_Texts(benchmark::State& state) {
  std::vector<std::unique_ptr<SVORN2DBaseText>> texts;
  for (int i = 0; i < 10000; ++i) {
    auto t = std::make_unique<SVORN2DBaseText>();
    double xy[2] = {double(i % 100) * 16, double(i / 100) * 12};
    t->SetXYCoords(2, xy);
    t->size = 11;
    t->qlnLayerId = i % 10;
    t->CopyString(t->text, "Quillon8");
    texts.push_back(std::move(t));
  }
  CVORNRasterSurface raster;
  raster.Create(kWidth, kHeight);
  SVORNFitTransform fit{1, 0, -1, kHeight};
  for (auto _ : state) {
    raster.Fill(0xFFFFFF);
    CVORN2DDrawer drawer;
    for (auto& t : texts) drawer.DrawEntity(raster, t.get(), &fit, nullptr);
    benchmark::DoNotOptimize(raster.Pixels());
  }
}
BENCHMARK(BM_Texts)->Unit(benchmark::kMillisecond);

void BM_Grid(benchmark::State& state) {
  CVORNRasterSurface raster;
  raster.Create(kWidth, kHeight);
  // 1 x 1 cells of 20 px on the diagonal.
  SVORNFitTransform fit{14.15, 0, -14.15, kHeight};
  for (auto _ : state) {
    SVORN2DBaseGrid grid;
    CVORN2DDrawer drawer;
    drawer.DrawEntity(raster, &grid, &fit, nullptr);
    benchmark::DoNotOptimize(raster.Pixels());
  }
}
BENCHMARK(BM_Grid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
