// The engine's drawings for the attached windows (bird's eye, magnifying glass, magnifying
// window): the calling order around the window kind's lock, the thread the window owns, and
// the picture, which equals the synchronous drawing of the same target.

#include <gtest/gtest.h>

#include <mutex>

#include "drawer_thread_registry.h"
#include "thread_fixture.h"

namespace {

using namespace thread_test;

// A view with one attached window of every kind, each of which owns its drawer thread in a
// registry, as the windows do. The GUI-side calls are noted with whether the window kind's
// lock was held.
class CAttachedView : public CRecordingView {
 public:
  ~CAttachedView() override {
    for (auto& r : windows) r.Stop();
  }
  void LockAttachedWindow(int32_t target) override {
    Kind(target).lock();
    ++depth[Index(target)];
    gui.push_back("Lock");
  }
  void UnlockAttachedWindow(int32_t target) override {
    --depth[Index(target)];
    Kind(target).unlock();
    gui.push_back("Unlock");
  }
  bool CanDraw(int32_t target) override {
    gui.push_back(Held(target, "CanDraw"));
    return canDraw;
  }
  CVORN2DDrawerThread* StartDrawerThread(int32_t target) override {
    gui.push_back(Held(target, "StartDrawerThread"));
    if (!giveThread) return nullptr;
    return windows[Index(target)].Register(std::make_unique<CVORN2DDrawerThread>());
  }
  void StartRefreshTimer(int32_t target) override {
    gui.push_back(Held(target, "StartRefreshTimer"));
  }
  using CRecordingView::StartRefreshTimer;

  // Waits until the window's thread has ended and joins it.
  void WaitForWindow(int32_t target) {
    CVORN2DDrawerThread* t = windows[Index(target)].Get();
    if (t != nullptr) t->Join();
    windows[Index(target)].Stop();
  }

  bool canDraw = true;
  bool giveThread = true;
  std::vector<std::string> gui;
  CVORNDrawerThreadRegistry windows[3];

 private:
  static int Index(int32_t target) {
    return target == VORN_TARGET_BIRDS_EYE ? 0 : target == VORN_TARGET_MAGNIFY_GLASS ? 1 : 2;
  }
  std::recursive_mutex& Kind(int32_t target) { return locks[Index(target)]; }
  std::string Held(int32_t target, char const* name) {
    return std::string(name) + (depth[Index(target)] > 0 ? "(locked)" : "(free)");
  }
  std::recursive_mutex locks[3];
  int depth[3] = {0, 0, 0};
};

struct SAttachedHarness {
  CSettingsHost host;
  CHostScope scope{&host};
  CVORN2DApplicationInterface doc;
  std::unique_ptr<CVORNDrawingEngine> engine;
  CAttachedView view;

  SAttachedHarness() {
    engine = std::make_unique<CVORNDrawingEngine>(&doc, &view);
    view.engine = engine.get();
    view.threadedDrawing = true;
    view.clientWidth = 200;
    view.clientHeight = 160;
    view.savedClientWidth = 200;
    view.savedClientHeight = 160;
    view.savedCanvasWidth = 200;
    view.savedCanvasHeight = 160;
    view.anchorX = 100;
    view.anchorY = 80;
    engine->SetCanvasSize(200, 160);
  }
  ~SAttachedHarness() {
    for (auto& r : view.windows) r.Stop();
  }
  bool Draw(int32_t target, CVORNRasterSurface& dc) {
    engine->SetTarget(target);
    const bool drawn = engine->Redraw(dc, nullptr, 1);
    engine->SetTarget(VORN_TARGET_VIEW);
    return drawn;
  }
};

TEST(AttachedTargets, ThreadStartedOutsideTheLockAndTimerUnderIt) {
  for (int32_t target :
       {VORN_TARGET_BIRDS_EYE, VORN_TARGET_MAGNIFY_GLASS, VORN_TARGET_MAGNIFY_WINDOW}) {
    SCOPED_TRACE(target);
    SAttachedHarness h;
    AddSquares(h.doc, 400, 20, -2);
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(60, 40));
    ASSERT_TRUE(h.Draw(target, dc));
    const std::vector<std::string> expected = {
        "Lock", "CanDraw(locked)", "Unlock", "StartDrawerThread(free)",
        "Lock", "StartRefreshTimer(locked)", "Unlock"};
    EXPECT_EQ(h.view.gui, expected);
    h.view.WaitForWindow(target);
    // The window's hook got the images; the view's own drawing was left alone.
    const auto images = h.view.Images();
    ASSERT_GE(images.size(), 2u);
    EXPECT_NE(images.back().hook, "view");
    EXPECT_EQ(images.back().width, 60);
    EXPECT_EQ(h.view.buffer, nullptr);
  }
}

TEST(AttachedTargets, WithoutAThreadTheDrawingIsMadeAtOnce) {
  struct Case {
    bool canDraw, giveThread;
    std::vector<std::string> gui;
  } const cases[] = {
      {false, true, {"Lock", "CanDraw(locked)", "Unlock"}},
      {true, false,
       {"Lock", "CanDraw(locked)", "Unlock", "StartDrawerThread(free)", "Lock", "Unlock"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.canDraw);
    SAttachedHarness h;
    AddSquares(h.doc, 400, 20, -2);
    h.view.canDraw = c.canDraw;
    h.view.giveThread = c.giveThread;
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(60, 40));
    ASSERT_TRUE(h.Draw(VORN_TARGET_MAGNIFY_WINDOW, dc));
    EXPECT_EQ(h.view.gui, c.gui);
    EXPECT_EQ(h.view.ImageCount(), 0u);
    size_t drawn = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) drawn += dc.Pixel(x, y) != 0xFFFFFFu;
    EXPECT_GT(drawn, 0u);
  }
}

// The thread's final image is the picture the synchronous drawing makes of the same target.
TEST(AttachedTargets, ThreadPictureEqualsTheSynchronousOne) {
  for (int32_t target :
       {VORN_TARGET_BIRDS_EYE, VORN_TARGET_MAGNIFY_GLASS, VORN_TARGET_MAGNIFY_WINDOW}) {
    SCOPED_TRACE(target);
    SAttachedHarness h;
    AddSquares(h.doc, 400, 20, 3);
    CVORNRasterSurface sync;
    ASSERT_TRUE(sync.Create(70, 50));
    h.view.canDraw = false;
    ASSERT_TRUE(h.Draw(target, sync));
    h.view.canDraw = true;
    CVORNRasterSurface dc;
    ASSERT_TRUE(dc.Create(70, 50));
    ASSERT_TRUE(h.Draw(target, dc));
    h.view.WaitForWindow(target);
    const auto images = h.view.Images();
    ASSERT_FALSE(images.empty());
    // The last image over its background, as the window composes it.
    SHandOver const& last = images.back();
    CVORNRasterSurface shown;
    ASSERT_TRUE(shown.Create(last.width, last.height));
    shown.Fill(last.background.Pixel());
    CVORNRasterSurface source;
    ASSERT_TRUE(source.Create(last.width, last.height));
    std::copy(last.pixels.begin(), last.pixels.end(), source.Pixels());
    shown.Blit(0, 0, last.width, last.height, &source, 0, 0, last.function);
    ASSERT_EQ(shown.Width(), sync.Width());
    size_t differing = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 70; ++x) differing += shown.Pixel(x, y) != sync.Pixel(x, y);
    EXPECT_EQ(differing, 0u);
  }
}

}  // namespace
