// The renderers on the real GDSII files of the shared corpus, loaded through libmodelapi.so as
// the program loads them: wide path outlines against the entity model's own, and every
// polygon, path and arc drawn in each display mode. Skipped when the corpus is not there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "application_interface.h"
#include "device_value.h"
#include "dynlib.h"
#include "probe_runner.h"
#include "raster_surface.h"
#include "recording_callback.h"
#include "render_fixture.h"
#include "structure.h"
#include "vorn_entry_points.h"
#include "vorn_options.h"

using namespace render_test;

namespace {

// The document library, opened once for the test program.
struct SModelApi {
  SModelApi() {
    library = dynlib::LoadBesideExecutable("libmodelapi.so");
    if (!library) return;
    load = reinterpret_cast<FVORNLoadFile>(dynlib::FindSymbol(library, "api_load_file"));
    release = reinterpret_cast<FVORNDeleteApplicationInterface>(
        dynlib::FindSymbol(library, "api_delete_application_interface"));
  }
  ~SModelApi() { dynlib::Free(library); }
  dynlib::Handle library = nullptr;
  FVORNLoadFile load = nullptr;
  FVORNDeleteApplicationInterface release = nullptr;
};

// One loaded corpus file.
struct SLoaded {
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
  ~SLoaded() {
    if (doc) api.release(&doc);
  }
  // Every structure of the main list's libraries.
  std::vector<SVORN2DBaseStructure*> Structures() const {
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

  SModelApi& api;
  CVORNRecordingCallback callback;
  CVORNBaseApplicationInterface* doc = nullptr;
};

class RenderCorpus : public testing::Test {
 protected:
  void SetUp() override {
    corpus = gdsii_test::CorpusDirectory();
    if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
    files = gdsii_test::CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"});
    if (!api.library || !api.load || !api.release) GTEST_FAIL() << "libmodelapi.so missing";
  }
  static SModelApi api;
  std::string corpus;
  std::vector<std::string> files;
};
SModelApi RenderCorpus::api;

// A fit that maps the box into w x h pixels, y up.
SVORNFitTransform FitBox(double minX, double minY, double maxX, double maxY, double w, double h) {
  const double bw = maxX - minX, bh = maxY - minY;
  double scale = 1;
  if (bw > 0 && bh > 0) scale = std::min(w / bw, h / bh);
  else if (bw > 0) scale = w / bw;
  else if (bh > 0) scale = h / bh;
  return {scale, -minX * scale, -scale, maxY * scale};
}

bool WithinDeviceRange(SVORNFitTransform const& f, double minX, double minY, double maxX,
                       double maxY) {
  for (double v : {f.scaleX * minX + f.offsetX, f.scaleX * maxX + f.offsetX,
                   f.scaleY * minY + f.offsetY, f.scaleY * maxY + f.offsetY})
    if (!(std::fabs(v) < 1073741824.0)) return false;
  return true;
}

}  // namespace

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
        if (k < 2 || p->GetNumVericesWithoutRepetitions() != k || p->GetXYLength() == 0) continue;
        double minX, minY, maxX, maxY;
        if (!p->GetBoundingBox(minX, minY, maxX, maxY, 0, nullptr)) continue;
        SVORNFitTransform fit = FitBox(minX, minY, maxX, maxY, 1000, 1000);
        if (std::fabs(p->width) * fit.scaleX < 2) {
          const double scale = 2 / std::fabs(p->width);
          fit = {scale, -minX * scale, -scale, maxY * scale};
        }
        if (!WithinDeviceRange(fit, minX, minY, maxX, maxY)) continue;
        for (unsigned short ends : {0x1, 0x4, 0x8}) {
          SVORN2DBasePolyline copy;
          copy.CopyStaticData(*p);
          copy.CopyDynamicData(*p);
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
          f.surface.ClearCalls();
          ASSERT_TRUE(f.Draw(&copy));
          auto polygons = f.surface.CallsNamed("DrawPolygon");
          ASSERT_EQ(polygons.size(), 1u) << file;
          auto const& drawn = polygons[0].points;
          ++compared;
          bool same = int(drawn.size()) * 2 == count;
          for (size_t j = 0; same && j < drawn.size(); ++j) {
            const double x = fit.scaleX * model[2 * j] + fit.offsetX;
            const double y = fit.scaleY * model[2 * j + 1] + fit.offsetY;
            same = std::fabs(drawn[j].x - x) <= 1 && std::fabs(drawn[j].y - y) <= 1;
          }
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
  if (!files.empty()) {
    EXPECT_GT(compared, 0);
  }
}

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
      raster.SetLogicalFunction(VORN_AND);
      for (SVORN2DBaseStructure* s : structures) {
        double minX, minY, maxX, maxY;
        if (!s->GetBoundingBox(minX, minY, maxX, maxY, 0, nullptr)) continue;
        const SVORNFitTransform fit = FitBox(minX, minY, maxX, maxY, 800, 600);
        for (int i = 0; i < s->numChildren; ++i) {
          SVORN2DBaseEntity* e = s->children[i];
          const int32_t type = e->GetBaseEntityType();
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
