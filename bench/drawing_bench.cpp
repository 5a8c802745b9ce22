// The drawing engine on the million-boundary file: the whole document drawn into a 1600 x 1200
// picture (filled, on white, every other setting at its default), beside KLayout 0.28's
// save_image of the same view in the same run.
//
// The file is build/bench-data/synth_1m.gds of load_bench_support.h (made when missing), loaded
// once through libmodelapi.so beside the executable, as the program does. When KLayout is
// installed the counter klayout_save_image_s gives its time for the same picture; the engine's
// target is at most 0.5 s on the 8-core reference machine and at most 0.5 x KLayout's.

#include <memory>
#include <string>

#include "document.h"
#include "drawer.h"
#include "drawing_engine.h"
#include "drawing_traverser.h"
#include "entity_classes.h"
#include "level_link.h"
#include "drawing_bench_support.h"
#include "drawing_host.h"
#include "load_bench_support.h"
#include "raster_surface.h"

namespace {

using namespace bench;

// The loaded file in an engine without a view, made once.
struct Loaded {
  DocumentLibrary library;
  CBenchHost host{library};
  std::unique_ptr<CVORNDrawingEngine> engine;
  std::string path;

  Loaded() {
    if (!library.Ready()) return;
    path = SynthOneMillionFile(false);
    CVORNBaseApplicationInterface* document = library.LoadDocument(path);
    if (document == nullptr) return;
    SetDrawingHost(&host);
    engine = std::make_unique<CVORNDrawingEngine>(document, nullptr);
  }
  ~Loaded() {
    engine.reset();
    SetDrawingHost(nullptr);
  }
};

Loaded& TheFile() {
  static Loaded loaded;
  return loaded;
}

void BM_DrawWholeDocument(benchmark::State& state) {
  Loaded& loaded = TheFile();
  if (!loaded.engine) {
    state.SkipWithError("synth_1m.gds could not be loaded through libmodelapi.so");
    return;
  }
  CVORNRasterSurface picture;
  if (!picture.Create(1600, 1200)) {
    state.SkipWithError("no picture");
    return;
  }
  loaded.engine->SetCanvasSize(1600, 1200);
  SVORNViewGeometry geometry;
  for (auto _ : state) {
    loaded.engine->DrawToPicture(picture, geometry);
    benchmark::DoNotOptimize(picture.Pixels());
  }
  if (std::getenv("QUILLON_BENCH_PICTURE")) picture.WritePNG(std::getenv("QUILLON_BENCH_PICTURE"));
  state.counters["klayout_save_image_s"] = KLayoutSaveImageSeconds(loaded.path, 1600, 1200);
}

BENCHMARK(BM_DrawWholeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the structure-instance images

// "CELL", 100 polygons in a 10 x 10 box, placed by "TOP" in a 1000 x 1000 array of pitch 12.
struct CellArray {
  CVORN2DApplicationInterface doc;
  SVORNBaseEntity* top = nullptr;
  static constexpr double kPitch = 12;
  static constexpr int kCount = 1000;

  CellArray() {
    auto* cell = static_cast<SVORN2DBaseStructure*>(doc.Create2DEntity(BaseEntityStructure));
    cell->children = doc.CreateArrayOf2DEntityPointers(100, BaseEntityNone);
    cell->numChildren = 100;
    for (int i = 0; i < 100; ++i) {
      auto* p = static_cast<SVORN2DBasePolygon*>(doc.Create2DEntity(BaseEntityPolygon));
      const double x = i % 10, y = i / 10, w = 0.3 + 0.06 * (i % 10);
      double xy[] = {x, y, x + w, y, x + w, y + 0.7, x, y + 0.7, x, y};
      p->SetXYCoords(10, xy);
      p->qlnLayerId = i % 4;
      cell->children[i] = p;
    }
    cell->referenced = true;
    auto* array = static_cast<SVORN2DBaseArrayReference*>(doc.Create2DEntity(BaseEntityArrayReference));
    double xy[] = {0, 0, kPitch * kCount, 0, 0, kPitch * kCount};
    array->SetXYCoords(6, xy);
    array->SetNumCols(kCount);
    array->SetNumRows(kCount);
    array->referencedEntity = cell;
    auto* s = static_cast<SVORN2DBaseStructure*>(doc.Create2DEntity(BaseEntityStructure));
    s->children = doc.CreateArrayOf2DEntityPointers(1, BaseEntityNone);
    s->numChildren = 1;
    s->children[0] = array;
    doc.StartReadingFile("cells");
    doc.AddEntity(s, VORNEntityCategoryMain);
    doc.EndReadingFile(false);
    top = s;
  }
};

// Arguments: the view (0 the whole array in 1600 x 1200, 1 a box at 20 pixels per cell) and
// the level surfaces (32 as under a drawer thread, or 0).
void BM_InstanceImages(benchmark::State& state) {
  static CellArray scene;
  const bool box = state.range(0) == 1;
  const int levels = int(state.range(1));
  CVORN2DDrawerParams p;
  p.target = VORN_TARGET_PICTURE;
  const double span = CellArray::kPitch * CellArray::kCount;
  const double scale = box ? 20.0 / CellArray::kPitch : 1200.0 / span;
  p.fitScaleX = scale;
  p.fitOffsetX = box ? -scale * span / 2 : (1600 - scale * span) / 2;
  p.fitScaleY = -scale;
  p.fitOffsetY = box ? scale * span / 2 : 1200;
  if (box) {
    p.clipToWorldRect = true;
    p.worldRect[0] = span / 2;
    p.worldRect[1] = span / 2 - 1200 / scale;
    p.worldRect[2] = span / 2 + 1600 / scale;
    p.worldRect[3] = span / 2;
  }
  CVORNRasterSurface picture;
  picture.Create(1600, 1200);
  CVORNRasterSurface scratch;
  scratch.Create(1, 1);
  drawing_test::CLevelsLink link;
  const SVORNFitTransform fit{p.fitScaleX, p.fitOffsetX, p.fitScaleY, p.fitOffsetY};
  size_t images = 0;
  for (auto _ : state) {
    CVORN2DDrawer drawer(p);
    if (levels > 0) {
      drawer.SetThread(&link);
      drawer.SetScratchSurface(&scratch);
    }
    picture.Fill(0xFFFFFF);
    picture.SetLogicalFunction(VORN_AND);
    drawer.Draw(picture, 1, &scene.top, &fit);
    images = drawer.GetTraverser().GetInstanceCount();
  }
  state.counters["images"] = double(images);
}

BENCHMARK(BM_InstanceImages)
    ->ArgsProduct({{0, 1}, {32, 0}})
    ->ArgNames({"box", "levels"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A hostile placement: a 31623 x 31623 array (a billion placements) of a one-square cell, drawn
// whole at 1600 x 1200 through the engine. Its memory stays that of the document; the counter
// peak_rss_mb says so.
void BM_HugeArray(benchmark::State& state) {
  CVORN2DApplicationInterface* doc = new CVORN2DApplicationInterface();
  auto* cell = static_cast<SVORN2DBaseStructure*>(doc->Create2DEntity(BaseEntityStructure));
  cell->children = doc->CreateArrayOf2DEntityPointers(1, BaseEntityNone);
  cell->numChildren = 1;
  auto* square = static_cast<SVORN2DBasePolygon*>(doc->Create2DEntity(BaseEntityPolygon));
  double sq[] = {0, 0, 5, 0, 5, 5, 0, 5, 0, 0};
  square->SetXYCoords(10, sq);
  cell->children[0] = square;
  cell->referenced = true;
  constexpr int kSide = 31623;
  auto* array = static_cast<SVORN2DBaseArrayReference*>(doc->Create2DEntity(BaseEntityArrayReference));
  double xy[] = {0, 0, 10.0 * kSide, 0, 0, 10.0 * kSide};
  array->SetXYCoords(6, xy);
  array->SetNumCols(kSide);
  array->SetNumRows(kSide);
  array->referencedEntity = cell;
  auto* top = static_cast<SVORN2DBaseStructure*>(doc->Create2DEntity(BaseEntityStructure));
  top->children = doc->CreateArrayOf2DEntityPointers(1, BaseEntityNone);
  top->numChildren = 1;
  top->children[0] = array;
  doc->StartReadingFile("huge");
  doc->AddEntity(top, VORNEntityCategoryMain);
  doc->EndReadingFile(false);
  // A host of this process: the engine is handed the document back before it goes.
  class CLocalHost : public CVORNDrawingHost {
   public:
    void SetStatusMessage(std::string const&) override {}
    CVORNBaseApplicationInterface* CreateApplicationInterface() override { return nullptr; }
    bool DeleteApplicationInterface(CVORNBaseApplicationInterface*&) override { return false; }
  } host;
  CVORNDrawingHost* before = GetDrawingHost();
  SetDrawingHost(&host);
  CVORNDrawingEngine engine(doc, nullptr);
  engine.SetCanvasSize(1600, 1200);
  CVORNRasterSurface picture;
  picture.Create(1600, 1200);
  for (auto _ : state) engine.DrawToPicture(picture, SVORNViewGeometry{});
  state.counters["peak_rss_mb"] = double(StatusKilobytes("VmHWM:")) / 1024.0;
  engine.SetApplicationInterface(nullptr);
  delete doc;
  SetDrawingHost(before);
}

BENCHMARK(BM_HugeArray)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
