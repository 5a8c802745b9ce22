// The renderers on the real GDSII files of the shared corpus, loaded through libmodelapi.so as
// the program loads them: wide path outlines against the entity model's own, and every
// polygon, path and arc drawn in each display mode. Skipped when the corpus is not there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application_interface.h"
#include "device_value.h"
#include "drawer_entity.h"
#include "dynlib.h"
#include "model_api.h"
#include "layer_info.h"
#include "probe_runner.h"
#include "raster_surface.h"
#include "recording_callback.h"
#include "render_fixture.h"
#include "structure.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

using namespace render_test;

namespace {


// One loaded corpus file.
struct SLoaded {
  // A failed load leaves doc null, and callers must test doc before using the object. If the
  // loader reports failure but has still handed back an interface, that interface is released
  // here, because the destructor sees only doc. The path goes into a null-terminated vector since
  // the options take a writable char pointer.
  SLoaded(SModelApi& api_, std::string const& path) : api(api_) {
    callback.askAnswer = false;  // a format question is not answered
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    SDllLoadOptions options;
    options.fileName = name.data();
    options.callback = &callback;
    if (api.load && api.load(&options, 1))
      doc = options.applicationInterface;
    else if (options.applicationInterface)
      api.release(&options.applicationInterface);
  }
  // The destructor body runs before the members are destroyed, so the document is released while
  // the callback it was loaded with still exists.
  ~SLoaded() {
    if (doc) api.release(&doc);
  }
  // Every structure of the main list's libraries.
  std::vector<SVORN2DBaseStructure*> Structures() const {
    // Needs a non-null doc. Structures are taken from the main list itself and from one level
    // below a library; other entities fail both casts and drop out. The pointers belong to the
    // document and die with this SLoaded.
    std::vector<SVORN2DBaseStructure*> out;
    const int n = doc->GetNumEntities(VORNEntityCategoryMain);
    std::vector<SVORNBaseEntity*> top(n > 0 ? size_t(n) : 0);
    if (!doc->GetEntities(n, top.data(), VORNEntityCategoryMain)) return out;
    for (SVORNBaseEntity* e : top) {
      if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(e)) out.push_back(s);
      if (auto* lib = dynamic_cast<SVORN2DBaseLibrary*>(e))
        for (int i = 0; i < lib->numChildren; ++i)
          if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(lib->children[i])) out.push_back(s);
    }
    return out;
  }

  // Held by reference, so the API object must outlive every SLoaded; the fixture's static one
  // does.
  SModelApi& api;
  CVORNRecordingCallback callback;
  CVORNBaseApplicationInterface* doc = nullptr;
};

class RenderCorpus : public testing::Test {
 protected:
  // The order decides the outcome: with no corpus the test is skipped even if the library is
  // absent, while a corpus without a usable library is a failure. Both macros return from here and
  // keep the test body from running.
  void SetUp() override {
    corpus = gdsii_test::CorpusDirectory();
    if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
    files = gdsii_test::CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"});
    if (!api.library || !api.load || !api.release) GTEST_FAIL() << "libmodelapi.so missing";
  }
  // Static, so the tests of this fixture share one loaded library instead of opening it again for
  // each test.
  static SModelApi api;
  std::string corpus;
  std::vector<std::string> files;
};
SModelApi RenderCorpus::api;

// A fit that maps the box into w x h pixels, y up.
SVORNFitTransform FitBox(double minX, double minY, double maxX, double maxY, double w, double h) {
  // Example: a box from (0,0) to (100,50) in 800 x 600 gives ratios 8 and 12, so the scale is 8.
  // Then x maps to 8x and y to 400 - 8y: the top edge lands on 0 and the bottom edge on 400.
  const double bw = maxX - minX, bh = maxY - minY;
  // A box with no extent in either direction keeps scale 1, and a flat one is scaled by its single
  // non-zero side, so nothing divides by zero.
  double scale = 1;
  if (bw > 0 && bh > 0) scale = std::min(w / bw, h / bh);
  else if (bw > 0) scale = w / bw;
  else if (bh > 0) scale = h / bh;
  return {scale, -minX * scale, -scale, maxY * scale};
}

// The transform has no rotation, so checking the mapped box edges covers every point inside the
// box. The limit is 2^30, and the negated comparison also rejects NaN.
bool WithinDeviceRange(SVORNFitTransform const& f, double minX, double minY, double maxX,
                       double maxY) {
  for (double v : {f.scaleX * minX + f.offsetX, f.scaleX * maxX + f.offsetX,
                   f.scaleY * minY + f.offsetY, f.scaleY * maxY + f.offsetY})
    if (!(std::fabs(v) < 1073741824.0)) return false;
  return true;
}

}  // namespace

// For each eligible path the three end types are set in turn on a copy; the model computes the
// outline in its own units, the renderer draws the same copy, and the two are compared vertex by
// vertex in device space.
TEST_F(RenderCorpus, WidePathOutlinesMatchTheModel) {
  int compared = 0, mismatched = 0;
  SRenderFixture f;
  for (std::string const& file : files) {
    SLoaded loaded(api, corpus + "/" + file);
    if (!loaded.doc) continue;
    for (SVORN2DBaseStructure* s : loaded.Structures()) {
      for (int i = 0; i < s->numChildren; ++i) {
        auto* p = dynamic_cast<SVORN2DBasePolyline*>(s->children[i]);
        if (!p || p->width == 0 || p->IsBulges(false)) continue;
        const int k = p->numXYCoords / 2;
        // Coordinates are stored as x,y pairs, so 6 coordinates are 3 vertices. Paths with
        // repeated vertices or no length are left out of the comparison.
        if (k < 2 || p->GetNumVericesWithoutRepetitions() != k || p->GetXYLength() == 0) continue;
        double minX, minY, maxX, maxY;
        if (!p->GetBoundingBox(minX, minY, maxX, maxY, 0, nullptr)) continue;
        SVORNFitTransform fit = FitBox(minX, minY, maxX, maxY, 1000, 1000);
        // Keeps the drawn path at least two pixels wide. A path of width 10 in a box 100000 long
        // first gets scale 0.01, or 0.1 pixel; the scale is raised to 0.2, which makes the path
        // 20000 pixels long. That can exceed the 1000-pixel target by far, hence the range check
        // after it. Width may be negative, so its magnitude is used.
        if (std::fabs(p->width) * fit.scaleX < 2) {
          const double scale = 2 / std::fabs(p->width);
          fit = {scale, -minX * scale, -scale, maxY * scale};
        }
        if (!WithinDeviceRange(fit, minX, minY, maxX, maxY)) continue;
        for (unsigned short ends : {0x1, 0x4, 0x8}) {
          // Working on a copy leaves the loaded document's path unchanged for the next end type.
          SVORN2DBasePolyline copy;
          copy.CopyStaticData(*p);
          copy.CopyDynamicData(*p);
          // Replaces the low four bits and keeps the rest: 0x32 with ends 0x4 becomes 0x34.
          copy.attribute = uint16_t((p->attribute & ~0xF) | ends);
          const int count = copy.GetNumCoordsPolygonOutline(33);
          ASSERT_GT(count, 0);
          std::vector<double> model(size_t(count), 0.0);
          const bool ok =
              ends == 0x1   ? copy.GetPolygonOutlineEndTypeSquared(count, model.data(), nullptr)
              : ends == 0x4 ? copy.GetPolygonOutlineEndTypeSquaredExtended(count, model.data(),
                                                                           nullptr)
                            : copy.GetPolygonOutlineEndTypeSquaredUserDefined(
                                  count, model.data(), nullptr);
          ASSERT_TRUE(ok);
          f.fit = fit;
          // The fixture is shared by all paths, so calls recorded for the previous one must go
          // before the count of DrawPolygon calls means anything.
          f.surface.ClearCalls();
          ASSERT_TRUE(f.Draw(&copy));
          auto polygons = f.surface.CallsNamed("DrawPolygon");
          ASSERT_EQ(polygons.size(), 1u) << file;
          auto const& drawn = polygons[0].points;
          ++compared;
          // The model's count is in doubles and the drawn size in points. A size mismatch ends the
          // comparison before any index is used; otherwise each vertex may differ by at most one
          // pixel per axis.
          bool same = int(drawn.size()) * 2 == count;
          for (size_t j = 0; same && j < drawn.size(); ++j) {
            const double x = fit.scaleX * model[2 * j] + fit.offsetX;
            const double y = fit.scaleY * model[2 * j + 1] + fit.offsetY;
            same = std::fabs(drawn[j].x - x) <= 1 && std::fabs(drawn[j].y - y) <= 1;
          }
          // Every mismatch is counted, but just the first five are described, to keep the log
          // readable.
          if (!same && ++mismatched <= 5) {
            ADD_FAILURE() << file << ": path " << i << ", ends " << ends << ", " << k
                          << " vertices";
          }
        }
      }
    }
  }
  std::printf("compared %d path outlines, %d mismatched\n", compared, mismatched);
  EXPECT_EQ(mismatched, 0);
  // Guards against passing because the filters above rejected every path.
  if (!files.empty()) {
    EXPECT_GT(compared, 0);
  }
}

// Drawing to completion is the check here; the pixels are not compared with anything.
TEST_F(RenderCorpus, EveryShapeInEveryMode) {
  // Each structure fitted into the surface; the surface is cleared once per file and mode.
  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(800, 600));
  long drawn = 0;
  for (std::string const& file : files) {
    SLoaded loaded(api, corpus + "/" + file);
    if (!loaded.doc) continue;
    const std::vector<SVORN2DBaseStructure*> structures = loaded.Structures();
    for (int32_t mode : {1, 2, 3}) {
      CVORN2DDrawer drawer;
      drawer.SetDisplayMode(mode);
      raster.SetBackground(SVORNBrush::Solid({255, 255, 255, true}));
      raster.Clear();
      // White has all colour bits set, so ANDing a shape onto it yields the shape's own colour,
      // and overlapping shapes combine their bits.
      raster.SetLogicalFunction(VORN_AND);
      for (SVORN2DBaseStructure* s : structures) {
        double minX, minY, maxX, maxY;
        if (!s->GetBoundingBox(minX, minY, maxX, maxY, 0, nullptr)) continue;
        const SVORNFitTransform fit = FitBox(minX, minY, maxX, maxY, 800, 600);
        for (int i = 0; i < s->numChildren; ++i) {
          SVORN2DBaseEntity* e = s->children[i];
          const int32_t type = e->GetBaseEntityType();
          // References are not expanded: the structures they place are in the list themselves and
          // are drawn on their own.
          if (type != BaseEntityArc && type != BaseEntityPolygon && type != BaseEntityPolyline)
            continue;
          drawer.DrawEntity(raster, e, &fit, nullptr);
          ++drawn;
        }
      }
    }
  }
  std::printf("drew %ld shapes\n", drawn);
}

// ---------------------------------------------------------------------------------------------
// Flattened shape counts against KLayout's

namespace {

// KLayout's statistics of one GDSII file: its first top cell and, per "layer/datatype", the
// shapes of that cell flattened (texts excluded).
struct SKLayoutStats {
  std::string file;
  std::string topCell;
  std::map<std::pair<int, int>, long long> flatShapes;
};

// Empty fields are kept, which the reader relies on: "a\t\tb" gives "a", "" and "b". An empty line
// gives one empty field.
std::vector<std::string> SplitTabs(std::string const& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// A row marked "ok" starts a file's entry, and following rows with the same name and an empty
// second column add its layer counts. A table that cannot be opened yields an empty vector, which
// the caller asserts against.
std::vector<SKLayoutStats> ReadKLayoutStats(std::string const& path) {
  std::vector<SKLayoutStats> out;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return out;
  char buffer[1 << 16];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 10) continue;
    const std::string& name = f[0];
    const bool gds = name.size() > 4 && (name.ends_with(".gds") || name.ends_with(".gds.gz"));
    if (!gds) continue;
    if (f[1] == "ok") {
      SKLayoutStats s;
      s.file = name;
      // Keeps the first name of a comma-separated list; without a comma, find returns npos and the
      // whole field is taken.
      s.topCell = f[4].substr(0, f[4].find(','));
      out.push_back(s);
    } else if (f[1].empty() && !out.empty() && out.back().file == name) {
      int layer = 0, datatype = 0;
      if (std::sscanf(f[7].c_str(), "%d/%d", &layer, &datatype) == 2)
        out.back().flatShapes[{layer, datatype}] = std::atoll(f[9].c_str());
    }
  }
  std::fclose(file);
  return out;
}

// Where the table and our drawing differ for a reason of their own, the count we draw.
struct SKnownDivergence {
  char const* file;
  int layer, datatype;
  // Takes the place of the table's count, so a listed layer is still compared exactly.
  long long drawn;
  char const* cause;
};
constexpr SKnownDivergence kKnownDivergences[] = {
    // The table says 114; KLayout 0.28.5 itself, iterating TOP_CELL_3_C's shapes recursively,
    // finds 36 (12 placements of a cell of three nested squares).
    {"klayout/gds/issue-1353.gds", 4, 0, 36, "the table's count"},
    // A BOX with BOXTYPE 3: KLayout files it under datatype 3, our reader under datatype 0.
    {"synthetic/features.gds", 8, 0, 8, "BOXTYPE as datatype"},
    {"synthetic/features.gds", 8, 3, 0, "BOXTYPE as datatype"},
    {"synthetic/features.gds.gz", 8, 0, 8, "BOXTYPE as datatype"},
    {"synthetic/features.gds.gz", 8, 3, 0, "BOXTYPE as datatype"},
};

}  // namespace

TEST_F(RenderCorpus, FlattenedShapesMatchKLayout) {
  const std::vector<SKLayoutStats> stats =
      ReadKLayoutStats(corpus + "/peer-oracles/klayout-0.28.5_layout_stats.tsv");
  ASSERT_FALSE(stats.empty());
  int files = 0, divergent = 0, wholeDocuments = 0;
  for (SKLayoutStats const& s : stats) {
    SLoaded loaded(api, corpus + "/" + s.file);
    ASSERT_NE(loaded.doc, nullptr) << s.file;
    SVORN2DBaseStructure* top = nullptr;
    for (SVORN2DBaseStructure* st : loaded.Structures())
      if (st->name && s.topCell == st->name) top = st;
    ASSERT_NE(top, nullptr) << s.file << ": " << s.topCell;

    // Every filter off; counting renderers for the shapes, the containers real. The structure
    // alone, or the document's whole main list through the drawer context's Draw.
    struct CCounter : CVORN2DDrawerEntity {
      CCounter(CVORN2DDrawer* d, std::map<int32_t, long long>* counts_)
          : CVORN2DDrawerEntity(d), counts(counts_) {}
      bool Draw(CVORNDrawSurface&, SVORNBaseEntity* e, SVORNFitTransform const*,
                SVORN2DBaseTransformation*) override {
        // Keyed by application layer index; the layer and datatype are looked up later from the
        // layer records.
        if (counts) ++(*counts)[e->qlnLayerId];
        return true;
      }
      std::map<int32_t, long long>* counts;
    };
    auto count = [&](bool wholeDocument, std::map<int32_t, long long>& byIndex) {
      SRenderFixture f;
      f.drawer.SetPixelThreshold(0);
      f.drawer.SetTinyEntitiesAsDots(false);
      f.drawer.SetClipEnabled(false);
      f.drawer.SetMaxStructureDepth(0);
      for (int slot : {CVORN2DDrawer::SlotPolygon, CVORN2DDrawer::SlotPolyline})
        f.drawer.SetRenderer(slot, std::make_unique<CCounter>(&f.drawer, &byIndex));
      // The table leaves texts out, so this counter gets a null map and swallows them uncounted.
      f.drawer.SetRenderer(CVORN2DDrawer::SlotText, std::make_unique<CCounter>(&f.drawer, nullptr));
      if (!wholeDocument) return f.Draw(top);
      const int n = loaded.doc->GetNumEntities(VORNEntityCategoryMain);
      std::vector<SVORNBaseEntity*> list(size_t(n > 0 ? n : 0));
      return loaded.doc->GetEntities(n, list.data(), VORNEntityCategoryMain) &&
             f.drawer.Draw(f.surface, n, list.data(), &f.fit);
    };
    std::map<int32_t, long long> byIndex;
    const bool drawn = count(false, byIndex);
    if (top->numChildren > 0) EXPECT_TRUE(drawn) << s.file;
    // With one top structure the whole document draws the same, children-layer lists and all.
    int tops = 0;
    for (SVORN2DBaseStructure* st : loaded.Structures()) tops += !st->referenced;
    // With several unreferenced structures the whole document would draw more than the one cell
    // counted above, so the two maps are compared just for a single top.
    if (tops == 1) {
      std::map<int32_t, long long> whole;
      EXPECT_TRUE(count(true, whole)) << s.file;
      EXPECT_EQ(whole, byIndex) << s.file;
      ++wholeDocuments;
    }

    // Application layer index -> layer and datatype.
    const short numLayers = short(loaded.doc->GetNumLayers(0));
    std::vector<CVORNLayerInfo> records(size_t(numLayers > 0 ? numLayers : 0));
    std::vector<CVORNLayerInfo*> pointers;
    for (CVORNLayerInfo& r : records) pointers.push_back(&r);
    std::map<std::pair<int, int>, long long> ours;
    if (numLayers > 0 && loaded.doc->GetLayerInfos(numLayers, pointers.data(), true, 0)) {
      for (CVORNLayerInfo const& r : records) {
        // Added rather than assigned, so records sharing a layer and datatype are summed.
        auto it = byIndex.find(r.index);
        if (it != byIndex.end()) ours[{r.layer, r.datatype}] += it->second;
      }
    }
    ++files;
    // Each pair holds our count, then the expected one. A key known to one side leaves the other
    // at 0, so 5 shapes on a layer absent from KLayout's table show as "5!=0".
    std::map<std::pair<int, int>, std::pair<long long, long long>> table;
    for (auto const& [key, n] : s.flatShapes) table[key].second = n;
    for (auto const& [key, n] : ours) table[key].first = n;
    for (SKnownDivergence const& d : kKnownDivergences) {
      if (s.file != d.file) continue;
      std::printf("known: %s %d/%d: %lld in the table, %lld drawn (%s)\n", d.file, d.layer,
                  d.datatype, table[{d.layer, d.datatype}].second, d.drawn, d.cause);
      table[{d.layer, d.datatype}].second = d.drawn;
    }
    std::string line = s.file + " (" + s.topCell + "):";
    bool same = true;
    for (auto const& [key, counts] : table) {
      line += " " + std::to_string(key.first) + "/" + std::to_string(key.second) + " " +
              std::to_string(counts.first);
      if (counts.first != counts.second) {
        same = false;
        line += "!=" + std::to_string(counts.second);
      }
    }
    std::printf("%s %s\n", same ? "same" : "DIFF", line.c_str());
    if (!same) ++divergent;
    EXPECT_TRUE(same) << line;
  }
  std::printf("%d files, %d divergent; %d drawn whole as well\n", files, divergent,
              wholeDocuments);
  // Keeps a truncated table from passing with few files compared.
  EXPECT_GT(files, 30);
}
