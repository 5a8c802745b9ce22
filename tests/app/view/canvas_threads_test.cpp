// The document view with its drawer thread: the picture it hands over on a grey background,
// the progressive display of a large document while paused, the registry seen from the view,
// and destroying a view while it draws.

#include <algorithm>
#include <functional>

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

// Runs a watcher thread that pauses the view's drawing once the condition holds while it
// draws; the watcher is let on by resuming the drawing. True when it paused a drawing.
bool PauseWhen(CVORNChildCanvas* view, std::function<bool()> const& condition) {
  std::atomic<bool> done{false};
  bool paused = false;
  std::thread watcher([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (view->IsDrawing() && condition()) {
        view->PauseDrawing();
        paused = view->IsDrawingPaused();
        break;
      }
      std::this_thread::yield();
    }
    done = true;
  });
  view->ResumeDrawing();
  quillon_test::PumpUntil([&] { return done.load(); }, std::chrono::milliseconds(20000));
  watcher.join();
  return paused;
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
  Show(canvas, doc);
  // A watcher on a thread of its own (the registry and the buffer are for any thread) pauses
  // the drawing as soon as it starts; once the window shows the cleared image, the drawing goes
  // on until a partial image with drawn squares has reached the buffer, and is paused again.
  ASSERT_TRUE(PauseWhen(canvas, [] { return true; }));
  ASSERT_TRUE(quillon_test::PumpUntil([&] { return canvas->GetImageState() == 0; }));
  ASSERT_TRUE(PauseWhen(canvas, [&] {
    CVORNRasterSurface buffer;
    if (!canvas->CopyBufferBitmap(buffer)) return false;
    const uint32_t* p = buffer.Pixels();
    return std::any_of(p, p + size_t(buffer.Width()) * size_t(buffer.Height()),
                       [](uint32_t v) { return v != 0xFFFFFF; });
  }));
  EXPECT_TRUE(canvas->IsDrawingPaused());
  // While paused nothing new arrives: the presented picture is the partial one.
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(canvas->GetImageState(), 0);
  const std::vector<uint32_t> shown = Presented(canvas);
  CVORNRasterSurface still;
  ASSERT_TRUE(canvas->CopyBufferBitmap(still));
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), still.Pixels()));
  EXPECT_LT(CountPixels(shown, 0xFFFFFF), shown.size());
  SaveScreen("view-partial-paused.png");

  canvas->ResumeDrawing();
  ASSERT_TRUE(WaitUntilShown(canvas));
  const std::vector<uint32_t> finished = Presented(canvas);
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
}

}  // namespace
}  // namespace view_test
