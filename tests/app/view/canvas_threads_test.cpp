// The document view with its drawer thread: the picture it hands over on a grey background,
// the progressive display of a large document while paused, the registry seen from the view,
// and destroying a view while it draws.

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "canvas_fixture.h"
#include "drawer_thread.h"
#include "sanitizer.h"

namespace view_test {
namespace {

constexpr SVORNColour kGrey{200, 200, 200, true};
// The large document: 300,000 squares, fewer under AddressSanitizer (still many partial images).
constexpr int kLargeCount = kVORNAddressSanitizer ? 60000 : 300000;

// Keeps every drawer thread waiting before its final hand-over while it lives.
struct SHold {
  SHold() { CVORN2DDrawerThread::SetTestHold(true); }
  ~SHold() { CVORN2DDrawerThread::SetTestHold(false); }
};

// A view whose drawing pauses after each image it hands over while stepping is on: the drawer
// thread pauses itself in its hand-over and waits at its next stop test, a hundred squares on at
// most and before any further hand-over.
class CSteppedCanvas : public CVORNChildCanvas {
 public:
  using CVORNChildCanvas::CVORNChildCanvas;
  void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                        SVORNColour const& background, int32_t function, int32_t w, int32_t h,
                        int32_t sx, int32_t sy, bool forced) override {
    CVORNChildCanvas::OnViewImageReady(caller, source, background, function, w, h, sx, sy,
                                       forced);
    if (stepping.load()) PauseDrawing();
  }
  std::atomic<bool> stepping{false};
};

bool HasDrawnPixels(CVORNRasterSurface const& image) {
  const uint32_t* p = image.Pixels();
  return std::any_of(p, p + size_t(image.Width()) * size_t(image.Height()),
                     [](uint32_t v) { return v != 0xFFFFFF; });
}

size_t CountPixels(std::vector<uint32_t> const& pixels, uint32_t value) {
  return size_t(std::count(pixels.begin(), pixels.end(), value));
}

TEST_F(CCanvasTest, OnGreyTheThreadsPictureIsTheCompositedOneAndedOntoTheBackground) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  host.settings.backgroundColor = kGrey;
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(WaitUntilShown(canvas));
  const std::vector<uint32_t> threaded = Presented(canvas);
  canvas->SetThreadedDrawing(false);
  ASSERT_TRUE(RenderAgain(canvas));
  const std::vector<uint32_t> composited = Presented(canvas);
  ASSERT_EQ(threaded.size(), composited.size());
  // The hand-over clears the buffer to the background and ANDs the thread's image (drawn on
  // white) onto it; the composited drawing puts the image over the background.
  size_t drawn = 0;
  for (size_t i = 0; i < composited.size(); ++i) {
    if (composited[i] == kGrey.Pixel()) continue;
    ++drawn;
    ASSERT_EQ(threaded[i], composited[i] & kGrey.Pixel()) << "pixel " << i;
  }
  EXPECT_GT(drawn, 0u);
}

TEST_F(CCanvasTest, APausedDrawingShowsItsPartialPictureAndResumingFinishesIt) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(kLargeCount);
  ASSERT_NE(doc, nullptr);
  canvas->Destroy();
  auto* view = MakeCanvas<CSteppedCanvas>(frame);
  canvas = view;
  view->stepping = true;
  Show(view, doc);
  // The drawing goes on one hand-over at a time, each shown before the next is let through:
  // the cleared image, then the first partial one with drawn squares, thousands of squares
  // before the end of a document this large. A drawing that ended first would leave nothing
  // paused.
  bool drawn = false;
  for (int step = 0; step < 8 && !drawn; ++step) {
    ASSERT_TRUE(quillon_test::PumpUntil(
        [&] { return view->IsDrawingPaused() && view->GetImageState() == 0; }))
        << "step " << step;
    CVORNRasterSurface buffer;
    ASSERT_TRUE(view->CopyBufferBitmap(buffer));
    drawn = HasDrawnPixels(buffer);
    if (!drawn) view->ResumeDrawing();
  }
  ASSERT_TRUE(drawn);
  // The paused thread hands nothing over: the presented picture is the partial one.
  EXPECT_TRUE(view->IsDrawingPaused());
  EXPECT_EQ(view->GetImageState(), 0);
  const std::vector<uint32_t> shown = Presented(view);
  CVORNRasterSurface still;
  ASSERT_TRUE(view->CopyBufferBitmap(still));
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), still.Pixels()));
  EXPECT_LT(CountPixels(shown, 0xFFFFFF), shown.size());
  SaveScreen("view-partial-paused.png");

  view->stepping = false;
  view->ResumeDrawing();
  ASSERT_TRUE(WaitUntilShown(view));
  const std::vector<uint32_t> finished = Presented(view);
  EXPECT_NE(finished, shown);
  EXPECT_LT(CountPixels(finished, 0xFFFFFF), CountPixels(shown, 0xFFFFFF));
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
}

TEST_F(CCanvasTest, TheRegistryFromTheView) {
  // Without a thread nothing happens.
  EXPECT_FALSE(canvas->IsDrawing());
  canvas->PauseDrawing();
  canvas->ResumeDrawing();
  canvas->StopDrawing();
  EXPECT_FALSE(canvas->IsDrawingPaused());

  const std::string file = CorpusFile("synthetic/synth_10k.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  SHold hold;
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return canvas->IsDrawing(); }));
  canvas->PauseDrawing();
  canvas->PauseDrawing();
  EXPECT_TRUE(canvas->IsDrawingPaused());
  canvas->ResumeDrawing();
  canvas->ResumeDrawing();
  EXPECT_FALSE(canvas->IsDrawingPaused());
  // Stopping a paused thread returns once it has ended.
  canvas->PauseDrawing();
  canvas->StopDrawing();
  EXPECT_FALSE(canvas->IsDrawing());
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
  // The timer stops at its next tick.
  EXPECT_TRUE(quillon_test::PumpUntil([&] { return !canvas->GetRefreshTimer().IsRunning(); }));
}

TEST_F(CCanvasTest, DestroyingTheViewMidDrawingJoinsItsThreadBeforeTheDocumentGoes) {
  const std::string file = CorpusFile("synthetic/synth_10k.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  SHold hold;
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  wxWeakRef<wxFrame> alive(frame);
  frame->Close(true);
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return !alive; }));
  frame = nullptr;
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
  EXPECT_EQ(host.deleteCalls, 1);
  EXPECT_EQ(host.deleteThread, std::this_thread::get_id());
}

TEST_F(CCanvasTest, RapidRendersReplaceTheRunningThread) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(50000);
  ASSERT_NE(doc, nullptr);
  Show(canvas, doc);
  for (int i = 0; i < (kVORNAddressSanitizer ? 6 : 20); ++i) {
    canvas->Redraw(true);
    canvas->Update();
    if (i % 3 == 0) canvas->StopDrawing();
  }
  ASSERT_TRUE(WaitUntilShown(canvas));
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
  // Left drawings end while newer ones start, each on its own thread and each clearing the
  // status text it set: every text reached the host, and the last one is a clearing.
  const std::vector<std::string> texts = host.Messages();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Refreshing..."),
            std::count(texts.begin(), texts.end(), ""));
  EXPECT_EQ(texts.back(), "");
}

TEST_F(CCanvasTest, TheHostTakesStatusTextsFromDrawerThreadsAtOnce) {
  // What the view's drawings rely on: the host is told from any thread, by several at once.
  constexpr int kThreads = 4;
  constexpr int kTexts = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kTexts; ++i) host.SetStatusMessage(i % 2 ? "" : "Refreshing...");
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(host.Messages().size(), size_t(kThreads) * kTexts);
}

}  // namespace
}  // namespace view_test
