#pragma once

#include <wx/wx.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "draw_surface.h"
#include "raster_surface.h"

class CVORN2DDrawerThread;
class CVORNThreadReaper;

// The drawing surface of a window attached to a document view (the bird's-eye overview, the
// magnifying window, the magnifying glass): a scrolled window without scroll bars that shows a
// client-sized presentation image, owns the drawer thread that renders for it, takes the
// thread's images over and puts them on the screen at the ticks of its refresh timer.
//
// Painting. Every picture is composed into the presentation image (Compose, the window's own
// drawing) and the paint handler puts that image on the screen through the paint DC's cairo
// context. A figure drawn into the image outside a paint (a drag preview, a timer's picture)
// asks for a present-only paint, which shows the image as it is.
//
// Threads. The window lives on the GUI thread. Its drawer thread calls OnImageReady and, at
// its end, ReleaseDrawerThread, each while it holds the view's lock of this window's kind. The
// thread lock guards the registration and the timer's start and stop; the image lock the
// handed-over image, its state and the count of accepted hand-overs. Order: the view's lock,
// then the image lock, then the thread lock. A hand-over is accepted only from the registered
// thread, so the late image of a cancelled or replaced thread is dropped. A thread that is given
// up or that ends while registered goes to the view's reaper, which joins it once it has
// finished; a window that must wait for its thread (the bird's eye) joins it in StopDrawing,
// with no lock held.
class CVORNAttachedCanvas : public wxScrolledWindow {
 public:
  // A child of the parent, id -1, "panel", sunken border and clipped children, no scroll bars;
  // the background the main frame's background colour (white without one). The reaper is the
  // view's and outlives the window; it may be null (no thread is then kept after its end).
  CVORNAttachedCanvas(wxWindow* parent, wxPoint const& pos, wxSize const& size, int timerId,
                      CVORNThreadReaper* reaper, bool joinOnStop);
  ~CVORNAttachedCanvas() override;

  // The scrolled window's paint callback: composes the picture (unless only the image is to
  // be shown) and puts the presentation image on the screen.
  void OnDraw(wxDC& dc) override;

  // --- the drawer thread (GUI thread unless said)
  // Stops the running thread, then makes, registers and returns a new one, not set up or
  // started. Finished threads of the reaper are joined first.
  CVORN2DDrawerThread* StartDrawerThread();
  // Cancels the registered thread and forgets it: joined here, with no lock held, by a window
  // that waits for its thread; otherwise handed to the reaper, not waited for.
  void StopDrawing();
  // The ending thread (its thread): a thread still registered goes to the reaper.
  void ReleaseDrawerThread(CVORN2DDrawerThread* thread);
  // A thread is registered.
  bool IsDrawing();

  // --- the hand-over, on the drawer thread named as caller: under the image lock, when the
  // caller is the registered thread, a w x h image cleared to the background gets the
  // source's (sx, sy) with the logical function, becomes the window's image, and the state
  // becomes 1. The memory is kept while the size stays.
  void OnImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                    SVORNColour const& background, int32_t function, int32_t w, int32_t h,
                    int32_t sx, int32_t sy);
  // -1 nothing handed over yet, 1 an image waits for the timer, 0 shown.
  int GetImageState();
  // How many hand-overs were accepted.
  int GetHandOverCount();
  // A copy of the window's image (empty when there is none).
  void CopyImage(CVORNRasterSurface& out);

  // --- the refresh timer, repeating every 20 ms
  void StartTimer();
  void StopTimer();
  bool IsTimerRunning() { return refreshTimer.IsRunning(); }

  // --- what the window shows (GUI thread)
  CVORNRasterSurface const& GetPresentationImage() const { return presentation; }
  SVORNColour GetCanvasBackground() const { return background; }

  // Test hook: runs inside a paint's rendering between the request for a drawing and the
  // installation of its surface (see the windows' Compose).
  static void SetAfterDrawIntoHook(std::function<void()> hook);

 protected:
  // The window's own picture, into the presentation image (which has the client size).
  virtual void Compose() = 0;
  // The timer found a new image (under the image lock): put it into the presentation image.
  virtual void ShowHandedOver() = 0;

  // The presentation image at the client size; new area in the background colour.
  void FitPresentationToClient();
  // The next paint shows the presentation image as it is; invalidates the window.
  void PresentOnly();
  // The next paint composes the picture again; invalidates the window.
  void InvalidateAll();
  // Draws the window's image at (0, 0) into the presentation image, under the image lock.
  void PresentImageLocked();
  // The paint's new blank surface becomes the image unless a hand-over was accepted since
  // countBefore (the thread's image must not be overwritten). Under the image lock.
  void InstallUnlessHandedOver(std::unique_ptr<CVORNRasterSurface> surface, int countBefore);
  static void RunAfterDrawIntoHook();

  std::recursive_mutex threadLock;
  std::recursive_mutex imageLock;
  std::recursive_mutex timerLock;
  // Under imageLock.
  std::unique_ptr<CVORNRasterSurface> image;
  int imageState = -1;
  int handOverCount = 0;
  CVORNRasterSurface presentation;
  SVORNColour background{255, 255, 255, true};

 private:
  void OnTimer(wxTimerEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}

  // A window made without a view keeps a reaper of its own.
  std::unique_ptr<CVORNThreadReaper> ownReaper;
  CVORNThreadReaper* reaper;
  bool joinOnStop;
  std::unique_ptr<CVORN2DDrawerThread> drawerThread;  // under threadLock
  wxTimer refreshTimer;
  int refreshInterval = 20;
  bool presentOnly = false;
  bool painting = false;
  // The presentation image took a new client size since the last paint's composition.
  bool resizedSinceComposed = false;
};

// The frame of a window attached to a document view. What the view and its engine ask of the
// window's drawing goes to the window's canvas, which the frame makes in its constructor;
// before that each is nothing, or null. OnImageReady and ReleaseDrawerThread run on the drawer
// thread, under the view's lock of the window's kind; they read only the canvas pointer, which
// does not change after construction. Everything else runs on the GUI thread.
class CVORNAttachedFrame : public wxFrame {
 public:
  using wxFrame::wxFrame;

  // The window can draw on a thread: it has its canvas.
  virtual bool CanDraw() { return attachedCanvas != nullptr; }
  CVORN2DDrawerThread* StartDrawerThread();
  void StartRefreshTimer();
  void StopRefreshTimer();
  void ReleaseDrawerThread(CVORN2DDrawerThread* thread);
  // The canvas's StopDrawing: joined or handed to the reaper, as the window's kind asks.
  void StopDrawing();
  void OnImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                    SVORNColour const& background, int32_t function, int32_t w, int32_t h,
                    int32_t sx, int32_t sy);

 protected:
  CVORNAttachedCanvas* attachedCanvas = nullptr;
};

// Puts a raster surface on a DC through its cairo context, with the surface's top-left pixel at
// the DC's device (0, 0); nothing for an empty surface or a DC without a graphics context.
void VORNPaintSurface(wxDC& dc, CVORNRasterSurface const& surface);
// The main frame's background colour, white without a main frame.
SVORNColour VORNMainFrameBackground();
// The parent of an attached window and of a tool window: the main window of the installed
// program services, or null without them.
wxWindow* VORNAttachedFrameParent();
