// The drawer threads against a recording view: what each kind of drawing hands over, notifies
// and posts, in which order and from which thread, normal and cancelled.

#include "drawer_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

#include "drawer.h"
#include "drawer_thread_registry.h"
#include "printout_link.h"
#include "thread_fixture.h"

namespace {

using namespace thread_test;

constexpr uint32_t kWhitePixel = 0xFFFFFF;

size_t DrawnPixels(std::vector<uint32_t> const& pixels) {
  return size_t(std::count_if(pixels.begin(), pixels.end(),
                              [](uint32_t p) { return p != kWhitePixel; }));
}

// A document of 25,000 squares drawn by the engine's view thread.
TEST(DrawerThreadSequence, NormalDrawing) {
  SViewHarness h(250, 200);
  AddSquares(h.doc, 25000, 250, -2);
  const int live = CVORN2DDrawerThread::GetLiveCount();
  ASSERT_TRUE(h.Paint());
  // Registered before it ran, and the refresh timer started.
  const auto gui = h.view.Calls();
  EXPECT_NE(std::find(gui.begin(), gui.end(), "SetViewThread"), gui.end());
  EXPECT_NE(std::find(gui.begin(), gui.end(), "StartRefreshTimer"), gui.end());
  ASSERT_TRUE(h.WaitForEnd());
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);

  const std::vector<std::string> expected = {
      "1660", "1663", "1664", "image:view(forced)", "Redraw(0)", "NotifyToolDrawn",
      "image:view", "image:view", "image:view", "image:view", "image:view(forced)",
      "NotifyToolDrawn", "OnViewThreadExit", "Redraw(0)", "1661", "1663", "1665"};
  EXPECT_EQ(ThreadNotes(h.view.Calls()), expected);

  const auto images = h.view.Images();
  ASSERT_EQ(images.size(), 6u);
  // The cleared image, partial images before the first entity, at 10,000, at 20,000 and after
  // the last, then the final one; all from one worker thread, never the test's.
  const uint64_t counts[] = {0, 0, 10000, 20000, 25000, 25000};
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(images[i].drawnCount, counts[i]);
    EXPECT_EQ(images[i].threadId, images[0].threadId);
    EXPECT_NE(images[i].threadId, std::this_thread::get_id());
    EXPECT_EQ(images[i].function, VORN_AND);
    EXPECT_EQ(images[i].width, 250);
    EXPECT_EQ(images[i].height, 200);
  }
  EXPECT_EQ(DrawnPixels(images[0].pixels), 0u);
  EXPECT_GT(DrawnPixels(images[2].pixels), 0u);
  EXPECT_LT(DrawnPixels(images[2].pixels), DrawnPixels(images[5].pixels));
  EXPECT_EQ(images[4].pixels, images[5].pixels);
}

// A thread of the given target, set up for the view over the whole client area and
// registered in the view's registry, cancelled before it runs when asked.
CVORN2DDrawerThread* StartThread(SViewHarness& h, int32_t target, bool cancelFirst) {
  CVORN2DDrawerParams p = h.ViewParams();
  p.target = target;
  auto made = std::make_unique<CVORN2DDrawerThread>();
  CVORN2DDrawerThread* t = made.get();
  t->Setup(&h.view, p, h.WholeArea());
  if (cancelFirst) t->Cancel();
  h.view.registry.Register(std::move(made));
  EXPECT_TRUE(t->Run());
  return t;
}

// Only the drawer thread's notes made after the synchronous drawing that filled the params.
std::vector<std::string> NotesSince(SViewHarness& h, size_t from) {
  const auto calls = h.view.Calls();
  return ThreadNotes({calls.begin() + std::min(from, calls.size()), calls.end()});
}

TEST(DrawerThreadSequence, CancelledBeforeItStarts) {
  SViewHarness h;
  AddSquares(h.doc, 2000, 50, -2);
  h.ViewParams();
  const size_t from = h.view.Calls().size();
  CVORN2DDrawerThread* t = StartThread(h, VORN_TARGET_VIEW, true);
  // The registry still names it, so that its exit hook finds itself and is reaped.
  t->Join();
  EXPECT_FALSE(h.view.registry.IsDrawing());
  EXPECT_EQ(h.view.registry.JoinReaped(), 1);
  const std::vector<std::string> expected = {
      "1660", "1663", "1664", "image:view(forced)", "Redraw(0)", "NotifyToolDrawn",
      "NotifyToolDrawn", "OnViewThreadExit", "1661", "1663", "1665"};
  EXPECT_EQ(NotesSince(h, from), expected);
}

// A view that cancels its drawing from the partial image at 10,000 entities.
class CCancellingView : public CRecordingView {
 public:
  void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                        SVORNColour const& bg, int32_t function, int32_t w, int32_t h,
                        int32_t sx, int32_t sy, bool forced) override {
    CRecordingView::OnViewImageReady(caller, source, bg, function, w, h, sx, sy, forced);
    if (caller->GetDrawer()->drawnCount >= 10000) caller->Cancel();
  }
};

TEST(DrawerThreadSequence, CancelledMidDrawing) {
  CSettingsHost host;
  CHostScope scope(&host);
  CVORN2DApplicationInterface doc;
  AddSquares(doc, 25000, 250, -2);
  CCancellingView view;
  CVORNDrawingEngine engine(&doc, &view);
  view.engine = &engine;
  view.threadedDrawing = true;
  view.clientWidth = 250;
  view.clientHeight = 200;
  engine.SetCanvasSize(250, 200);
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(250, 200));
  ASSERT_TRUE(engine.Redraw(dc, nullptr, 1));
  while (view.registry.IsDrawing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  view.registry.JoinReaped();
  const std::vector<std::string> expected = {
      "1660", "1663", "1664", "image:view(forced)", "Redraw(0)", "NotifyToolDrawn",
      "image:view", "image:view", "NotifyToolDrawn", "OnViewThreadExit", "1661", "1663", "1665"};
  EXPECT_EQ(ThreadNotes(view.Calls()), expected);
  // The cancel stopped the drawing at the next entity.
  EXPECT_EQ(view.Images().back().drawnCount, 10000u);
}

// The attached windows' targets: the bird's-eye overview keeps the image of a cancelled
// drawing; the magnifiers get none at the end. None of them posts or asks for a repaint.
TEST(DrawerThreadSequence, AttachedWindowTargets) {
  struct Case {
    int32_t target;
    bool cancel;
    std::vector<std::string> notes;
  } const cases[] = {
      {VORN_TARGET_BIRDS_EYE, false,
       {"image:birdsEye", "image:birdsEye", "image:birdsEye", "image:birdsEye",
        "OnBirdsEyeThreadExit"}},
      {VORN_TARGET_BIRDS_EYE, true,
       {"image:birdsEye", "image:birdsEye", "image:birdsEye", "image:birdsEye",
        "OnBirdsEyeThreadExit"}},
      {VORN_TARGET_MAGNIFY_GLASS, false,
       {"image:glass", "image:glass", "image:glass", "image:glass", "OnMagnifyGlassThreadExit"}},
      {VORN_TARGET_MAGNIFY_GLASS, true, {"image:glass", "OnMagnifyGlassThreadExit"}},
      {VORN_TARGET_MAGNIFY_WINDOW, false,
       {"image:window", "image:window", "image:window", "image:window",
        "OnMagnifyWindowThreadExit"}},
      {VORN_TARGET_MAGNIFY_WINDOW, true, {"image:window", "OnMagnifyWindowThreadExit"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.target << (c.cancel ? " cancelled" : ""));
    SViewHarness h;
    AddSquares(h.doc, 500, 25, -2);
    h.ViewParams();
    const size_t from = h.view.Calls().size();
    CVORN2DDrawerThread* t = StartThread(h, c.target, c.cancel);
    t->Join();
    EXPECT_EQ(NotesSince(h, from), c.notes);
    // The exit hooks of the attached windows do not touch the view's registry.
    h.view.registry.Stop();
  }
}

// A printout that keeps its band thread in a registry of its own, as the printout does.
class CFakePrintout : public CVORNPrintoutLink {
 public:
  // Thread kind made for each band; a test may make its own.
  std::function<std::unique_ptr<CVORN2DDrawerThreadPrintout>()> make = [] {
    return std::make_unique<CVORN2DDrawerThreadPrintout>();
  };
  CVORN2DDrawerThreadPrintout* StartDrawerThread() override {
    auto thread = make();
    auto* raw = thread.get();
    threads.Register(std::move(thread));
    return raw;
  }
  void ShowProgress() override { ++progressShown; }
  void OnImageReady(CVORNRasterSurface* surface, int b, int32_t w, int32_t h, int32_t x,
                    int32_t y, bool f) override {
    std::lock_guard<std::mutex> lock(imageLock);
    band = b;
    width = w;
    height = h;
    sourceX = x;
    sourceY = y;
    flag = f;
    CVORNRasterSurface copy;
    if (copy.Create(w, h)) {
      copy.Blit(0, 0, w, h, surface, x, y, VORN_COPY);
      pixels.assign(copy.Pixels(), copy.Pixels() + size_t(w) * h);
    }
  }
  void ReleaseDrawerThread(CVORN2DDrawerThreadPrintout* thread) override {
    released = thread;
    threads.OnThreadExit(thread);
  }
  void WaitForBand() {
    while (threads.IsDrawing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads.JoinReaped();
  }

  CVORNDrawerThreadRegistry threads;
  int progressShown = 0;
  std::mutex imageLock;
  int band = -1;
  int32_t width = 0, height = 0, sourceX = -1, sourceY = -1;
  bool flag = false;
  std::vector<uint32_t> pixels;
  std::atomic<CVORN2DDrawerThreadPrintout*> released{nullptr};
};

// A band thread that cancels itself at its fifth destroy test, 400 entities into the band.
class CStoppingBand : public CVORN2DDrawerThreadPrintout {
 public:
  bool TestDestroy() override {
    if (++tests == 5) Cancel();
    return CVORN2DDrawerThreadPrintout::TestDestroy();
  }
  int tests = 0;
};

TEST(DrawerThreadSequence, PrintoutBand) {
  size_t completeBand = 0;
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "complete");
    SViewHarness h(250, 200);
    AddSquares(h.doc, 2500, 50, -2);
    CFakePrintout printout;
    if (cancel) printout.make = [] { return std::make_unique<CStoppingBand>(); };
    CVORNRasterSurface band;
    ASSERT_TRUE(band.Create(250, 200));
    SVORNViewGeometry whole;
    ASSERT_TRUE(h.engine->DrawPrintBand(band, whole, &printout, 3));
    CVORN2DDrawerThread* t = printout.threads.Get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(printout.progressShown, 1);
    printout.WaitForBand();
    EXPECT_EQ(printout.released.load(), t);
    std::lock_guard<std::mutex> lock(printout.imageLock);
    EXPECT_EQ(printout.band, 3);
    EXPECT_EQ(printout.width, 250);
    EXPECT_EQ(printout.height, 200);
    EXPECT_EQ(printout.sourceX, 0);
    EXPECT_EQ(printout.sourceY, 0);
    EXPECT_TRUE(printout.flag);
    // Paper is white; a cancelled band holds what was drawn before the cancel.
    const size_t drawn = DrawnPixels(printout.pixels);
    EXPECT_GT(drawn, 0u);
    if (cancel) {
      EXPECT_LT(drawn, completeBand / 4);
    } else {
      completeBand = drawn;
    }
  }
}

}  // namespace
