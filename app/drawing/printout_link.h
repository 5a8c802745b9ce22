#pragma once

#include <cstdint>

class CVORN2DDrawerThreadPrintout;
class CVORNRasterSurface;

// What the drawing engine and a band's drawer thread ask of a printout. The printout of the
// printing code implements it; tests use a fake.
//
// The printout owns its band's drawer thread: StartDrawerThread stops and joins the one it
// holds before it makes the next, and the printout's destructor stops and joins it too (a
// CVORNDrawerThreadRegistry does both).
class CVORNPrintoutLink {
 public:
  virtual ~CVORNPrintoutLink() = default;
  // GUI thread: stops and joins the running band thread, then makes a new one, keeps it and
  // returns it, not yet set up nor started; null when none could be made.
  virtual CVORN2DDrawerThreadPrintout* StartDrawerThread() = 0;
  // GUI thread, right after the band's thread was started.
  virtual void ShowProgress() = 0;
  // The band's thread, at its end (also when it was cancelled): width x height pixels of the
  // surface from (x, y) are the band's image. band is the page number; flag is always true.
  // The printout may take the surface's pixels: the thread does not touch it after the call.
  virtual void OnImageReady(CVORNRasterSurface* surface, int band, int32_t width, int32_t height,
                            int32_t x, int32_t y, bool flag) = 0;
  // The band's thread as it exits: the printout forgets it when it is still its current one.
  virtual void ReleaseDrawerThread(CVORN2DDrawerThreadPrintout* thread) = 0;
  // GUI thread: the canvas the printout renders from is being destroyed; the printout was
  // taken out of its set and must not use it again. By default it is deleted.
  virtual void EndWithCanvas() { delete this; }
};
