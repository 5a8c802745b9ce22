#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "draw_surface.h"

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

// What the drawing engine asks of and does to the document view it draws for: exactly the
// canvas operations of the engine's pipeline, its drawing range and its layer display. The
// document canvas implements it; tests use a recording fake. Everything is called on the GUI
// thread.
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
  // Stops and joins the view's running drawer thread.
  virtual void StopDrawing() = 0;
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  // The layer colour and brush entries (forwarded to the engine's).
  virtual SVORNColour GetLayerColour(int32_t layer) = 0;
  virtual SVORNBrush GetLayerBrush(int32_t layer) = 0;
  virtual void SetLayerColour(int32_t layer, SVORNColour const& colour) = 0;
  virtual void SetLayerBrush(int32_t layer, SVORNBrush const& brush) = 0;
};
