#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CVORN2DDrawerThread;

// Drawer threads that were given up while they may still run (a cancelled magnifier thread, a
// thread that ended while still registered), kept until they can be joined without waiting.
// The document view keeps one for the threads of its attached windows.
//
// Threads. Add is for any thread (a drawer thread hands itself over from its exit hook), the
// reaps for the GUI thread (or any one thread that owns the reaper). ReapFinished joins only
// threads whose thread function has returned, so it never waits for a running one: a cancelled
// glass thread may still wait for a lock that the caller holds. JoinAll waits for every thread;
// it is for the owner's teardown, with no lock held that a drawer thread's hooks take. Each
// thread is joined and deleted exactly once, outside the reaper's own lock.
class CVORNThreadReaper {
 public:
  CVORNThreadReaper();
  // Joins every thread still held.
  ~CVORNThreadReaper();
  CVORNThreadReaper(CVORNThreadReaper const&) = delete;
  CVORNThreadReaper& operator=(CVORNThreadReaper const&) = delete;

  // Takes the thread over; nothing for null.
  void Add(std::unique_ptr<CVORN2DDrawerThread> thread);
  // Joins and deletes the threads that have finished (or never started); how many.
  int ReapFinished();
  // Joins and deletes every thread, waiting for those still running; how many.
  int JoinAll();
  // Threads held, finished or not.
  int GetCount();
  // Whether a held thread is still running.
  bool HasUnfinished();
  // What the owner does to reap later (for instance arm a timer); the owner's thread calls
  // RequestReapLater when it leaves threads behind, and nothing happens without a request.
  void SetReapLater(std::function<void()> request) { reapLater = std::move(request); }
  void RequestReapLater() {
    if (reapLater) reapLater();
  }

 private:
  std::mutex lock;
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> threads;
  std::function<void()> reapLater;
};
