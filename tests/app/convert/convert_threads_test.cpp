// Converting the gf180mcu SRAM while its view is drawn on drawer threads: the conversion reads
// the document the drawings read, through the convert window's record filler and the
// dispatcher's core, and the view keeps redrawing until every save has ended. Under the thread
// sanitizer no race is reported. Skipped when the shared corpus is absent.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "convert_rules.h"
#include "directory_entries.h"
#include "engine_fakes.h"
#include "model_api.h"
#include "quiet_callback.h"

namespace {

using engine_test::CHostScope;
using engine_test::CRecordingView;
using engine_test::CSettingsHost;

constexpr char kSram[] = "/../shared/corpus/gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";

long long FileSize(std::string const& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The loaded document and its view, drawn on drawer threads as the canvas draws it.
struct SDrawnDocument {
  explicit SDrawnDocument(CVORNBaseApplicationInterface* d) : doc(d) {
    engine = std::make_unique<CVORNDrawingEngine>(doc, &view);
    view.engine = engine.get();
    view.threadedDrawing = true;
    view.clientWidth = 400;
    view.clientHeight = 320;
    engine->SetCanvasSize(400, 320);
    surface.Create(400, 320);
  }
  ~SDrawnDocument() { view.registry.Stop(); }

  // One paint, which starts a drawer thread; then the wait (at most 60 s) until it ended.
  bool PaintAndWait() {
    if (!engine->Redraw(surface, nullptr, 1)) return false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (view.registry.IsDrawing()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    view.registry.JoinReaped();
    return true;
  }

  CSettingsHost host;
  CHostScope scope{&host};
  CVORNBaseApplicationInterface* doc;
  std::unique_ptr<CVORNDrawingEngine> engine;
  // After the engine: its registry joins the threads before the engine goes.
  CRecordingView view;
  CVORNRasterSurface surface;
};

// The conversion the window's "Save File" makes: the record filled from the choices, sent
// through the dispatcher's core without a report.
bool Convert(CVORNBaseApplicationInterface* doc, SVORNConvertChoices const& choices,
             std::string const& path) {
  SVORNFillInput input;
  input.choices = choices;
  input.sourceType = FileLoaderTypeGDSIIBinary;
  input.document = doc;
  input.fileName = path;
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &input.now);
  SDllSaveOptions record;
  CVORNSaveRecordFiller filler;
  if (!filler.Fill(record, input)) return false;
  QuietCallback quiet;
  SVORNDispatchHooks hooks;
  hooks.callback = &quiet;
  hooks.now = input.now;
  bool proceed = false;
  return VORNDispatchSave(proceed, &record, hooks);
}

TEST(ConvertWhileDrawing, SramSavesWhileItsViewRedraws) {
  const std::string sram = std::string(QUILLON_SOURCE_DIR) + kSram;
  if (FileSize(sram) <= 0) GTEST_SKIP() << "no shared corpus beside the project";
  SModelApi& api = SModelApi::Get();
  ASSERT_TRUE(api.IsBound()) << "libmodelapi.so missing";
  QuietCallback quiet;
  std::vector<char> name(sram.begin(), sram.end());
  name.push_back('\0');
  SDllLoadOptions load;
  load.fileName = name.data();
  load.callback = &quiet;
  ASSERT_EQ(api.load(&load, 1), 1);
  CVORNBaseApplicationInterface* doc = load.applicationInterface;
  ASSERT_NE(doc, nullptr);

  test_support::ScratchDirectory scratch("convert_threads_");
  ASSERT_FALSE(scratch.path().empty());
  struct Case {
    char const* file;
    SVORNConvertChoices choices;
  };
  std::vector<Case> cases;
  SVORNConvertChoices gdsii;
  gdsii.format = VORN_CONVERT_TO_GDSII;
  cases.push_back({"sram.gds", gdsii});
  SVORNConvertChoices dxf;
  dxf.format = VORN_CONVERT_TO_DXF;
  dxf.createPolygons = true;
  cases.push_back({"sram.dxf", dxf});

  std::vector<long long> sizes(cases.size(), -1);
  std::vector<char> saved(cases.size(), 0);
  int paints = 0;
  {
    SDrawnDocument view(doc);
    // The first drawing runs before the conversions start; the view then redraws, one drawing
    // after another, until they have all ended. The saves run on a thread of their own, so
    // that drawings overlap every part of them however fast the drawings are.
    ASSERT_TRUE(view.engine->Redraw(view.surface, nullptr, 1));
    std::atomic<bool> done{false};
    std::thread save([&] {
      for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = scratch.path() + "/" + cases[i].file;
        saved[i] = Convert(doc, cases[i].choices, path);
        sizes[i] = FileSize(path);
      }
      done = true;
    });
    while (!done) {
      if (!view.PaintAndWait()) break;
      ++paints;
    }
    save.join();
    view.view.registry.Stop();
  }
  EXPECT_GT(paints, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    EXPECT_TRUE(saved[i]);
    EXPECT_GT(sizes[i], 1000000);
  }
  api.release(&doc);
}

}  // namespace
