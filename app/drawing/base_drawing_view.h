#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "draw_surface.h"

class CVORN2DDrawerThread;
class CVORNBaseApplicationInterface;
class CVORNRasterSurface;
class SVORNBaseEntity;

// One entry of a view's zoom history, as the engine seeds it after the first drawing.
struct SVORNSavedViewSeed {
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t scrollX = 0;  // the full-canvas position of the client area's top-left corner
  int32_t scrollY = 0;
  std::vector<SVORNBaseEntity*> topStructures;  // the drawn top-level list, nulls left out
};

// What the drawing engine and the drawer threads ask of and do to the document view they draw
// for: the canvas operations of the engine's pipeline, its drawing range and its layer display,
// and the hooks through which drawer threads hand their images over. The document canvas
// implements it; tests use a recording fake. Everything is called on the GUI thread, except the
// operations under "Drawer threads", which say which thread calls them.
//
// The layer colour and brush entries live in the engine (CVORNDrawingEngine::GetLayerColour and
// its siblings); the view's own accessors forward to them, and the engine calls the view's, so
// that a view may add to them (the layer dialogs' refresh, for instance).
class CVORNBaseDrawingView {
 public:
  virtual ~CVORNBaseDrawingView() = default;

  // --- queries
  virtual SVORNColour GetBackgroundColour() const = 0;
  virtual void GetClientSize(int32_t& w, int32_t& h) const = 0;
  // The full-canvas position of a client point (the client point plus the scroll position).
  virtual void CalcUnscrolledPosition(int32_t x, int32_t y, int32_t& fx, int32_t& fy) const = 0;
  // Whether the view must be rendered anew (else only its buffer is repainted).
  virtual bool IsRedrawNeeded() = 0;
  // The client and full canvas sizes at the last rendering.
  virtual void GetSavedClientSize(int32_t& w, int32_t& h) const = 0;
  virtual void GetSavedCanvasSize(int32_t& w, int32_t& h) const = 0;
  // The magnifier centre in full-canvas pixels.
  virtual void GetAnchor(int32_t& x, int32_t& y) const = 0;
  virtual double GetMagnifyWindowZoom() const = 0;
  // The view renders on a drawer thread.
  virtual bool IsThreadedDrawing() const = 0;
  virtual int32_t GetFileType() const = 0;
  // Whether the zoom history holds an entry.
  virtual bool HasSavedViews() const = 0;

  // --- actions
  virtual void SetBackgroundColour(SVORNColour const& colour) = 0;
  // Repaints the kept buffer onto the window, with the grid overlay over it.
  virtual void RepaintBuffer() = 0;
  // The composited image of a synchronous view drawing becomes the view's buffer.
  virtual void ReplaceBuffer(std::unique_ptr<CVORNRasterSurface> image) = 0;
  // The attached tool window redraws its overlay, if there is one.
  virtual void UpdateToolOverlay(bool afterRendering) = 0;
  // The markup controller draws its markup, if there is one.
  virtual void DrawMarkup(bool afterRendering) = 0;
  // Records the state that IsRedrawNeeded compares; always true.
  virtual bool SaveViewState() = 0;
  virtual void SetRedrawRequest(bool renderAgain) = 0;
  // Appends the first zoom-history entry and makes it the current one.
  virtual void SeedSavedViews(SVORNSavedViewSeed const& seed) = 0;
  // With a bird's-eye window attached: tells it that the view moved (it only moves its view
  // rectangle) and lets it update its mode tools.
  virtual void NotifyBirdsEyeMoved() = 0;
  // Stops and joins the view's running drawer thread; the view clears the Pause and Stop tools
  // of a drawing it stops.
  virtual void StopDrawing() = 0;
  // Asks the view's drawing to stop without waiting for it, before a new drawing of the same
  // document starts; a view that cannot leave a drawing behind stops it.
  virtual void LeaveDrawing() { StopDrawing(); }
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  // The layer colour and brush entries (forwarded to the engine's).
  virtual SVORNColour GetLayerColour(int32_t layer) = 0;
  virtual SVORNBrush GetLayerBrush(int32_t layer) = 0;
  virtual void SetLayerColour(int32_t layer, SVORNColour const& colour) = 0;
  virtual void SetLayerBrush(int32_t layer, SVORNBrush const& brush) = 0;

  // The layer colour and fill entries as they are now, copies; those without a colour are left
  // out of the colours.
  virtual std::map<int32_t, SVORNColour> GetLayerColours() = 0;
  virtual std::map<int32_t, SVORNBrush> GetLayerBrushes() = 0;
  // The engine's top-level list: its length, and a copy into out (false unless count is the
  // length and out is given).
  virtual int GetTopStructureCount() = 0;
  virtual bool GetTopStructures(int count, SVORNBaseEntity** out) = 0;
  // The view's document, not owned; null without one.
  virtual CVORNBaseApplicationInterface* GetApplicationInterface() = 0;

  // --- Drawer threads
  // GUI thread: the view's new drawer thread, owned by the view from now on (a registered one
  // is stopped and joined first). The engine registers before it starts the thread.
  virtual void SetViewThread(std::unique_ptr<CVORN2DDrawerThread> thread) = 0;
  // Any thread: the registered view thread, or null.
  virtual CVORN2DDrawerThread* GetViewThread() = 0;
  // GUI thread: starts the refresh timer, repeating.
  virtual void StartRefreshTimer() = 0;

  // The attached windows' drawings, by target (6 bird's eye, 8 magnifying glass, 9 magnifying
  // window; any other target has no window), GUI thread. The engine holds the window kind's
  // lock (re-entrant) while it asks CanDraw and while it sets up and starts the thread and the
  // window's timer, and releases it around StartDrawerThread, which may wait for the window's
  // previous thread. A view without attached windows keeps these defaults: nothing to lock,
  // nothing can draw, so the engine draws such a target synchronously.
  virtual void LockAttachedWindow(int32_t target) { (void)target; }
  virtual void UnlockAttachedWindow(int32_t target) { (void)target; }
  // A window of the target's kind is attached and can draw.
  virtual bool CanDraw(int32_t target) {
    (void)target;
    return false;
  }
  // The attached window's new drawer thread, made and registered but not set up or started;
  // the window owns it, the engine only sets it up and runs it. Null without a window.
  virtual CVORN2DDrawerThread* StartDrawerThread(int32_t target) {
    (void)target;
    return nullptr;
  }
  // Starts the attached window's refresh timer, after its thread was started.
  virtual void StartRefreshTimer(int32_t target) { (void)target; }
  // Any thread: the view's background colour now.
  virtual SVORNColour GetCurrentBackgroundColour() = 0;

  // Image hooks, on the drawer thread named as caller: width x height pixels of source from
  // (sourceX, sourceY), combined with logicalFunction over the background colour. The source
  // is the caller's and is valid only during the call. The view's hook takes forced for the
  // images at the start and the end of a drawing, and may drop an unforced one. The hooks of
  // the attached windows forward, under that window's lock, to the window when one is attached.
  virtual void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                SVORNColour const& background, int32_t logicalFunction,
                                int32_t width, int32_t height, int32_t sourceX, int32_t sourceY,
                                bool forced) = 0;
  virtual void OnBirdsEyeImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                    SVORNColour const& background, int32_t logicalFunction,
                                    int32_t width, int32_t height, int32_t sourceX,
                                    int32_t sourceY) = 0;
  virtual void OnMagnifyGlassImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                        SVORNColour const& background, int32_t logicalFunction,
                                        int32_t width, int32_t height, int32_t sourceX,
                                        int32_t sourceY) = 0;
  virtual void OnMagnifyWindowImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                         SVORNColour const& background, int32_t logicalFunction,
                                         int32_t width, int32_t height, int32_t sourceX,
                                         int32_t sourceY) = 0;
  // Exit hooks, on the ending drawer thread: the owner forgets the thread when it is still its
  // registered one (the view moves it to its reaper list; the GUI thread joins it later). The
  // view's hook says whether it was: only then does the ending drawing clear the Pause and Stop
  // tools, since a stopped or left drawing's late clearing could undo the next drawing's.
  virtual bool OnViewThreadExit(CVORN2DDrawerThread* thread) = 0;
  virtual void OnBirdsEyeThreadExit(CVORN2DDrawerThread* thread) = 0;
  virtual void OnMagnifyGlassThreadExit(CVORN2DDrawerThread* thread) = 0;
  virtual void OnMagnifyWindowThreadExit(CVORN2DDrawerThread* thread) = 0;
  // Any thread: sets the render-again request and asks for a repaint (carried to the GUI
  // thread when called elsewhere).
  virtual void Redraw(bool renderAgain) = 0;
  // Any thread: queues 1990 on the attached tool window, if there is one.
  virtual void NotifyToolDrawn() = 0;
  // Any thread: queue the command on the main frame, when there is one (1660 to 1667).
  virtual void PostPauseToolEnable() = 0;
  virtual void PostPauseToolDisable() = 0;
  virtual void PostPauseToolCheck() = 0;
  virtual void PostPauseToolUncheck() = 0;
  virtual void PostStopToolEnable() = 0;
  virtual void PostStopToolDisable() = 0;
  virtual void PostStopToolCheck() = 0;
  virtual void PostStopToolUncheck() = 0;
};
