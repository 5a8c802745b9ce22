#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "draw_surface.h"
#include "drawer_params.h"
#include "layer_display_settings.h"

class CVORN2DDrawer;
class CVORNBaseApplicationInterface;
class CVORNBaseDrawingView;
class CVORNDrawingHost;
class CVORNPrintoutLink;
class CVORNRasterSurface;
class SVORNBaseEntity;
struct SVORNDrawingSettings;
struct SVORNRangeInput;
struct SVORNRangeResult;

// Turns a document into pixels for one document view: fits the document with its 2.5 % margin
// into the view's full canvas, decides which area each drawing target draws, fills the drawing
// parameters from the document, the host's settings and the view, and hands the drawing to a
// drawer context. Keeps the view's layer colours and fills.
//
// Every operation runs on the GUI thread. The view's drawing runs on a drawer thread
// (drawer_thread.h) that the engine makes, sets up and registers in the view, which owns and
// joins it (the engine stops the view's running one through the view's StopDrawing first); a
// printed band's thread is the printout's, which joins it. The attached windows' drawings
// (bird's eye, magnifying glass, magnifying window) run on drawer threads that the window
// makes and owns, reached through the view (CVORNBaseDrawingView::StartDrawerThread). A target
// whose thread cannot start is drawn here synchronously by the composited method. The
// layer-map lock (re-entrant) guards the two layer maps and is held through every synchronous
// drawing.
class CVORNDrawingEngine {
 public:
  // The document is owned (deleted through the host); the view is not and may be null.
  CVORNDrawingEngine(CVORNBaseApplicationInterface* document, CVORNBaseDrawingView* canvas);
  virtual ~CVORNDrawingEngine();
  CVORNDrawingEngine(CVORNDrawingEngine const&) = delete;
  CVORNDrawingEngine& operator=(CVORNDrawingEngine const&) = delete;

  void SetApplicationInterface(CVORNBaseApplicationInterface* doc) { document = doc; }
  CVORNBaseApplicationInterface* GetApplicationInterface() const { return document; }
  void SetFileType(int32_t type) { fileType = type; }
  int32_t GetFileType() const { return fileType; }

  // --- top-level list
  // replace: drops the list held and takes a copy of the given one (when there is one).
  // Otherwise keeps a list held or given (the given one is not taken). Failing both, takes the
  // document's main list; false without a document, with an empty main list or when the array
  // cannot be allocated.
  bool SetTopStructures(bool replace, int count, SVORNBaseEntity** entities);
  // False unless count equals the list's count and out is given.
  bool GetTopStructures(int count, SVORNBaseEntity** out) const;
  int GetTopStructureCount() const { return int(topEntities.size()); }

  // --- canvas size, target, geometry, parameters
  void SetCanvasSize(int32_t w, int32_t h);
  void GetCanvasSize(int32_t& w, int32_t& h) const;
  // The view switches the target for its attached windows and always switches it back.
  void SetTarget(int32_t value) { target = value; }
  int32_t GetTarget() const { return target; }
  void SetViewGeometry(SVORNViewGeometry const& geometry) { viewGeometry = geometry; }
  SVORNViewGeometry GetViewGeometry() const { return viewGeometry; }
  CVORN2DDrawerParams const& GetParams() const { return lastParams; }
  bool ReservedQuery(int, int) const { return false; }

  // --- view transform
  // Model to device for a w x h canvas: the list's box (with margin: widened by 2.5 % on every
  // side) fitted and centred, y up. (1, 0, 1, 0) without a document, without a box, and for
  // w or h <= 0.
  SVORNFitTransform ComputeViewTransform(int32_t w, int32_t h, bool margin);
  // Its inverse; an axis of scale 0 gives (0, 0).
  SVORNFitTransform ComputeInverseViewTransform(int32_t w, int32_t h, bool margin);
  double GetWorldPerPixel(int32_t w, int32_t h, bool margin);

  // --- drawing
  // The pipeline: ComputeVisibleRects, Draw, AfterDraw. False, nothing drawn, without a
  // document, without a host, with a zero full canvas size, or when only the view's buffer was
  // repainted.
  bool Redraw(CVORNDrawSurface& dc, CVORNPrintoutLink* printout, int band);
  // The area to draw, in the pixels of a fullWidth x fullHeight canvas (the engine's own size
  // fields, replaced for targets 2 to 9 until AfterDraw); sets the surface's state and origin.
  bool ComputeVisibleRects(CVORNDrawSurface& dc, int32_t& fullWidth, int32_t& fullHeight,
                           int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1,
                           CVORNPrintoutLink* printout, int band);
  // Fills the parameters and draws (x0, y0)-(x1, y1) of the full canvas for the current
  // target. Always true.
  bool Draw(CVORNDrawSurface& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
            CVORNPrintoutLink* printout, int band);
  bool AfterDraw(CVORNDrawSurface& dc);
  // The target wrappers: target 2, 4, 3 and 5 for one drawing with the given geometry.
  bool DrawToDeviceContext(CVORNDrawSurface& dc, SVORNViewGeometry geometry);
  bool DrawToPicture(CVORNDrawSurface& dc, SVORNViewGeometry geometry);
  bool DrawPrintBand(CVORNDrawSurface& dc, SVORNViewGeometry geometry, CVORNPrintoutLink* printout,
                     int band);
  bool DrawWithPolarTransformation(CVORNDrawSurface& dc, SVORNPolarViewGeometry const& request);

  // --- layer display
  // Every layer's visibility by application layer index (negative indices left out); anyHidden
  // when one is hidden. False without a host or a document, or when the host gives no layers.
  bool BuildLayerVisibility(std::map<int32_t, bool>& visibility, bool& anyHidden);
  // One record per layer, with the view's colour and fill. False without a document, a view or
  // a host, or when the document has no layers.
  bool GetLayerSettings(std::vector<CVORNLayerDisplaySettings>& out);
  // Finds (or creates) each record's layer, sets its visibility and shown name and gives the
  // view its colour and fill. Records of key type 0 name their layer by number: decimal digits
  // only, 0 to 32767, else layer -1. Key type 1 by name; other key types are skipped.
  bool ApplyLayerSettings(std::vector<CVORNLayerDisplaySettings> const& records,
                          bool clearMapsFirst, bool createMissingLayers);
  // Empty the map, then give the view every valid entry in ascending order. False without a
  // view.
  bool ReplaceLayerColours(std::map<int32_t, SVORNColour> const& colours);
  bool ReplaceLayerBrushes(std::map<int32_t, SVORNBrush> const& brushes);

  // --- layer map entries (the view's accessors forward here)
  // The stored colour; a missing entry is filled with the palette colour of the index first. An
  // entry holding no colour (ok false) stays so.
  SVORNColour GetLayerColour(int32_t layer);
  // The stored fill; a missing entry is filled with the default stipple of the index first.
  SVORNBrush GetLayerBrush(int32_t layer);
  void SetLayerColour(int32_t layer, SVORNColour const& colour);
  // Keeps the brush's pattern, not its colour; a brush without a pattern gives the all-set one.
  void SetLayerBrush(int32_t layer, SVORNBrush const& brush);
  std::map<int32_t, SVORNColour> GetLayerColours();
  std::map<int32_t, SVORNBrush> GetLayerBrushes();
  std::recursive_mutex& GetLayerMapLock() { return layerMapLock; }

 private:
  // The steps of ComputeVisibleRects: the DC's drawing state; the view's visible rectangle
  // (false, after a repaint only, when no redraw is needed); the background cleared for the
  // other targets (false for a target without a range); the range calculation's input; its
  // result taken over (the full size kept for AfterDraw, the corners, the device origin).
  void PrepareRangeSurface(CVORNDrawSurface& dc);
  bool ViewVisibleRect(SVORNDrawingSettings const& settings, bool hasHost, int32_t& x0,
                       int32_t& y0, int32_t& x1, int32_t& y1);
  bool ClearForTarget(CVORNDrawSurface& dc, SVORNColour const& hostBackground);
  bool IsMagnifierTarget() const;
  SVORNRangeInput RangeInputOf(CVORNDrawSurface& dc, SVORNDrawingSettings const& settings,
                               bool hasHost);
  void AdoptRange(CVORNDrawSurface& dc, SVORNRangeResult const& r, int32_t& fw, int32_t& fh,
                  int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
  // The steps of Draw: the fit and the world rectangle of the area; the drawing's background
  // (the view's, else the host's, else white); the polar request's fit and rectangle; the
  // colours; the settings; the drawing area; the execution by target.
  void PlaceFitAndWorldRect(CVORN2DDrawerParams& p, SVORNFitTransform const& fit, int32_t x0,
                            int32_t y0, int32_t x1, int32_t y1);
  SVORNColour BackgroundColourOfDrawing(CVORNDrawingHost* host) const;
  void PlacePolarRequest(CVORN2DDrawerParams& p) const;
  // Raster operation and colours of the parameters for the current target over background bg.
  void ChooseColours(CVORN2DDrawerParams& p, SVORNColour const& bg) const;
  void FillFromSettings(CVORN2DDrawerParams& p, CVORNDrawingHost* host);
  SVORNDrawingArea DrawingAreaOf(CVORNDrawSurface& dc, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1) const;
  void ExecuteByTarget(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p, SVORNColour const& bg,
                       SVORNDrawingArea const& area, CVORNPrintoutLink* printout, int band);
  // The synchronous paths; each holds the layer-map lock.
  void DrawDirect(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p, int32_t x0, int32_t y0,
                  int32_t x1, int32_t y1);
  void DrawComposited(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p,
                      SVORNColour const& bg, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void DrawPolar(CVORNDrawSurface& dc, CVORN2DDrawerParams const& p);
  // A drawer context from the parameters with the engine's layer maps.
  void LoadLayerMaps(CVORN2DDrawer& drawer);
  bool DrawTopList(CVORN2DDrawer& drawer, CVORNDrawSurface& dc, CVORN2DDrawerParams const& p);
  // The executors of the threaded targets: false when no thread was started, and the target
  // is then drawn by the composited method.
  bool StartViewThread(CVORN2DDrawerParams const& p, SVORNDrawingArea const& area);
  bool StartAttachedWindowThread(CVORN2DDrawerParams const& p, SVORNDrawingArea const& area);
  bool StartPrintoutThread(CVORN2DDrawerParams const& p, SVORNDrawingArea const& area,
                           CVORNPrintoutLink* printout, int band);
  // Runs one drawing with another target and geometry, then restores both.
  bool RunWrapper(CVORNDrawSurface& dc, int32_t wrapperTarget, SVORNViewGeometry const& geometry,
                  CVORNPrintoutLink* printout, int band);
  void FillDefaultsOfEveryLayer();

  CVORNBaseApplicationInterface* document;
  int32_t fileType = 0;
  std::vector<SVORNBaseEntity*> topEntities;
  CVORNBaseDrawingView* canvas;
  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
  // The view's own full canvas size while a drawing for another target replaced it.
  bool fullSizeSaved = false;
  int32_t savedFullWidth = 0;
  int32_t savedFullHeight = 0;
  int32_t target = VORN_TARGET_VIEW;
  SVORNViewGeometry viewGeometry;
  SVORNPolarViewGeometry polarRequest;
  CVORN2DDrawerParams lastParams;
  std::map<int32_t, SVORNColour> layerColours;
  std::map<int32_t, SVORNBrush> layerBrushes;
  std::recursive_mutex layerMapLock;
};
