/*
 * Moves ownership of drawer threads between one current slot, a list of threads told to stop, and
 * a list of threads that ended by themselves. Each routine that joins follows the same path: it
 * takes threads out into a local container under the lock, releases the lock, joins, then deletes.
 * OnThreadExit, called from the ending thread, only moves its own entry, because a thread cannot
 * join itself.
 */
#include "drawer_thread_registry.h"

#include <utility>

#include "drawer_thread.h"

CVORNDrawerThreadRegistry::CVORNDrawerThreadRegistry() = default;

CVORNDrawerThreadRegistry::~CVORNDrawerThreadRegistry() {
  Stop();
  JoinReaped();
}

CVORN2DDrawerThread* CVORNDrawerThreadRegistry::Register(
    std::unique_ptr<CVORN2DDrawerThread> thread) {
  // Called before the guard is taken: the mutex is recursive, so under an outer guard the releases
  // inside Leave would not free it and its joins would run with the lock held.
  Leave();
  std::lock_guard<std::recursive_mutex> guard(lock);
  current = std::move(thread);
  return current.get();
}

void CVORNDrawerThreadRegistry::Stop() {
  std::unique_ptr<CVORN2DDrawerThread> stopping;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (current) {
      // Cancel wakes a paused or held thread, so the join below cannot wait forever.
      current->Cancel();
      // With the slot empty, the exit hook of this thread matches nothing and leaves ownership
      // here.
      stopping = std::move(current);
    }
  }
  // The ending thread takes the lock in its exit hook: wait for it with the lock released.
  if (stopping) {
    stopping->Join();
    stopping.reset();
  }
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> leaving;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // These were cancelled when Leave took them out, so only the join is still due.
    leaving.swap(left);
  }
  for (auto& thread : leaving) thread->Join();
  leaving.clear();
  JoinReaped();
}

void CVORNDrawerThreadRegistry::Leave() {
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (current) {
      current->Cancel();
      left.push_back(std::move(current));
    }
  }
  JoinFinished();
}

int CVORNDrawerThreadRegistry::JoinFinished() {
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> done;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto* list : {&reaped, &left}) {
      for (auto it = list->begin(); it != list->end();) {
        // Finished: past its exit hook, so the join below does not wait.
        if ((*it)->HasFinished() || !(*it)->IsJoinable()) {
          done.push_back(std::move(*it));
          // erase returns the following element, so the iterator advances in the other branch
          // only.
          it = list->erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  for (auto& thread : done) thread->Join();
  const int count = int(done.size());
  done.clear();
  return count;
}

int CVORNDrawerThreadRegistry::GetLeftCount() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return int(left.size());
}

void CVORNDrawerThreadRegistry::Pause() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (current && !current->IsPaused()) current->Pause();
}

void CVORNDrawerThreadRegistry::Resume() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (current && current->IsPaused()) current->Resume();
}

bool CVORNDrawerThreadRegistry::IsDrawing() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return current != nullptr;
}

bool CVORNDrawerThreadRegistry::IsPaused() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return current && current->IsPaused();
}

CVORN2DDrawerThread* CVORNDrawerThreadRegistry::Get() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return current.get();
}

bool CVORNDrawerThreadRegistry::OnThreadExit(CVORN2DDrawerThread* thread) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  // The null test matters when the slot is empty: null would equal it, and a null entry would
  // reach the loops that call Join.
  if (thread == nullptr || current.get() != thread) return false;
  // The thread is still running its exit: it is joined later, on the GUI thread.
  reaped.push_back(std::move(current));
  return true;
}

int CVORNDrawerThreadRegistry::JoinReaped() {
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> joining;
  {
    std::lock_guard<std::recursive_mutex> guard(lock);
    joining.swap(reaped);
  }
  for (auto& thread : joining) thread->Join();
  const int count = int(joining.size());
  joining.clear();
  return count;
}

bool CVORNDrawerThreadRegistry::HasReaped() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  return !reaped.empty();
}
