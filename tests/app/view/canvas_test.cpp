// The document view on screen: its picture, the redraw decision, the buffer hand-over and the
// refresh timer, the grid and single-entity overlays, the layer entries and its teardown.

#include <algorithm>

#include "base_tool.h"
#include "birds_eye_frame.h"
#include "canvas_fixture.h"
#include "grid.h"
#include "markup_controller.h"

namespace view_test {
namespace {

constexpr SVORNColour kWhite{255, 255, 255, true};
constexpr SVORNColour kBlack{0, 0, 0, true};
constexpr SVORNColour kRed{255, 0, 0, true};

bool AllPixels(std::vector<uint32_t> const& pixels, uint32_t value) {
  return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == value; });
}

size_t CountPixels(std::vector<uint32_t> const& pixels, uint32_t value) {
  return size_t(std::count(pixels.begin(), pixels.end(), value));
}

// A source image of one colour for the hand-over.
std::unique_ptr<CVORNRasterSurface> Plain(int32_t w, int32_t h, uint32_t value) {
  auto image = std::make_unique<CVORNRasterSurface>();
  image->Create(w, h);
  image->Fill(value);
  return image;
}

uint32_t BufferPixel(CVORNChildCanvas* view, int32_t x, int32_t y) {
  CVORNRasterSurface copy;
  if (!view->CopyBufferBitmap(copy)) return 0xFFFFFFFF;
  return copy.Pixel(x, y);
}

// ---- the picture

TEST_F(CCanvasTest, TheCanvasIsMadeAsADocumentWindowMakesIt) {
  EXPECT_EQ(canvas->GetName(), "panel");
  EXPECT_TRUE(canvas->HasFlag(wxVSCROLL) && canvas->HasFlag(wxHSCROLL));
  EXPECT_TRUE(canvas->HasFlag(wxSUNKEN_BORDER) && canvas->HasFlag(wxCLIP_CHILDREN));
  EXPECT_EQ(canvas->GetImageState(), -1);
  EXPECT_TRUE(canvas->GetRedrawRequest());
  int32_t w = 0, h = 0, cw = 0, ch = 0;
  canvas->GetCanvasSize(w, h);
  canvas->GetClientSize(cw, ch);
  EXPECT_EQ(w, cw);
  EXPECT_EQ(h, ch);
  // Nothing to draw yet: a paint leaves the background.
  canvas->Refresh();
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_TRUE(AllPixels(Presented(canvas), 0xFFFFFF));
  EXPECT_EQ(canvas->GetImageState(), -1);
}

TEST_F(CCanvasTest, ThePresentedPictureIsTheCompositedRenderingOnWhiteAndOnBlack) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  Show(canvas, host.LoadFile(file));
  for (SVORNColour const& background : {kWhite, kBlack}) {
    UseBackground(background);
    canvas->SetThreadedDrawing(true);
    ASSERT_TRUE(RenderAgain(canvas));
    const std::vector<uint32_t> threaded = Presented(canvas);
    canvas->SetThreadedDrawing(false);
    ASSERT_TRUE(RenderAgain(canvas));
    const std::vector<uint32_t> composited = Presented(canvas);
    EXPECT_EQ(threaded, composited) << "background " << background.Pixel();
    // Something was drawn over the background.
    EXPECT_LT(CountPixels(composited, background.Pixel()), composited.size());
  }
}

// ---- the redraw decision, seen from the window

TEST_F(CCanvasTest, OnlyAChangeThatAffectsThePictureRendersAnew) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(WaitUntilShown(canvas));
  EXPECT_EQ(canvas->GetRenderCount(), 1);  // the first paint with a document renders

  // An exposure without a change repaints the buffer only.
  canvas->Refresh();
  quillon_test::PumpFor(std::chrono::milliseconds(40));
  EXPECT_EQ(canvas->GetRenderCount(), 1);

  struct SCase {
    char const* name;
    std::function<void()> change;
  };
  const SCase cases[] = {
      {"resize", [&] { canvas->SetSize(canvas->GetSize() - wxSize(20, 10)); }},
      {"scroll", [&] { canvas->Scroll(2, 1); }},
      {"display mode", [&] { host.settings.displayMode = 1; }},
      {"closed polylines", [&] { host.settings.closedPolylinesFilled = true; }},
      {"black display", [&] { host.settings.displayForceToBlack = true; }},
      {"background", [&] { host.settings.backgroundColor = {10, 20, 30, true}; }},
  };
  for (SCase const& c : cases) {
    // A figure still waiting to be presented as drawn takes the next paint as it is: the
    // exposure below is to reach the redraw decision.
    ASSERT_TRUE(quillon_test::PumpUntil([&] { return !canvas->IsPresentOnlyPending(); }))
        << c.name;
    const int before = canvas->GetRenderCount();
    c.change();
    canvas->Refresh();
    EXPECT_TRUE(quillon_test::PumpUntil([&] { return canvas->GetRenderCount() == before + 1; }))
        << c.name;
    ASSERT_TRUE(WaitUntilShown(canvas)) << c.name;
  }
  // The background change reached the window during the decision itself.
  EXPECT_EQ(canvas->GetBackgroundColour(), (SVORNColour{10, 20, 30, true}));
  EXPECT_EQ(canvas->GetWindowBackgroundColour(), wxColour(10, 20, 30));
  // A colour given through the toolkit reaches the copy the drawer threads read.
  static_cast<wxWindow*>(canvas)->SetBackgroundColour(wxColour(1, 2, 3));
  EXPECT_EQ(canvas->GetCurrentBackgroundColour(), (SVORNColour{1, 2, 3, true}));
}

// A markup controller that counts its drawings after a new rendering and without one.
class CCountingMarkup : public CVORNMarkupController {
 public:
  CCountingMarkup(int& afterRendering, int& withoutRendering)
      : afterRendering(afterRendering), withoutRendering(withoutRendering) {}
  bool Open(bool) override { return false; }
  bool Save() override { return false; }
  void DeleteLastEntity() override {}
  void Apply() override {}
  void Undo() override {}
  void Reset() override {}
  void Finalize() override {}
  void Move() override {}
  void Edit() override {}
  void Delete() override {}
  void SetTool(int) override {}
  int GetToolType() override { return 0; }
  bool Draw(bool after) override {
    ++(after ? afterRendering : withoutRendering);
    return true;
  }

 private:
  int& afterRendering;
  int& withoutRendering;
};

TEST_F(CCanvasTest, TheMarkupIsDrawnAfterEachRenderingAndEachRepaintOfTheBuffer) {
  int afterRendering = 0, withoutRendering = 0;
  VORNServiceRegistry().SetMarkupControllerFactory(
      [&](CVORNChildCanvas*, CVORNBaseApplicationInterface*) {
        return new CCountingMarkup(afterRendering, withoutRendering);
      });
  ASSERT_TRUE(canvas->CreateMarkup());
  VORNServiceRegistry().SetMarkupControllerFactory(nullptr);

  Show(canvas, host.MakeSquares(20));
  ASSERT_TRUE(WaitUntilShown(canvas));
  EXPECT_EQ(afterRendering, canvas->GetRenderCount());
  EXPECT_GE(afterRendering, 1);

  // A redraw without a new rendering repaints the buffer; the markup is drawn over it.
  const int renders = canvas->GetRenderCount();
  const int repaints = withoutRendering;
  canvas->Redraw(false);
  canvas->Update();
  EXPECT_TRUE(quillon_test::PumpUntil([&] { return withoutRendering > repaints; }));
  EXPECT_EQ(canvas->GetRenderCount(), renders);
  EXPECT_EQ(afterRendering, renders);

  // Without a controller nothing is drawn.
  canvas->CloseMarkup(false);
  canvas->Redraw(true);
  ASSERT_TRUE(WaitUntilShown(canvas));
  EXPECT_EQ(afterRendering, renders);
}

TEST_F(CCanvasTest, TheZoomHistoryIsSeededByTheFirstRenderingOnly) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(WaitUntilShown(canvas));
  ASSERT_EQ(canvas->GetSavedViews().size(), 1u);
  EXPECT_FALSE(canvas->GetSavedViews().front().topStructures.empty());
  canvas->ClearZoomHistory();
  EXPECT_TRUE(canvas->SaveViewState());
  EXPECT_TRUE(canvas->GetSavedViews().empty());
  ASSERT_TRUE(RenderAgain(canvas));
  EXPECT_EQ(canvas->GetSavedViews().size(), 1u);
}

// ---- hand-over and timer

TEST_F(CCanvasTest, HandOverDropsAnUnshownPartialImageButNeverAForcedOne) {
  auto a = Plain(40, 30, 0x0000AA), b = Plain(40, 30, 0x00BB00), c = Plain(40, 30, 0xCC0000);
  canvas->OnViewImageReady(nullptr, a.get(), kWhite, VORN_COPY, 40, 30, 0, 0, false);
  EXPECT_EQ(canvas->GetImageState(), 1);
  canvas->OnViewImageReady(nullptr, b.get(), kWhite, VORN_COPY, 40, 30, 0, 0, false);
  EXPECT_EQ(BufferPixel(canvas, 5, 5), 0x0000AAu);
  canvas->OnViewImageReady(nullptr, c.get(), kWhite, VORN_COPY, 40, 30, 0, 0, true);
  EXPECT_EQ(BufferPixel(canvas, 5, 5), 0xCC0000u);
  // The source's area from (sx, sy) is composed with the function onto the background.
  auto d = Plain(60, 50, 0x808080);
  canvas->OnViewImageReady(nullptr, d.get(), {0xF0, 0x0F, 0xFF, true}, VORN_AND, 20, 20, 50, 40, true);
  EXPECT_EQ(BufferPixel(canvas, 5, 5), 0x808080u & 0xF00FFFu);
  EXPECT_EQ(BufferPixel(canvas, 15, 15), 0xF00FFFu);  // outside the source: background only
}

TEST_F(CCanvasTest, TheTimerShowsTheImageThenStopsAndTellsTheTool) {
  // The tool registers itself with the view.
  auto* tool = new CVORNBaseTool(canvas, nullptr, 2, wxID_ANY, "tool");
  CCommandRecorder recorder(tool, 1990, 1991, false);
  auto image = Plain(100, 80, 0x123456);
  canvas->OnViewImageReady(nullptr, image.get(), kWhite, VORN_COPY, 100, 80, 0, 0, true);
  EXPECT_EQ(canvas->GetImageState(), 1);
  canvas->GetRefreshTimer().Start(10);
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return !canvas->GetRefreshTimer().IsRunning(); }));
  EXPECT_EQ(canvas->GetImageState(), 0);
  EXPECT_EQ(canvas->GetPresentationImage().Pixel(50, 40), 0x123456u);
  quillon_test::PumpFor(std::chrono::milliseconds(10));
  EXPECT_EQ(recorder.ids, std::vector<int>({1991}));

  // With the image already shown and no thread, the next tick still stops the timer.
  canvas->GetRefreshTimer().Start(10);
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return !canvas->GetRefreshTimer().IsRunning(); }));
  quillon_test::PumpFor(std::chrono::milliseconds(10));
  EXPECT_EQ(recorder.ids, std::vector<int>({1991, 1991}));
  delete tool;
  EXPECT_EQ(canvas->GetTool(), nullptr);
}

TEST_F(CCanvasTest, TheAttachedWindowsReceiveTheirCommandsQueued) {
  // A bird's-eye frame of no view: it receives what is posted to it and draws nothing.
  auto* birdsEye =
      new CVORNBirdsEyeFrame(nullptr, "bird's eye", wxDefaultPosition, wxDefaultSize);
  CCommandRecorder recorder(birdsEye, 1820, 1821, false);
  canvas->NotifyBirdsEye(true);  // without an attached window: nothing
  canvas->SetBirdsEyeFrame(birdsEye);
  canvas->NotifyBirdsEye(true);
  canvas->NotifyBirdsEye(false);
  EXPECT_TRUE(recorder.ids.empty());  // queued, not handled on the spot
  quillon_test::PumpFor(std::chrono::milliseconds(10));
  EXPECT_EQ(recorder.ids, std::vector<int>({1820, 1821}));
  canvas->SetBirdsEyeFrame(nullptr);
  birdsEye->Destroy();
  // Without a main frame the toolbar commands go nowhere.
  canvas->PostPauseToolEnable();
  canvas->PostStopToolDisable();
}

TEST_F(CCanvasTest, AHandOverAfterTheBufferIsReleasedDoesNothing) {
  auto image = Plain(10, 10, 0x112233);
  canvas->ReleaseBuffer();
  canvas->OnViewImageReady(nullptr, image.get(), kWhite, VORN_COPY, 10, 10, 0, 0, true);
  EXPECT_EQ(canvas->GetImageState(), -1);
  CVORNRasterSurface copy;
  EXPECT_FALSE(canvas->CopyBufferBitmap(copy));
  EXPECT_EQ(copy.Width(), 0);
}

// ---- overlays

TEST_F(CCanvasTest, TheGridIsAlwaysTheViewsOwnCopy) {
  EXPECT_FALSE(canvas->HasGridEntity());
  canvas->SetGridEntity(nullptr);
  EXPECT_FALSE(canvas->HasGridEntity());
  // The lock is free again: another thread can take it.
  bool taken = false;
  std::thread([&] {
    taken = canvas->GetGridLock().try_lock();
    if (taken) canvas->GetGridLock().unlock();
  }).join();
  EXPECT_TRUE(taken);

  std::unique_ptr<SVORN2DBaseGrid> fallback = canvas->GetGridEntity();
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->gridSizeX, 1.0);
  EXPECT_EQ(fallback->gridSizeY, 1.0);
  EXPECT_EQ(fallback->attribute, 0);
  EXPECT_EQ(fallback->GetXYCoord(0), 0.0);
  EXPECT_EQ(fallback->GetXYCoord(1), 0.0);

  SVORN2DBaseGrid mine;
  mine.SetGridSize(2.5, 4.0);
  mine.SetAttribute(0x2000);
  double xy[2] = {7, 9};
  mine.SetXYCoords(2, xy);
  canvas->SetGridEntity(&mine);
  mine.SetGridSize(100, 100);
  xy[0] = 1;
  mine.SetXYCoords(2, xy);
  std::unique_ptr<SVORN2DBaseGrid> held = canvas->GetGridEntity();
  EXPECT_EQ(held->gridSizeX, 2.5);
  EXPECT_EQ(held->gridSizeY, 4.0);
  EXPECT_EQ(held->attribute, 0x2000);
  EXPECT_EQ(held->GetXYCoord(0), 7.0);
  canvas->SetGridEntity(nullptr);
  EXPECT_FALSE(canvas->HasGridEntity());
}

TEST_F(CCanvasTest, TheGridIsBlackOverALightBackgroundAndWhiteOverADarkOne) {
  SVORN2DBaseGrid grid;
  grid.SetGridSize(10, 10);
  canvas->SetGridEntity(&grid);
  host.settings.gridShown = true;
  struct SCase {
    SVORNColour background;
    uint32_t grid;
  };
  for (SCase const& c : {SCase{{128, 128, 128, true}, 0x000000}, SCase{{127, 127, 128, true}, 0xFFFFFF}}) {
    host.settings.backgroundColor = c.background;
    canvas->SetBackgroundColour(c.background);
    int32_t cw = 0, ch = 0;
    canvas->GetClientSize(cw, ch);
    canvas->ReplaceBuffer(Plain(cw, ch, c.background.Pixel()));
    canvas->RepaintBuffer();
    const std::vector<uint32_t> shown = Presented(canvas);
    EXPECT_GT(CountPixels(shown, c.grid), 0u) << c.background.Pixel();
    EXPECT_EQ(CountPixels(shown, c.grid) + CountPixels(shown, c.background.Pixel()), shown.size());
  }
}

TEST_F(CCanvasTest, AnOverlayEntityIsPresentedAsDrawnAndGoneAfterTheNextRepaintOfTheBuffer) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(WaitUntilShown(canvas));
  // The paint the drawing's end asked for comes first.
  canvas->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(40));
  const std::vector<uint32_t> before = Presented(canvas);
  EXPECT_EQ(CountPixels(before, kRed.Pixel()), 0u);

  SVORN2DBaseGrid marker;  // any entity will do: a lattice over the view
  marker.SetGridSize(5, 5);
  canvas->DrawWorldEntity(&marker, nullptr, kRed, VORN_COPY);
  const std::vector<uint32_t> drawn = Presented(canvas);
  EXPECT_GT(CountPixels(drawn, kRed.Pixel()), 0u);
  EXPECT_TRUE(canvas->IsPresentOnlyPending());

  // The paint it asked for only presents the image: the figure survives it.
  canvas->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(40));
  EXPECT_FALSE(canvas->IsPresentOnlyPending());
  EXPECT_EQ(Presented(canvas), drawn);

  // A redraw without a new rendering repaints the buffer over it.
  canvas->Redraw(false);
  EXPECT_FALSE(canvas->IsPresentOnlyPending());
  canvas->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(40));
  EXPECT_EQ(canvas->GetRenderCount(), 1);
  EXPECT_EQ(Presented(canvas), before);
}

TEST_F(CCanvasTest, ARedrawAskedForBeforeAPresentOnlyDrawingStillRepaintsTheBuffer) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(WaitUntilShown(canvas));
  const std::vector<uint32_t> before = Presented(canvas);

  SVORN2DBaseGrid marker;
  marker.SetGridSize(5, 5);
  canvas->Redraw(false);
  canvas->DrawWorldEntity(&marker, nullptr, kRed, VORN_COPY);
  EXPECT_FALSE(canvas->IsPresentOnlyPending());
  canvas->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(40));
  EXPECT_EQ(Presented(canvas), before);
}

// ---- layer entries

TEST_F(CCanvasTest, LayerEntriesGoToTheEngine) {
  // A brush without a valid pattern is stored with the all-set one, without its colour.
  canvas->SetLayerBrush(3, SVORNBrush::Solid(kRed));
  const SVORNBrush stored = canvas->GetLayerBrush(3);
  for (uint8_t row : stored.rows) EXPECT_EQ(row, 0xFF);
  // The copies for a drawer thread hold only the entries that have a colour.
  canvas->SetLayerColour(1, SVORNColour::Empty());
  canvas->SetLayerColour(2, kRed);
  std::map<int32_t, SVORNColour> colours = canvas->GetLayerColours();
  EXPECT_EQ(colours.count(1), 0u);
  ASSERT_EQ(colours.count(2), 1u);
  EXPECT_EQ(colours[2], kRed);
  // A missing entry takes its palette colour and keeps it.
  const SVORNColour palette = canvas->GetLayerColour(9);
  EXPECT_TRUE(palette.ok);
  EXPECT_EQ(canvas->GetDrawingEngine().GetLayerColours().at(9), palette);
}

// ---- teardown

TEST_F(CCanvasTest, TheDocumentIsDeletedOnceThroughTheHostWhenTheViewGoes) {
  const std::string file = CorpusFile("synthetic/synth_10k.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  Show(canvas, host.LoadFile(file));
  quillon_test::PumpUntil([&] { return !canvas->GetRedrawRequest(); });
  wxWeakRef<wxFrame> alive(frame);
  frame->Destroy();
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return !alive; }));
  frame = nullptr;
  EXPECT_EQ(host.deleteCalls, 1);
  EXPECT_EQ(host.deleteThread, std::this_thread::get_id());
}

}  // namespace
}  // namespace view_test
