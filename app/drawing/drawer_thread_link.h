#pragma once

#include <cstdint>

class CVORNRasterSurface;

// What a drawer context asks of the thread that owns it. The drawer thread implements it.
class CVORNDrawerThreadLink {
 public:
  // The thread's states.
  static constexpr int32_t kCancelled = 2;

  virtual ~CVORNDrawerThreadLink() = default;
  // The thread's state; an atomic read, since another thread cancels by setting it.
  virtual int32_t GetState() const = 0;
  // Whether the thread is being destroyed.
  virtual bool TestDestroy() = 0;
  // Sets the state to cancelled and asks the traversal to stop.
  virtual void Cancel() = 0;
  // Hands the image drawn so far to the view, without forcing.
  virtual void ShowProgress() = 0;
  // The thread's per-depth surfaces through which structure-instance images nest (32 for a
  // drawer thread), not owned; the count, 0 and null for none.
  virtual int GetLevelSurfaces(CVORNRasterSurface**& surfaces) {
    surfaces = nullptr;
    return 0;
  }
};
