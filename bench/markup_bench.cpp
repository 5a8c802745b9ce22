// Markup files of 100,000 mixed markup entities (lines, polylines, rectangles, circles, arcs,
// ellipses, points and texts, as the markup tools make them): the document's save of output
// type 7 through libmarkupcodec.so beside the benchmark, and the library's load of that file
// into a fresh document. Targets: at most 1 s each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "document.h"
#include "entity_classes.h"
#include "markup_entry.h"

namespace {

constexpr int kEntities = 100000;

template <class C>
C* Make(CVORN2DApplicationInterface& doc, enumBaseEntityType type) {
  return dynamic_cast<C*>(doc.Create2DEntity(type));
}

void Fill(CVORN2DApplicationInterface& doc) {
  for (int i = 0; i < kEntities; ++i) {
    const double x = (i % 1000) * 10.5, y = (i / 1000) * 7.25;
    SVORN2DBaseEntity* e = nullptr;
    switch (i % 8) {
      case 0:
      case 1: {
        auto* p = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
        double xy[6] = {x, y, x + 3.3, y + 1.1, x + 5, y};
        p->SetXYCoords(i % 8 == 0 ? 4 : 6, xy);
        p->SetWidth(3);
        p->SetAttribute(0x200);
        e = p;
        break;
      }
      case 2: {
        auto* g = Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
        double xy[10] = {x, y, x + 4, y, x + 4, y + 3, x, y + 3, x, y};
        g->SetXYCoords(10, xy);
        e = g;
        break;
      }
      case 3: {
        auto* c = Make<SVORN2DBaseCircle>(doc, BaseEntityCircle);
        double xy[2] = {x, y};
        c->SetXYCoords(2, xy);
        c->SetRadius(2.5);
        c->SetPenWidth(2);
        e = c;
        break;
      }
      case 4: {
        auto* a = Make<SVORN2DBaseArc>(doc, BaseEntityArc);
        double xy[6] = {x, y, x + 2, y, x, y + 2};
        a->SetXYCoords(6, xy);
        e = a;
        break;
      }
      case 5: {
        auto* el = Make<SVORN2DBaseEllipse>(doc, BaseEntityEllipse);
        double xy[4] = {x, y, x + 3, y + 1};
        el->SetXYCoords(4, xy);
        el->SetHalfMajorAxis(3.1);
        el->SetHalfMinorAxis(1.2);
        e = el;
        break;
      }
      case 6: {
        auto* p = Make<SVORN2DBasePoint>(doc, BaseEntityPoint);
        double xy[2] = {x, y};
        p->SetXYCoords(2, xy);
        p->SetWidth(5);
        e = p;
        break;
      }
      default: {
        auto* t = Make<SVORN2DBaseText>(doc, BaseEntityText);
        double xy[2] = {x, y};
        t->SetXYCoords(2, xy);
        t->CopyString(t->text, "Note: check this via");
        t->size = 10;
        e = t;
        break;
      }
    }
    e->SetRGBColor(255, static_cast<unsigned char>(i % 256), 0);
    doc.AddEntity(e, VORNEntityCategoryMarkup);
  }
}

std::string FileName() {
  return (std::filesystem::temp_directory_path() / "quillon_markup_bench.mrk").string();
}

bool Save(CVORN2DApplicationInterface& doc, std::string name) {
  SDllSaveOptions o;
  o.fileName = name.data();
  o.sourceInterface = &doc;
  o.sourceFileType = FileLoaderTypeMarkup;
  o.outputFileType = FileLoaderTypeMarkup;
  o.userUnit = doc.GetUnit(VORNUnitUser);
  o.metersPerUnit = doc.GetUnit(VORNUnitMetersPerUnit);
  return doc.SaveIntoFile(&o);
}

void BM_SaveMarkup(benchmark::State& state) {
  CVORN2DApplicationInterface doc;
  Fill(doc);
  const std::string name = FileName();
  for (auto _ : state) {
    if (!Save(doc, name)) state.SkipWithError("the save failed (libmarkupcodec.so missing?)");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(name));
}
BENCHMARK(BM_SaveMarkup)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LoadMarkup(benchmark::State& state) {
  const std::string name = FileName();
  {
    CVORN2DApplicationInterface doc;
    Fill(doc);
    if (!Save(doc, name)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto* doc = new CVORN2DApplicationInterface;
    state.ResumeTiming();
    SDllLoadOptions o;
    o.fileName = const_cast<char*>(name.c_str());
    o.applicationInterface = doc;
    if (markupcodec::MarkupLoadFile(&o, 0) != 1) state.SkipWithError("the load failed");
    state.PauseTiming();
    if (doc->GetNumEntities(VORNEntityCategoryMarkup) != kEntities)
      state.SkipWithError("entities lost");
    delete doc;
    state.ResumeTiming();
  }
  std::remove(name.c_str());
}
BENCHMARK(BM_LoadMarkup)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
