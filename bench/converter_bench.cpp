// The converter from end to end, as a save or a codec runs it: the union of many rectangles
// (0x202), a square minus many small squares (0x40) and the joining of many draws (0x4).
//
// Each union case is paired with the baseline of a single Clipper union of the same rectangles:
// the polygon engine with its tiled union turned off, fed and read point by point as the
// document does. The converted case must never be slower than that baseline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bool_engine.h"
#include "document.h"
#include "entity_classes.h"
#include "vorn_convert_params.h"

namespace {

using Doc = CVORN2DApplicationInterface;
using E = SVORN2DBaseEntity;

struct Rect {
  int x0, y0, x1, y1;
};

// 100,000 rectangles with integer corners, sides uniform in [2,000, 20,000] and lower left
// corners uniform in [0, extent]^2, always from the same seed.
std::vector<Rect> Rectangles(int extent) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<int> position(0, extent), side(2000, 20000);
  std::vector<Rect> rects(100000);
  for (Rect& r : rects) {
    r.x0 = position(random);
    r.y0 = position(random);
    r.x1 = r.x0 + side(random);
    r.y1 = r.y0 + side(random);
  }
  return rects;
}

E** Children(std::vector<E*> const& entities) {
  E** array = new E*[entities.size()];
  std::copy(entities.begin(), entities.end(), array);
  return array;
}

E* RectPolygon(Doc& doc, Rect const& r) {
  E* p = doc.Create2DEntity(BaseEntityPolygon);
  int xy[] = {r.x0, r.y0, r.x1, r.y0, r.x1, r.y1, r.x0, r.y1, r.x0, r.y0};
  p->SetXYCoords(10, xy);
  return p;
}

// A document as a reader leaves it: one library, one top structure with the entities.
void FillWithLibrary(Doc& doc, std::vector<E*> const& entities, bool inTool) {
  SVORN2DBaseStructure* holder = nullptr;
  if (inTool) {
    holder = static_cast<SVORN2DBaseStructure*>(doc.Create2DEntity(BaseEntityTool));
  } else {
    holder = static_cast<SVORN2DBaseStructure*>(doc.Create2DEntity(BaseEntityStructure));
    holder->CopyString(holder->name, "TOP");
  }
  holder->children = Children(entities);
  holder->numChildren = static_cast<int32_t>(entities.size());
  auto* library = static_cast<SVORN2DBaseLibrary*>(doc.Create2DEntity(BaseEntityLibrary));
  library->children = Children({holder});
  library->numChildren = 1;
  doc.AddEntity(library, VORNEntityCategoryMain);
}

double PolygonArea(E const& e) {
  const int n = e.numXYCoords / 2;
  double twice = 0;
  for (int k = 0; k < n; ++k) {
    const int l = (k + 1) % n;
    twice += e.GetXYCoord(2 * k) * e.GetXYCoord(2 * l + 1) -
             e.GetXYCoord(2 * l) * e.GetXYCoord(2 * k + 1);
  }
  return twice / 2;
}

// The polygons of the result library of a conversion, counted and measured.
void ReportResult(benchmark::State& state, Doc& out) {
  double area = 0;
  int64_t polygons = 0;
  std::vector<SVORNBaseEntity*> main(out.GetNumEntities(VORNEntityCategoryMain));
  if (!main.empty())
    out.GetEntities(static_cast<int>(main.size()), main.data(), VORNEntityCategoryMain);
  for (SVORNBaseEntity* e : main) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr || library->numChildren < 1) continue;
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[library->numChildren - 1]);
    for (int i = 0; s != nullptr && i < s->numChildren; ++i) {
      if (s->children[i] && s->children[i]->GetBaseEntityType() == BaseEntityPolygon) {
        ++polygons;
        area += PolygonArea(*s->children[i]);
      }
    }
  }
  state.counters["polygons"] = static_cast<double>(polygons);
  state.counters["area"] = area;
}

void union_rectangles(benchmark::State& state, int extent) {
  Doc in;
  std::vector<E*> polygons;
  for (Rect const& r : Rectangles(extent)) polygons.push_back(RectPolygon(in, r));
  FillWithLibrary(in, polygons, false);
  for (auto _ : state) {
    Doc out;
    SConvertParams p;
    p.interfaceA = &in;
    p.outputInterface = &out;
    p.flags = 0x202;
    if (!in.ConvertData(&p)) state.SkipWithError("the conversion failed");
    state.PauseTiming();
    ReportResult(state, out);
    state.ResumeTiming();
  }
}

// The baseline: one Clipper union of the same rings.
void union_rectangles_single_clipper_call(benchmark::State& state, int extent) {
  const std::vector<Rect> rects = Rectangles(extent);
  for (auto _ : state) {
    Bool_Engine e;
    e.SetMarge(0.001);
    e.SetGrid(10000);
    e.SetDGrid(1000);
    e.SetTiledUnionThreshold(std::numeric_limits<int64_t>::max());
    for (Rect const& r : rects) {
      if (e.StartPolygonAdd(GROUP_A)) {
        e.AddPoint(r.x0, r.y0);
        e.AddPoint(r.x1, r.y0);
        e.AddPoint(r.x1, r.y1);
        e.AddPoint(r.x0, r.y1);
      }
      e.EndPolygonAdd();
    }
    if (!e.Do_Operation(BOOL_OR)) state.SkipWithError("the union failed");
    int64_t rings = 0;
    double twice = 0;
    while (e.StartPolygonGet()) {
      ++rings;
      double x0 = 0, y0 = 0, px = 0, py = 0;
      bool first = true;
      while (e.PolygonHasMorePoints()) {
        const double x = e.GetPolygonXPoint(), y = e.GetPolygonYPoint();
        if (first) {
          x0 = x;
          y0 = y;
          first = false;
        } else {
          twice += px * y - x * py;
        }
        px = x;
        py = y;
      }
      twice += px * y0 - x0 * py;
      e.EndPolygonGet();
    }
    state.counters["polygons"] = static_cast<double>(rings);
    state.counters["area"] = twice / 2;
  }
}

// A square minus 10,000 small squares: one polygon with 10,000 keyholes.
void square_minus_squares(benchmark::State& state) {
  Doc a, b;
  a.AddEntity(RectPolygon(a, {0, 0, 2000, 2000}), VORNEntityCategoryMain);
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j)
      b.AddEntity(RectPolygon(b, {20 * i + 5, 20 * j + 5, 20 * i + 15, 20 * j + 15}),
                  VORNEntityCategoryMain);
  }
  for (auto _ : state) {
    Doc out;
    SConvertParams p;
    p.interfaceA = &a;
    p.interfaceB = &b;
    p.outputInterface = &out;
    p.flags = 0x40;
    if (!a.DoBooleanOnPolygons(&p)) state.SkipWithError("the difference failed");
    state.PauseTiming();
    ReportResult(state, out);
    state.ResumeTiming();
  }
}

// Two-point draws of width 1 in one tool: `chains` chains of `length` segments each, shuffled,
// half of the draws reversed.
void connect_polylines(benchmark::State& state, int chains, int length) {
  Doc in;
  std::vector<E*> draws;
  std::mt19937 random(7);
  for (int c = 0; c < chains; ++c) {
    for (int k = 0; k < length; ++k) {
      int xy[] = {k, 10 * c, k + 1, 10 * c};
      if (random() % 2) {
        std::swap(xy[0], xy[2]);
        std::swap(xy[1], xy[3]);
      }
      auto* p = static_cast<SVORN2DBasePolyline*>(in.Create2DEntity(BaseEntityPolyline));
      p->SetXYCoords(4, xy);
      p->SetWidth(1);
      draws.push_back(p);
    }
  }
  std::shuffle(draws.begin(), draws.end(), random);
  FillWithLibrary(in, draws, true);
  for (auto _ : state) {
    Doc out;
    SConvertParams p;
    p.interfaceA = &in;
    p.outputInterface = &out;
    p.flags = 0x4;
    if (!in.ConvertData(&p)) state.SkipWithError("the conversion failed");
    state.PauseTiming();
    int64_t polylines = 0;
    std::vector<SVORNBaseEntity*> main(1);
    if (out.GetEntities(1, main.data(), VORNEntityCategoryMain)) {
      auto* library = static_cast<SVORN2DBaseLibrary*>(main[0]);
      auto* s = static_cast<SVORN2DBaseStructure*>(library->children[library->numChildren - 1]);
      for (int i = 0; i < s->numChildren; ++i) polylines += s->children[i] != nullptr;
    }
    state.counters["polylines"] = static_cast<double>(polylines);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK_CAPTURE(union_rectangles, dense, 1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(union_rectangles_single_clipper_call, dense, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(union_rectangles, moderate, 4000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(union_rectangles_single_clipper_call, moderate, 4000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(square_minus_squares)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(connect_polylines, chains_2000_of_50, 2000, 50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(connect_polylines, one_chain_of_20000, 1, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
