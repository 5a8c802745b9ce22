#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "draw_surface.h"
#include "drawer_params.h"
#include "drawer_thread_link.h"

class CVORN2DDrawer;
class CVORNBaseDrawingView;
class CVORNLayerInfo;
class CVORNPrintoutLink;
class CVORNRasterSurface;
class SVORNBaseEntity;

// One drawing of the document view, the bird's-eye overview or a magnifier, rendered on a
// worker thread into surfaces of its own, shown to its window progressively and handed over
// through the view's hooks (CVORNBaseDrawingView). With transparency on, the view's drawing
// is made layer by layer, each layer blended over what is drawn so far.
//
// Threads. The object is made, set up (Setup) and started (Run) on the GUI thread; Run starts
// one joinable std::thread that runs Entry and then OnExit, each guarded so that nothing is
// thrown out of the thread. The worker reads only what Setup copied (parameters, layer colours
// and fills, layer records, the top-level list), the document's entities, and writes only its
// own surfaces; it reaches the view only through the view's hooks, which take the view's
// locks, and through the view's posting operations. It never calls the toolkit. Its owner
// cancels it (Cancel, from any thread), joins it (Join, never on the thread itself) and deletes
// it on the GUI thread; the destructor cancels and joins a thread still running, then frees
// the surfaces and gives the layer records back to the host. The drawer context's traverser
// walks on a thread of its own, which the context joins (drawing_traverser.h).
//
// Pausing is a gate, not a freeze: Pause sets a flag under the gate's mutex, and the worker
// waits at its next TestDestroy (every 100 entities and before each hand-over) until Resume or
// a cancel.
class CVORN2DDrawerThread : public CVORNDrawerThreadLink {
 public:
  // States: made, set up; cancelled is CVORNDrawerThreadLink::kCancelled.
  static constexpr int32_t kMade = -1;
  static constexpr int32_t kSetUp = 0;
  // The per-depth surfaces handed to the traverser for structure-instance images.
  static constexpr int kLevelCount = 32;

  CVORN2DDrawerThread();
  ~CVORN2DDrawerThread() override;
  CVORN2DDrawerThread(CVORN2DDrawerThread const&) = delete;
  CVORN2DDrawerThread& operator=(CVORN2DDrawerThread const&) = delete;

  // GUI thread, before Run: state 0; copies the parameters, the area and, with a window, the
  // view's layer colours and fills, the document's layer records (through the host, in
  // composite-id order) and the top-level list; makes the drawer context and the surfaces
  // (main, 32 level surfaces, scratch; accumulation and layer surfaces with transparency).
  // Always true.
  virtual bool Setup(CVORNBaseDrawingView* window, CVORN2DDrawerParams const& params,
                     SVORNDrawingArea const& area);
  // GUI thread: starts the worker. False when it was started before or no thread could be
  // made (the object is then as before).
  bool Run();
  // Waits for the worker to end; nothing when it was never started or is joined already, and
  // nothing on the worker itself.
  void Join();
  // Started and not yet joined.
  bool IsJoinable() const;
  // The thread function has returned (set as its very last step): a join no longer waits.
  bool HasFinished() const { return finished.load(); }

  // The worker's body (the thread function runs Entry, then OnExit).
  virtual int Entry();
  virtual void OnExit();

  // Any thread: state 2, the traverser's stop flag, and a paused or held worker is woken.
  void Cancel() override;
  // Any thread; 2 also raises the traverser's stop flag.
  void SetState(int32_t value);
  int32_t GetState() const override { return state.load(); }
  // The worker: waits while paused and not stopping; then whether a stop was asked.
  bool TestDestroy() override;
  // The worker: hands the image drawn so far to the window, without forcing.
  void ShowProgress() override;
  int GetLevelSurfaces(CVORNRasterSurface**& surfaces) override;
  bool ReservedQuery1() const { return false; }
  bool ReservedQuery2() const { return false; }

  // The pause gate; any thread.
  void Pause();
  void Resume();
  bool IsPaused() const;

  // GUI thread, with the worker joined (or never started): frees the drawer context, the map
  // copies, the top-list copy and every surface; forgets the window.
  void ReleaseResources();

  // Transparency: blends the layer surface over the accumulated one into the main surface;
  // with store the result is also the new accumulation. False without transparency or without
  // the three surfaces, or when their sizes differ.
  bool BlendLayerImage(bool store);

  // What the worker draws with; for the owner and tests.
  CVORNBaseDrawingView* GetWindow() const { return window; }
  CVORN2DDrawerParams const& GetParams() const { return params; }
  SVORNDrawingArea const& GetArea() const { return area; }
  CVORN2DDrawer* GetDrawer() const { return drawer.get(); }
  CVORNRasterSurface* GetMainSurface() const { return mainSurface.get(); }
  int GetTopCount() const { return int(topEntities.size()); }
  int GetLayerInfoCount() const { return layerInfoCount; }
  std::map<int32_t, SVORNColour> const& GetLayerColours() const { return layerColours; }
  std::map<int32_t, SVORNBrush> const& GetLayerBrushes() const { return layerBrushes; }

  // --- test hooks
  // While the hold is on, every drawer thread waits before its final hand-over until the hold
  // is released or the thread is cancelled.
  static void SetTestHold(bool hold);
  // Drawer threads waiting at the hold now.
  static int GetHeldCount();
  // Drawer threads made and not yet deleted.
  static int GetLiveCount();

 protected:
  // Clears a surface for a drawing: to the background (useBackground) or to the neutral
  // colour, transparent brush and background, the drawing's logical function.
  void ApplyLayerSurfaceStyle(CVORNRasterSurface& surface, bool useBackground);
  // The main, level and scratch surfaces cleared again.
  void ApplyAllLayerSurfaceStyles();
  // Draws the top-level list into a surface, clipped to the area grown by a pixel.
  void DrawClipped(CVORNRasterSurface& surface);
  // The logical function the images are handed over with: COPY for a blended image.
  int32_t HandOverFunction() const;
  // The layer-by-layer drawing of transparency.
  void DrawLayerByLayer();
  // Waits at the test hold (see SetTestHold).
  void WaitAtTestHold();
  // Hands the main image to the window's hook of the drawing's target.
  void HandOver(bool forced);

  CVORNBaseDrawingView* window = nullptr;
  std::vector<SVORNBaseEntity*> topEntities;
  std::atomic<int32_t> state{kMade};
  CVORN2DDrawerParams params;
  SVORNDrawingArea area;
  std::map<int32_t, SVORNColour> layerColours;
  std::map<int32_t, SVORNBrush> layerBrushes;
  int16_t layerInfoCount = 0;
  CVORNLayerInfo** layerInfos = nullptr;
  std::unique_ptr<CVORN2DDrawer> drawer;
  std::unique_ptr<CVORNRasterSurface> mainSurface;
  std::array<std::unique_ptr<CVORNRasterSurface>, kLevelCount> levelSurfaces;
  std::array<CVORNRasterSurface*, kLevelCount> levelPointers{};
  std::unique_ptr<CVORNRasterSurface> scratchSurface;
  std::unique_ptr<CVORNRasterSurface> accumulationSurface;
  std::unique_ptr<CVORNRasterSurface> layerSurface;
  // While the whole list is drawn straight into the main surface (the transparency fallback),
  // progress hands the main surface over as it is.
  bool drawingWholeList = false;

 private:
  void ThreadBody();

  std::thread worker;
  bool started = false;
  std::atomic<bool> finished{false};
  mutable std::mutex gateLock;
  std::condition_variable gateChanged;
  bool paused = false;
  bool stopRequested = false;
};

// One band of a printout, drawn on a worker thread and handed to the printout at its end, also
// when it was cancelled. The threading is the base's.
class CVORN2DDrawerThreadPrintout : public CVORN2DDrawerThread {
 public:
  CVORN2DDrawerThreadPrintout() = default;
  ~CVORN2DDrawerThreadPrintout() override;

  // GUI thread, after Setup and before Run. The printout is not owned.
  void SetPrintout(CVORNPrintoutLink* value) { printout = value; }
  void SetBand(int value) { band = value; }
  CVORNPrintoutLink* GetPrintout() const { return printout; }
  int GetBand() const { return band; }

  int Entry() override;
  void OnExit() override;
  // Hands nothing over; only notes a stop.
  void ShowProgress() override;

 private:
  CVORNPrintoutLink* printout = nullptr;
  int band = 0;
};
