// The owner's side of drawer threads: registration, pause, resume, stop, the reaper, and thread
// lifetimes under many quick starts and stops.

#include "drawer_thread_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>

#include "drawer_thread.h"
#include "sanitizer.h"
#include "thread_fixture.h"

namespace {

using namespace thread_test;

using Clock = std::chrono::steady_clock;

// Waits (at most 10 s) until the condition holds.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (Clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

TEST(DrawerThreadRegistry, WithoutAThreadNothingHappens) {
  CVORNDrawerThreadRegistry registry;
  registry.Pause();
  registry.Resume();
  registry.Stop();
  EXPECT_FALSE(registry.IsDrawing());
  EXPECT_FALSE(registry.IsPaused());
  EXPECT_EQ(registry.Get(), nullptr);
  EXPECT_FALSE(registry.OnThreadExit(nullptr));
  EXPECT_EQ(registry.JoinReaped(), 0);
}

TEST(DrawerThreadRegistry, ExitOfAnotherThreadChangesNothing) {
  const int live = CVORN2DDrawerThread::GetLiveCount();
  CVORNDrawerThreadRegistry registry;
  auto stopped = std::make_unique<CVORN2DDrawerThread>();
  CVORN2DDrawerThread* current = registry.Register(std::make_unique<CVORN2DDrawerThread>());
  EXPECT_FALSE(registry.OnThreadExit(stopped.get()));
  EXPECT_EQ(registry.Get(), current);
  EXPECT_FALSE(registry.HasReaped());
  // A newer thread replaces it: the older one is stopped and deleted.
  CVORN2DDrawerThread* newer = registry.Register(std::make_unique<CVORN2DDrawerThread>());
  EXPECT_EQ(registry.Get(), newer);
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live + 2);
  // Its own exit reaps it; the GUI side joins it.
  EXPECT_TRUE(registry.OnThreadExit(newer));
  EXPECT_FALSE(registry.IsDrawing());
  EXPECT_TRUE(registry.HasReaped());
  EXPECT_EQ(registry.JoinReaped(), 1);
  stopped.reset();
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);
}

TEST(DrawerThreadRegistry, PauseAndResumeOnlyChangeWhatDiffers) {
  CVORNDrawerThreadRegistry registry;
  CVORN2DDrawerThread* t = registry.Register(std::make_unique<CVORN2DDrawerThread>());
  registry.Resume();
  EXPECT_FALSE(registry.IsPaused());
  registry.Pause();
  registry.Pause();
  EXPECT_TRUE(registry.IsPaused());
  EXPECT_TRUE(t->IsPaused());
  registry.Resume();
  EXPECT_FALSE(registry.IsPaused());
}

// A drawer thread that tells when its worker has come to a destroy test, and whether it ever
// came out of one while still paused and not stopping.
class CGateWatchedThread : public CVORN2DDrawerThread {
 public:
  ~CGateWatchedThread() override {
    // Before this part goes: the worker calls this class's TestDestroy.
    Cancel();
    Join();
  }
  bool TestDestroy() override {
    arrivals.fetch_add(1);
    const bool stop = CVORN2DDrawerThread::TestDestroy();
    if (!stop && IsPaused()) passedWhilePaused.store(true);
    return stop;
  }
  std::atomic<int> arrivals{0};
  std::atomic<bool> passedWhilePaused{false};
};

// Turns the drawer threads' test hold on for the length of a scope.
class CTestHoldScope {
 public:
  CTestHoldScope() { CVORN2DDrawerThread::SetTestHold(true); }
  ~CTestHoldScope() { CVORN2DDrawerThread::SetTestHold(false); }
};

// A view drawing of 25,000 squares paused before it runs: it hands over the cleared image, then
// waits at its first destroy test.
struct SPausedDrawing {
  SViewHarness h{250, 200};
  CGateWatchedThread* thread = nullptr;
  SPausedDrawing() {
    AddSquares(h.doc, 25000, 250, -2);
    const CVORN2DDrawerParams p = h.ViewParams();
    auto made = std::make_unique<CGateWatchedThread>();
    thread = made.get();
    thread->Setup(&h.view, p, h.WholeArea());
    h.view.SetViewThread(std::move(made));
    h.view.registry.Pause();
    imagesBefore = h.view.ImageCount();
    EXPECT_TRUE(thread->Run());
    EXPECT_TRUE(WaitFor([&] { return h.view.ImageCount() > imagesBefore; }));
  }
  size_t imagesBefore = 0;
};

TEST(DrawerThreadRegistry, PausedDrawingHandsNothingOverUntilResumed) {
  CTestHoldScope hold;
  SPausedDrawing d;
  // The worker is at its first destroy test, paused: the cleared image is all it handed over.
  ASSERT_TRUE(WaitFor([&] { return d.thread->arrivals.load() > 0; }));
  EXPECT_EQ(d.h.view.ImageCount(), d.imagesBefore + 1);
  EXPECT_TRUE(d.h.view.registry.IsDrawing());
  EXPECT_TRUE(d.h.view.registry.IsPaused());
  EXPECT_EQ(CVORN2DDrawerThread::GetHeldCount(), 0);
  d.h.view.registry.Resume();
  // Held before its final hand-over: every destroy test it passed came after the resume.
  ASSERT_TRUE(WaitFor([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  EXPECT_FALSE(d.thread->passedWhilePaused.load());
  EXPECT_EQ(d.h.view.ImageCount(), d.imagesBefore + 5);
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(d.h.WaitForEnd());
  const auto images = d.h.view.Images();
  ASSERT_EQ(images.size(), d.imagesBefore + 6);
  EXPECT_TRUE(images.back().forced);
  EXPECT_EQ(images.back().drawnCount, 25000u);
}

TEST(DrawerThreadRegistry, StopReturnsAfterAPausedThreadEnded) {
  const int live = CVORN2DDrawerThread::GetLiveCount();
  {
    SPausedDrawing d;
    d.h.view.StopDrawing();
    // Joined and deleted: the exit hook ran before the return and found nothing to clear.
    EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);
    EXPECT_FALSE(d.h.view.registry.IsDrawing());
    EXPECT_FALSE(d.h.view.registry.HasReaped());
    const auto notes = ThreadNotes(d.h.view.Calls());
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back(), "1665");
    EXPECT_NE(std::find(notes.begin(), notes.end(), "OnViewThreadExit"), notes.end());
    // No final image and no repaint request from a stopped drawing.
    EXPECT_EQ(d.h.view.ImageCount(), d.imagesBefore + 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "Redraw(0)"), 1);
  }
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);
}

TEST(DrawerThreadRegistry, TestHoldKeepsTheFinalImageBack) {
  SViewHarness h;
  AddSquares(h.doc, 300, 20, -2);
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(h.Paint());
  EXPECT_TRUE(WaitFor([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  auto images = h.view.Images();
  ASSERT_FALSE(images.empty());
  EXPECT_FALSE(images.back().forced);
  EXPECT_TRUE(h.view.registry.IsDrawing());
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(h.WaitForEnd());
  images = h.view.Images();
  EXPECT_TRUE(images.back().forced);
  EXPECT_EQ(CVORN2DDrawerThread::GetHeldCount(), 0);
  // A held thread is stopped like any other.
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(h.Paint());
  EXPECT_TRUE(WaitFor([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  h.view.StopDrawing();
  EXPECT_EQ(CVORN2DDrawerThread::GetHeldCount(), 0);
  CVORN2DDrawerThread::SetTestHold(false);
}

// Under the sanitizers each cycle costs fifteen (address) to a hundred (thread) times as much,
// since the cancelled drawing still runs its top-level loop over every entity: there the cycles
// are fewer and the drawings shorter, so that some also end before their stop.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
constexpr bool kSanitized = kThreadSanitizer || kVORNAddressSanitizer;
constexpr int kCycles = kThreadSanitizer ? 50 : kSanitized ? 100 : 1000;
constexpr int kCycleEntities = kSanitized ? 5000 : 50000;

// Many quick starts and stops of a large drawing; each stop joins, so no thread outlives it.
// Each start is the engine's (make, set up, register, run) without its fit of the document.
TEST(DrawerThreadLifetime, ThousandRedrawStopCycles) {
  const int live = CVORN2DDrawerThread::GetLiveCount();
  SViewHarness h(320, 240);
  AddSquares(h.doc, kCycleEntities, 250, -2);
  h.view.copyPixels = false;
  const CVORN2DDrawerParams p = h.ViewParams();
  for (int i = 0; i < kCycles; ++i) {
    auto made = std::make_unique<CVORN2DDrawerThread>();
    CVORN2DDrawerThread* t = made.get();
    t->Setup(&h.view, p, h.WholeArea());
    h.view.SetViewThread(std::move(made));
    ASSERT_TRUE(t->Run());
    ASSERT_EQ(CVORN2DDrawerThread::GetLiveCount(), live + 1);
    h.view.StopDrawing();
    ASSERT_EQ(CVORN2DDrawerThread::GetLiveCount(), live) << "cycle " << i;
  }
}

// Transparency drawings stopped at random moments of their layer passes, and views destroyed
// while they draw.
TEST(DrawerThreadLifetime, StoppedMidPassAndDestroyedMidDrawing) {
  const int live = CVORN2DDrawerThread::GetLiveCount();
  std::mt19937 random(7);
  for (int i = 0; i < (kSanitized ? 4 : 20); ++i) {
    SViewHarness h(200, 160);
    for (int16_t layer = 0; layer < 4; ++layer) AddSquares(h.doc, 2000, 100, layer, 0, 4 * layer);
    h.host.settings.displayUseTransparency = true;
    h.view.copyPixels = false;
    ASSERT_TRUE(h.Paint());
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    // Every other view goes with its drawing still running.
    if (i % 2 == 0) h.view.StopDrawing();
  }
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);
}

}  // namespace

namespace {

// A drawer thread whose worker, at its first destroy test, waits until the test
// lets it go, stop or no stop: a drawing that has not acknowledged its stop.
class CUnansweringThread : public CVORN2DDrawerThread {
public:
  ~CUnansweringThread() override {
    Release();
    Cancel();
    Join();
  }
  bool TestDestroy() override {
    {
      std::unique_lock<std::mutex> lock(gate);
      arrived = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    return CVORN2DDrawerThread::TestDestroy();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(gate);
    released = true;
    changed.notify_all();
  }
  bool WaitForArrival() {
    std::unique_lock<std::mutex> lock(gate);
    return changed.wait_for(lock, std::chrono::seconds(10),
                            [this] { return arrived; });
  }

private:
  std::mutex gate;
  std::condition_variable changed;
  bool arrived = false;
  bool released = false;
};

} // namespace

// Leave asks the drawing to stop and returns while it has not answered; the
// next drawing is registered at once; the left thread is joined once it has
// finished, or by Stop.
TEST(DrawerThreadRegistry, LeftDrawingIsJoinedOnceFinished) {
  const int live = CVORN2DDrawerThread::GetLiveCount();
  for (bool byStop : {false, true}) {
    SCOPED_TRACE(byStop ? "joined by Stop" : "joined once finished");
    {
      SViewHarness h{250, 200};
      AddSquares(h.doc, 25000, 250, -2);
      auto made = std::make_unique<CUnansweringThread>();
      CUnansweringThread *thread = made.get();
      thread->Setup(&h.view, h.ViewParams(), h.WholeArea());
      CVORNDrawerThreadRegistry &registry = h.view.registry;
      registry.Register(std::move(made));
      ASSERT_TRUE(thread->Run());
      ASSERT_TRUE(thread->WaitForArrival());
      const size_t notesBefore = h.view.Calls().size();
      registry.Leave();
      EXPECT_FALSE(registry.IsDrawing());
      EXPECT_EQ(registry.GetLeftCount(), 1);
      EXPECT_FALSE(thread->HasFinished());
      // A new drawing does not wait for it either.
      registry.Register(std::make_unique<CVORN2DDrawerThread>());
      EXPECT_TRUE(registry.IsDrawing());
      EXPECT_EQ(registry.JoinFinished(), 0);
      EXPECT_EQ(registry.GetLeftCount(), 1);
      thread->Release();
      if (byStop) {
        registry.Stop();
      } else {
        ASSERT_TRUE(WaitFor([&] { return thread->HasFinished(); }));
        EXPECT_EQ(registry.JoinFinished(), 1);
      }
      EXPECT_EQ(registry.GetLeftCount(), 0);
      // Its exit found itself no longer the view's drawing and left the Pause and Stop tools
      // to the drawing that followed.
      const auto calls = h.view.Calls();
      const auto notes = ThreadNotes({calls.begin() + notesBefore, calls.end()});
      EXPECT_NE(std::find(notes.begin(), notes.end(), "OnViewThreadExit"), notes.end());
      EXPECT_EQ(std::count(notes.begin(), notes.end(), "1661"), 0);
      EXPECT_EQ(std::count(notes.begin(), notes.end(), "1665"), 0);
    }
    EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);
  }
}
