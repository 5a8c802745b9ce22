#pragma once

#include <memory>
#include <mutex>
#include <vector>

class CVORN2DDrawerThread;

// The owner's side of a window's drawer thread: the one registered thread, owned, and the
// threads that ended while still registered, waiting to be joined. The document view keeps one
// for its own drawing; printouts and the attached windows keep one each.
//
// Threads. The lock is the owner's thread lock (the view's viewThreadLock); it is recursive.
// Stop, Register, JoinReaped and the destructor run on the GUI thread and never wait for a
// drawer thread while holding the lock, because the ending thread takes it in OnThreadExit;
// they join and delete there, so a drawer thread is always deleted on the GUI thread after its
// join. Pause, Resume and the queries are for any thread; OnThreadExit is the drawer thread's.
class CVORNDrawerThreadRegistry {
 public:
  CVORNDrawerThreadRegistry();
  // Stops the registered thread and joins every reaped one.
  ~CVORNDrawerThreadRegistry();
  CVORNDrawerThreadRegistry(CVORNDrawerThreadRegistry const&) = delete;
  CVORNDrawerThreadRegistry& operator=(CVORNDrawerThreadRegistry const&) = delete;

  std::recursive_mutex& GetLock() { return lock; }

  // Makes the thread the registered one, owned from now on; a thread registered before is
  // left (Leave) first. Register before starting the thread, or a quick thread's exit would find
  // nothing to clear. Returns the thread.
  CVORN2DDrawerThread* Register(std::unique_ptr<CVORN2DDrawerThread> thread);
  // Under the lock: cancels the registered thread (state 2, the traverser's stop flag, a paused
  // thread woken) and takes it out; then, with the lock released, joins and deletes it and every
  // reaped or left thread. Nothing without a thread. Returns when the threads have ended.
  void Stop();
  // Asks the registered thread to stop and goes on: it is cancelled and taken out under the
  // lock, and kept, not joined, until it has finished; then the finished threads are joined.
  // For a drawing replaced by another that reads the same document: whoever changes or deletes
  // what the drawings read calls Stop.
  void Leave();
  // Joins and deletes the reaped and left threads that have finished, waiting for none; how
  // many.
  int JoinFinished();
  // Threads asked to stop by Leave and not yet joined.
  int GetLeftCount();
  // Pauses a registered thread that is not paused; resumes a registered paused one. Otherwise
  // nothing.
  void Pause();
  void Resume();
  // A thread is registered.
  bool IsDrawing();
  // A thread is registered and paused.
  bool IsPaused();
  // The registered thread or null.
  CVORN2DDrawerThread* Get();

  // The drawer thread's exit hook: a thread that is still the registered one moves to the
  // reaper list (still owned, not joined) and the registration is cleared; true then. Any other
  // thread (stopped, replaced) changes nothing.
  bool OnThreadExit(CVORN2DDrawerThread* thread);
  // Joins and deletes the reaped threads, with the lock released; how many.
  int JoinReaped();
  bool HasReaped();

 private:
  std::recursive_mutex lock;
  std::unique_ptr<CVORN2DDrawerThread> current;
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> reaped;
  std::vector<std::unique_ptr<CVORN2DDrawerThread>> left;
};
