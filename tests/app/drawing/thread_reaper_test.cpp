// The reaper of given-up drawer threads, with threads whose work ends at random times: adding
// from several threads, reaping on another, joining what is left at the end, and never waiting
// for a thread that still runs.

#include "thread_reaper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "drawer_thread.h"

namespace {

// A drawer thread that draws nothing: it sleeps for its given time, or until it is let go,
// and counts how often it was joined and deleted.
class CFakeDrawerThread : public CVORN2DDrawerThread {
 public:
  CFakeDrawerThread(std::chrono::microseconds work, std::atomic<int>& deletions)
      : work(work), deletions(deletions) {}
  ~CFakeDrawerThread() override {
    // Before this part goes: the worker runs this class's Entry.
    LetGo();
    Join();
    deletions.fetch_add(1);
  }
  int Entry() override {
    std::unique_lock<std::mutex> guard(gate);
    if (work.count() < 0)
      wake.wait(guard, [this] { return letGo; });
    else
      wake.wait_for(guard, work, [this] { return letGo; });
    return 0;
  }
  void OnExit() override {}
  void LetGo() {
    {
      std::lock_guard<std::mutex> guard(gate);
      letGo = true;
    }
    wake.notify_all();
  }

 private:
  std::chrono::microseconds work;  // negative: until let go
  std::atomic<int>& deletions;
  std::mutex gate;
  std::condition_variable wake;
  bool letGo = false;
};

std::unique_ptr<CVORN2DDrawerThread> Started(std::chrono::microseconds work,
                                             std::atomic<int>& deletions,
                                             CFakeDrawerThread** out = nullptr) {
  auto thread = std::make_unique<CFakeDrawerThread>(work, deletions);
  EXPECT_TRUE(thread->Run());
  if (out != nullptr) *out = thread.get();
  return thread;
}

TEST(ThreadReaper, NeverJoinsARunningThread) {
  std::atomic<int> deletions{0};
  CVORNThreadReaper reaper;
  CFakeDrawerThread* held = nullptr;
  reaper.Add(Started(std::chrono::microseconds(-1), deletions, &held));
  // A thread that was never started counts as finished.
  reaper.Add(std::make_unique<CFakeDrawerThread>(std::chrono::microseconds(0), deletions));
  reaper.Add(nullptr);
  EXPECT_EQ(reaper.GetCount(), 2);
  // The held thread ends only when it is let go, which happens below: a reap that joined it
  // would never return.
  EXPECT_EQ(reaper.ReapFinished(), 1);
  EXPECT_FALSE(held->HasFinished());
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_EQ(reaper.GetCount(), 1);
  EXPECT_TRUE(reaper.HasUnfinished());
  EXPECT_EQ(reaper.ReapFinished(), 0);
  held->LetGo();
  while (reaper.HasUnfinished()) std::this_thread::sleep_for(std::chrono::microseconds(100));
  EXPECT_EQ(reaper.ReapFinished(), 1);
  EXPECT_EQ(reaper.GetCount(), 0);
  EXPECT_EQ(deletions.load(), 2);
}

TEST(ThreadReaper, AddersTimerReapAndFinalJoinAreRaceFree) {
  const int live = CVORN2DDrawerThread::GetLiveCount();
  std::atomic<int> deletions{0};
  constexpr int kAdders = 3;
  constexpr int kPerAdder = 40;
  int reapedOnTimer = 0;
  int joinedAtEnd = 0;
  {
    CVORNThreadReaper reaper;
    std::atomic<bool> adding{true};
    // The "timer": reaps every few hundred microseconds while the adders run.
    std::thread timer([&] {
      while (adding.load()) {
        reapedOnTimer += reaper.ReapFinished();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    });
    std::vector<std::thread> adders;
    for (int a = 0; a < kAdders; ++a)
      adders.emplace_back([&, a] {
        std::mt19937 random(unsigned(a + 1));
        std::uniform_int_distribution<int> work(0, 3000);
        for (int i = 0; i < kPerAdder; ++i)
          reaper.Add(Started(std::chrono::microseconds(work(random)), deletions));
      });
    for (auto& t : adders) t.join();
    adding.store(false);
    timer.join();
    joinedAtEnd = reaper.JoinAll();
    EXPECT_EQ(reaper.GetCount(), 0);
  }
  // Every thread joined and deleted exactly once, by one of the two.
  EXPECT_EQ(reapedOnTimer + joinedAtEnd, kAdders * kPerAdder);
  EXPECT_EQ(deletions.load(), kAdders * kPerAdder);
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), live);
}

TEST(ThreadReaper, TheDestructorJoinsWhatIsLeft) {
  std::atomic<int> deletions{0};
  {
    CVORNThreadReaper reaper;
    for (int i = 0; i < 4; ++i) reaper.Add(Started(std::chrono::microseconds(2000), deletions));
  }
  EXPECT_EQ(deletions.load(), 4);
}

}  // namespace
