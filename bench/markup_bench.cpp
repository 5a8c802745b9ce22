// Markup files of 100,000 mixed markup entities, every kind the markup tools make, as they make
// them (lines, polylines, free-style strokes and dots, polygons, rectangles, circles, arcs,
// ellipses and texts with their fonts, in turn): the document's save of output type 7 through
// libmarkupcodec.so beside the benchmark, and the library's load of that file into a fresh
// document. Targets: at most 1 s each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document.h"
#include "entity_classes.h"
#include "markup_entry.h"

namespace {

// Fills a document with generated markup entities and times saving it and loading it back. Fill
// asks Kind for one entity after another, places them on a grid and adds them to the markup
// category; Save then hands the document to SaveIntoFile with its own units. The load benchmark
// writes its own input first, so it does not depend on the save benchmark having run, and calls
// the codec's load function directly. Its final count relies on Fill adding exactly this many
// entities.
constexpr int kEntities = 100000;
// Kinds in turn; a stroke holds this many samples.
constexpr int kKinds = 10;
constexpr int kStrokeSamples = 16;

// C must match the class the document creates for type: on a mismatch the cast gives null, and the
// callers use the result without a test.
template <class C>
C* Make(CVORN2DApplicationInterface& doc, enumBaseEntityType type) {
  return dynamic_cast<C*>(doc.Create2DEntity(type));
}

// XY and a zero Z for each point, as the tools that keep Z give them.
void Points(SVORN2DBaseEntity& e, std::vector<double> xy, bool withZ) {
  e.SetXYCoords(static_cast<int>(xy.size()), xy.data());
  if (withZ) {
    std::vector<double> z(xy.size() / 2, 0.0);
    e.SetZCoords(static_cast<int>(z.size()), z.data());
  }
}

// Lines, polylines and strokes share this entity class and differ in subType, width and number of
// points; all of them carry Z.
SVORN2DBaseEntity* Polyline(CVORN2DApplicationInterface& doc, int subType,
                            std::vector<double> const& xy, double width) {
  auto* p = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
  p->SetSubType(static_cast<enum2DBasePolylineType>(subType));
  p->SetAttribute(0x200);
  p->SetWidth(width);
  Points(*p, xy, true);
  return p;
}

// The caller repeats the first point at the end of xy, so a four-sided shape passes five points.
// Nothing here closes the outline.
SVORN2DBaseEntity* Polygon(CVORN2DApplicationInterface& doc, int subType,
                           std::vector<double> const& xy, bool withZ) {
  auto* g = Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
  g->SetSubType(static_cast<enum2DBasePolygonType>(subType));
  g->SetAttribute(0x200);
  g->SetPolarity(true);
  Points(*g, xy, withZ);
  return g;
}

// Expects kind from 0 to kKinds - 1; the default branch makes the text, kind 9. A new kind needs
// its own case and a larger kKinds, or Fill never asks for it.
SVORN2DBaseEntity* Kind(CVORN2DApplicationInterface& doc, int kind, double x, double y) {
  switch (kind) {
    case 0:
      return Polyline(doc, 6, {x, y, x + 3.3, y + 1.1}, 3);
    case 1:
      return Polyline(doc, 7, {x, y, x + 3.3, y + 1.1, x + 5, y, x + 6.5, y + 2.25}, 2);
    case 2: {
      std::vector<double> xy;
      // The 16 samples advance 0.37 each, 5.55 in total, which stays inside the 10.5 column
      // spacing of Fill. The y offset climbs from 0 to 0.44 and drops back every five samples.
      for (int k = 0; k < kStrokeSamples; ++k) {
        xy.push_back(x + 0.37 * k);
        xy.push_back(y + 0.11 * (k % 5));
      }
      return Polyline(doc, 8, xy, 3);
    }
    case 3: {
      auto* p = Make<SVORN2DBasePoint>(doc, BaseEntityPoint);
      p->SetSubType(static_cast<enum2DBasePointType>(1));
      p->SetAttribute(0x200);
      p->SetWidth(5);
      Points(*p, {x, y}, true);
      return p;
    }
    case 4:
      return Polygon(doc, 5, {x, y, x + 4, y, x + 4.5, y + 3, x + 0.5, y + 2, x, y}, true);
    case 5:
      return Polygon(doc, 6, {x, y, x + 4, y, x + 4, y + 3, x, y + 3, x, y}, false);
    case 6: {
      auto* c = Make<SVORN2DBaseCircle>(doc, BaseEntityCircle);
      c->SetSubType(static_cast<enum2DBaseCircleType>(1));
      c->SetAttribute(0x200);
      c->SetRadius(2.5);
      c->SetPenWidth(2);
      c->SetFilled(false);
      Points(*c, {x, y}, false);
      return c;
    }
    case 7: {
      auto* a = Make<SVORN2DBaseArc>(doc, BaseEntityArc);
      a->SetSubType(static_cast<enum2DBaseArcType>(1));
      a->SetAttribute(0x201);
      a->SetPenWidth(3);
      // The first point lies midway between the other two, at a distance of 1 from each.
      Points(*a, {x + 1, y, x + 2, y, x, y}, false);
      return a;
    }
    case 8: {
      auto* el = Make<SVORN2DBaseEllipse>(doc, BaseEntityEllipse);
      el->SetSubType(static_cast<enum2DBaseEllipseType>(1));
      el->SetHalfMajorAxis(3.1);
      el->SetHalfMinorAxis(1.2);
      el->SetFilled(true);
      Points(*el, {x, y, x + 3, y + 1}, false);
      return el;
    }
    default: {
      auto* t = Make<SVORN2DBaseText>(doc, BaseEntityText);
      t->SetSubType(static_cast<enum2DBaseTextType>(1));
      t->attribute = 0x200;
      t->size = 10;
      // The line break inside the string makes the save and the load carry a text of more than one
      // line.
      t->CopyString(t->text, "Note: check this via\nand the one below");
      // The font is an entity of its own, made by the document but reached through the text. It is
      // not passed to AddEntity, so it is not part of the expected count.
      t->font = Make<SVORN2DBaseFont>(doc, BaseEntityFont);
      t->font->CopyString(t->font->name, "DejaVu Sans");
      t->font->family = 4;
      t->font->weight = 2;
      Points(*t, {x, y}, false);
      return t;
    }
  }
}

void Fill(CVORN2DApplicationInterface& doc) {
  for (int i = 0; i < kEntities; ++i) {
    // Rows hold 1000 entities: i = 1234 lands in column 234, row 1, at x = 2457 and y = 7.25. As
    // 1000 is a multiple of kKinds, a column holds one kind throughout, here kind 4.
    const double x = (i % 1000) * 10.5, y = (i / 1000) * 7.25;
    SVORN2DBaseEntity* e = Kind(doc, i % kKinds, x, y);
    e->SetRGBColor(255, static_cast<unsigned char>(i % 256), 0);
    doc.AddEntity(e, VORNEntityCategoryMarkup);
  }
}

std::string FileName() {
  return (std::filesystem::temp_directory_path() / "quillon_markup_bench.mrk").string();
}

// Takes name by value because the options need a writable char pointer; the copy lives until
// SaveIntoFile has returned.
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
    // The inner scope destroys this filled document before the timed loop, so it does not take up
    // memory during the loads.
    CVORN2DApplicationInterface doc;
    Fill(doc);
    if (!Save(doc, name)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Allocated on the heap so that both its construction and its deletion fall where the clock is
    // paused, leaving the options and the load as the timed part.
    auto* doc = new CVORN2DApplicationInterface;
    state.ResumeTiming();
    SDllLoadOptions o;
    o.fileName = const_cast<char*>(name.c_str());
    o.applicationInterface = doc;
    if (markupcodec::MarkupLoadFile(&o, 0) != 1) state.SkipWithError("the load failed");
    state.PauseTiming();
    // A load can return 1 and still drop entities, so the count is compared as well, with the
    // clock stopped.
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
