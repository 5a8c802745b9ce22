#include "thread_reaper.h"

#include <utility>

#include "drawer_thread.h"

namespace {

bool IsDone(CVORN2DDrawerThread const& thread) {
  return !thread.IsJoinable() || thread.HasFinished();
}

}  // namespace

CVORNThreadReaper::CVORNThreadReaper() = default;

CVORNThreadReaper::~CVORNThreadReaper() { JoinAll(); }

void CVORNThreadReaper::Add(std::unique_ptr<CVORN2DDrawerThread> thread) {
  if (!thread) return;
  std::lock_guard<std::mutex> guard(lock);
  threads.push_back(std::move(thread));
}

int CVORNThreadReaper::ReapFinished() {
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> done;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto keep = threads.begin();
    for (auto& thread : threads) {
      if (IsDone(*thread))
        done.push_back(std::move(thread));
      else
        *keep++ = std::move(thread);
    }
    threads.erase(keep, threads.end());
  }
  // The thread function has returned: the join does not wait on anything the thread holds.
  for (auto& thread : done) thread->Join();
  const int count = int(done.size());
  done.clear();
  return count;
}

int CVORNThreadReaper::JoinAll() {
  int count = 0;
  // A thread may hand another one over while the lock is released: go on until none is left.
  for (;;) {
    std::vector<std::unique_ptr<CVORN2DDrawerThread>> all;
    {
      std::lock_guard<std::mutex> guard(lock);
      all.swap(threads);
    }
    if (all.empty()) return count;
    for (auto& thread : all) thread->Join();
    count += int(all.size());
  }
}

int CVORNThreadReaper::GetCount() {
  std::lock_guard<std::mutex> guard(lock);
  return int(threads.size());
}

bool CVORNThreadReaper::HasUnfinished() {
  std::lock_guard<std::mutex> guard(lock);
  for (auto const& thread : threads)
    if (!IsDone(*thread)) return true;
  return false;
}
