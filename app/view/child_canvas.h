#pragma once

#include <wx/wx.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "base_drawing_view.h"
#include "drawer_thread_registry.h"
#include "drawing_engine.h"
#include "raster_surface.h"
#include "redraw_decision.h"
#include "service_registry.h"
#include "thread_reaper.h"
#include "view_arithmetic.h"

class CVORNBaseApplicationInterface;
class CVORNAttachedFrame;
class CVORNBaseTool;
class CVORNBirdsEyeFrame;
class CVORNMagnifyGlassFrame;
class CVORNMagnifyWindowFrame;
class CVORNMarkupController;
class CVORN2DDrawerThread;
class CVORNPrintoutLink;
class wxMemoryDC;
class SVORN2DBaseGrid;
class SVORNBaseEntity;
struct SVORN2DBaseTransformation;

// One entry of a view's zoom history: the full canvas size, the full-canvas position of the
// client area's top-left corner and the drawn top-level list (the document's entities).
using SVORNSavedView = SVORNSavedViewSeed;

// The document view: the scrolled window that shows one document through the drawing engine
// it embeds. A paint either starts a new rendering of the view or repaints the kept buffer;
// drawer threads hand their images to the buffer, and a 10 ms refresh timer (id 1980) puts each
// new image on the window.
//
// What the window shows is the presentation image, a client-sized raster surface that stands
// in for the window's own pixels: every "draw onto the window" (the timer's copy of the buffer,
// the engine's repaint of it, the grid overlay, overlay entities) draws into it and invalidates
// the window, and the paint handler puts it on the screen through the paint DC's cairo context.
// Nothing draws through a client DC.
//
// Threads: the canvas lives on the GUI thread. The view's drawer thread calls the hand-over
// (OnViewImageReady), Redraw(false), the exit hook and the posting operations; each takes the
// lock its table names and touches no toolkit object except queueing events (wxQueueEvent,
// CallAfter). Every other operation asserts that it runs on the GUI thread. The canvas joins
// every thread that draws for it before any of its members dies.
class CVORNChildCanvas : public wxScrolledWindow, public CVORNBaseDrawingView {
 public:
  // A child of the given window, id -1, window name "panel". The creator sets the scroll bars
  // (10 pixels per unit) and the view id.
  CVORNChildCanvas(wxWindow* parent, wxPoint const& pos, wxSize const& size);
  ~CVORNChildCanvas() override;
  CVORNChildCanvas(CVORNChildCanvas const&) = delete;
  CVORNChildCanvas& operator=(CVORNChildCanvas const&) = delete;

  // The scrolled window's paint callback, with the DC it prepared.
  void OnDraw(wxDC& dc) override;

  // --- render-again request and redraw decision
  void SetRedrawRequest(bool again) override;
  bool GetRedrawRequest();
  // Sets the request and invalidates the whole window. From a drawer thread (with false) the
  // invalidation is carried to the GUI thread.
  void Redraw(bool again) override;
  bool IsRedrawNeeded() override;
  bool SaveViewState() override;
  void ClearZoomHistory();
  // How many renderings were started (each records the view state once).
  int GetRenderCount() const { return renderCount; }
  // The state that the last rendering depended on.
  SVORNViewStateRecord GetSavedViewState() const { return saved; }
  std::list<SVORNSavedView> const& GetSavedViews() const { return savedViews; }
  // The position of currentView in savedViews; -1 at the end.
  int GetCurrentViewIndex() const;

  // --- buffer and presentation
  // The hand-over of an image of the view, on its drawer thread: composes the source's
  // (sx, sy, w, h) with the logical function onto a w x h buffer cleared to the background.
  // An unforced image is dropped while the previous one is not yet shown, and so is the image
  // of a thread that is no longer the registered one (a left drawing).
  void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                        SVORNColour const& background, int32_t function, int32_t w, int32_t h,
                        int32_t sx, int32_t sy, bool forced) override;
  // The attached windows' hand-overs: forwarded under that window's lock once their classes
  // exist; nothing while no window is attached.
  void OnBirdsEyeImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                            SVORNColour const& background, int32_t function, int32_t w,
                            int32_t h, int32_t sx, int32_t sy) override;
  void OnMagnifyGlassImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                SVORNColour const& background, int32_t function, int32_t w,
                                int32_t h, int32_t sx, int32_t sy) override;
  void OnMagnifyWindowImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                                 SVORNColour const& background, int32_t function, int32_t w,
                                 int32_t h, int32_t sx, int32_t sy) override;
  // A copy of the buffer; an empty surface and false when there is none.
  bool CopyBufferBitmap(CVORNRasterSurface& out);
  // The teardown's release of the buffer: from then on a hand-over does nothing.
  void ReleaseBuffer();
  // -1 no image yet, 1 an image is waiting for the window, 0 shown.
  int GetImageState();
  // The image the window shows (GUI thread).
  CVORNRasterSurface const& GetPresentationImage() const { return presentation; }
  // Draws the image into the presentation image at client (x, y) and invalidates the window.
  void PresentImage(CVORNRasterSurface* image, int32_t x, int32_t y, int32_t function);
  // For a figure drawn into the presentation image outside a paint: draws nothing itself,
  // marks the image to be put on the screen as it is at the next paint and invalidates the
  // window. Inside a paint it does nothing (the paint shows the image anyway). A full redraw
  // asked for since the last paint wins: that paint still runs the engine's paint path.
  void PresentOnlyRefresh();
  // A present-only paint is pending.
  bool IsPresentOnlyPending() const { return presentOnly; }
  wxTimer& GetRefreshTimer() { return refreshTimer; }

  // --- accessors
  void SetViewId(int id) { viewId = id; }
  int GetViewId() const { return viewId; }
  void SetApplicationInterface(CVORNBaseApplicationInterface* document);
  // These three are also asked by a drawer thread's Setup, on the GUI thread.
  CVORNBaseApplicationInterface* GetApplicationInterface() override;
  bool SetTopStructures(bool replace, int count, SVORNBaseEntity** entities);
  int GetTopStructureCount() override;
  bool GetTopStructures(int count, SVORNBaseEntity** out) override;
  void SetFileType(int type);
  int32_t GetFileType() const override { return fileType; }
  void GetCanvasSize(int32_t& w, int32_t& h) const;
  CVORNDrawingEngine& GetDrawingEngine() { return drawingEngine; }
  void SetThreadedDrawing(bool threaded) { threadedDrawing = threaded; }
  bool IsThreadedDrawing() const override { return threadedDrawing; }

  // --- overlays
  // Draws one entity in one colour over the presentation image; the next repaint of the
  // buffer removes it. withViewFilters applies the pixel threshold, the structure depth and the
  // layer filter of the view's drawings.
  void DrawWorldEntity(SVORNBaseEntity* entity, SVORN2DBaseTransformation* transformation,
                       SVORNColour const& colour, int32_t function, bool withViewFilters = true);
  // The same for several entities, each in its colour, in order: the view's fit, the layer
  // maps and the visibility are set up once and the image is presented once.
  void DrawWorldEntities(std::vector<std::pair<SVORNBaseEntity*, SVORNColour>> const& items,
                         SVORN2DBaseTransformation* transformation, int32_t function,
                         bool withViewFilters = true);
  // A right-button menu of the entries (id 0 a separator) at client (x, y), shown as the
  // view's own; the chosen item travels the command route.
  void ShowPopupMenu(std::vector<SVORNMenuEntry> const& entries, int x, int y);

  // --- world drawing helpers (child_canvas_world.cpp). A simple figure in world coordinates,
  // drawn into the presentation image over the view's picture and presented as it is; the next
  // repaint of the buffer removes it, and drawing it again with wxINVERT (2) restores the image.
  // The scroll position is read at every call, the view's fit is kept between calls (see
  // KeptViewFit); what falls outside the image is clipped, and coordinates far out of range
  // (or not numbers) are clamped. GUI thread only; no lock except the ellipse's (the engine's
  // layer-map lock).
  void DrawWorldLine(double x1, double y1, double x2, double y2, wxPen const& pen,
                     int32_t function);
  // A square outline of side size + 1 pixels about the point.
  void DrawWorldMarker(double x, double y, int size, wxColour const& colour, int32_t function);
  // A circle outline of the radius in world units.
  void DrawWorldCircle(double cx, double cy, double radius, wxPen const& pen, int32_t function);
  // The arc about the centre that runs counter-clockwise on the screen from the first end
  // point to the second.
  void DrawWorldArc(double xc, double yc, double x1, double y1, double x2, double y2,
                    wxPen const& pen, int32_t function);
  // An ellipse about the centre, (ex, ey) the end of its half major axis, ratio the minor axis
  // over the major one; drawn by the engine's ellipse renderer in the colour.
  void DrawWorldEllipse(double cx, double cy, double ex, double ey, double ratio,
                        wxColour const& colour, int32_t function);
  // One line of text with (x, y) its top-left corner, in the toolkit's normal font. With
  // wxINVERT the text takes the inverse of the window's background, whatever the colour.
  void DrawWorldText(double x, double y, wxString const& text, wxColour const& colour,
                     int32_t function);
  // Replaces the grid with a copy of the given one (null: no grid).
  void SetGridEntity(SVORN2DBaseGrid const* grid);
  // A copy of the grid, or the default grid when there is none; never null.
  std::unique_ptr<SVORN2DBaseGrid> GetGridEntity();
  bool HasGridEntity();
  void DrawGridOverlay();
  std::recursive_mutex& GetGridLock() { return gridLock; }

  // --- layer colours and brushes (the engine keeps them)
  SVORNColour GetLayerColour(int32_t layer) override;
  SVORNBrush GetLayerBrush(int32_t layer) override;
  void SetLayerColour(int32_t layer, SVORNColour const& colour) override;
  void SetLayerBrush(int32_t layer, SVORNBrush const& brush) override;
  // Copies of the entries that hold a colour, and of every brush; for a drawer thread's setup.
  std::map<int32_t, SVORNColour> GetLayerColours() override;
  std::map<int32_t, SVORNBrush> GetLayerBrushes() override;
  bool BuildLayerVisibility(std::map<int32_t, bool>& visibility, bool& anyHidden);

  // --- the view's drawer thread and the posted commands
  // The registry: pause and resume (a gate the thread waits at), stop (cancel under the lock,
  // join and delete with it released; also joins the reaped threads), the queries.
  void PauseDrawing();
  void ResumeDrawing();
  void StopDrawing() override;
  // Asks the running drawing to stop and goes on; it is joined once it has ended (at a refresh
  // tick, before the next thread, when stopping). For a new drawing of the same document only.
  void LeaveDrawing() override;
  bool IsDrawing();
  bool IsDrawingPaused();
  // The engine registers the view's new thread before it starts it; the view owns it.
  void SetViewThread(std::unique_ptr<CVORN2DDrawerThread> thread) override;
  CVORN2DDrawerThread* GetViewThread() override;
  void StartRefreshTimer() override;
  using CVORNBaseDrawingView::StartRefreshTimer;
  // The ending thread: a thread still registered moves to the reaper list, which the GUI
  // thread joins (at the next tick, before the next thread, when stopping and at the end);
  // true then.
  bool OnViewThreadExit(CVORN2DDrawerThread* thread) override;
  void OnBirdsEyeThreadExit(CVORN2DDrawerThread* thread) override;
  void OnMagnifyGlassThreadExit(CVORN2DDrawerThread* thread) override;
  void OnMagnifyWindowThreadExit(CVORN2DDrawerThread* thread) override;
  // Joins the threads that ended while registered and the left ones that have ended, waiting
  // for none; GUI thread, no lock held.
  int JoinEndedThreads();
  // Threads left (LeaveDrawing) and not yet joined.
  int GetLeftThreadCount() { return viewThreads.GetLeftCount(); }
  // Queue the command on the main frame, under postLock; nothing without one.
  void PostPauseToolEnable() override { PostToMainFrame(1660); }
  void PostPauseToolDisable() override { PostToMainFrame(1661); }
  void PostPauseToolCheck() override { PostToMainFrame(1662); }
  void PostPauseToolUncheck() override { PostToMainFrame(1663); }
  void PostStopToolEnable() override { PostToMainFrame(1664); }
  void PostStopToolDisable() override { PostToMainFrame(1665); }
  void PostStopToolCheck() override { PostToMainFrame(1666); }
  void PostStopToolUncheck() override { PostToMainFrame(1667); }
  // 1820 (render anew) or 1821 (move the view rectangle) to an attached bird's-eye window.
  void NotifyBirdsEye(bool renderAgain);
  // 1990 (a drawing ended) and 1991 (the buffer was shown) to an attached tool window.
  void NotifyToolDrawn() override;
  void NotifyToolRepainted();

  // --- the tool window (base_tool.h): registered by its constructor, forgotten by its
  // destructor, under toolLock.
  void SetTool(CVORNBaseTool* window);
  CVORNBaseTool* GetTool();
  // Forgets the tool only when it is the attached one: a tool replaced while its deferred
  // destruction was pending does not unregister its successor.
  void ForgetTool(CVORNBaseTool* window);
  // The attached tool's Clear, under toolLock.
  void ClearTool();
  // --- attached windows (child_canvas_attached.cpp): the bird's-eye window, the magnifying
  // window and the magnifying glass. Each is held under the lock of its kind; drawer threads
  // reach it only through the hooks, which forward to it only while it is attached.
  // The frames attach and detach themselves; the caller holds the kind's lock.
  void SetBirdsEyeFrame(CVORNBirdsEyeFrame* frame) { birdsEye = frame; }
  void SetMagnifyWindowFrame(CVORNMagnifyWindowFrame* frame) { magnifyWindow = frame; }
  // The glass's own detachment, when something other than the view closed it: the view
  // forgets it under glassLock.
  void ForgetMagnifyGlass(CVORNMagnifyGlassFrame* glass);
  CVORNBirdsEyeFrame* GetBirdsEyeFrame() const { return birdsEye; }
  CVORNMagnifyWindowFrame* GetMagnifyWindowFrame() const { return magnifyWindow; }
  CVORNMagnifyGlassFrame* GetMagnifyGlassFrame() const { return magnifyGlass; }
  std::recursive_mutex& GetBirdsEyeLock() { return birdsEyeLock; }
  std::recursive_mutex& GetMagnifyWindowLock() { return magnifyWindowLock; }
  std::recursive_mutex& GetGlassLock() { return glassLock; }
  // The threads the attached windows gave up, joined once finished (at the attached windows'
  // timer ticks, the view's refresh ticks, before every attached thread starts and on a 20 ms
  // one-shot timer re-armed while some still run); all joined when the view goes.
  CVORNThreadReaper& GetAttachedReaper() { return attachedReaper; }
  // Arms the one-shot reaping timer when given-up threads remain (GUI thread).
  void ReapAttachedThreadsLater();
  // The engine's side of targets 6, 8 and 9 (CVORNBaseDrawingView).
  void LockAttachedWindow(int32_t target) override;
  void UnlockAttachedWindow(int32_t target) override;
  bool CanDraw(int32_t target) override;
  CVORN2DDrawerThread* StartDrawerThread(int32_t target) override;
  void StartRefreshTimer(int32_t target) override;
  // Opens the bird's-eye window, or raises the open one; nothing without a main frame.
  void ShowBirdsEye();
  // Opens the magnifying window, or raises the open one; nothing without a main frame.
  void ShowMagnifyWindow();
  // The magnifier centre in full-canvas pixels, as the glass mode stores it.
  void SetAnchor(int32_t x, int32_t y) {
    anchorX = x;
    anchorY = y;
  }
  // A new glass centred on the pointer, rendering around the anchor; a glass that exists is
  // removed first.
  void ShowMagnifyGlass();
  // Removes the glass: its drawing is given up, it is asked to close, forgotten and deleted.
  void RemoveMagnifyGlass();
  // The magnifying window's new centre: the world point under the event's position.
  void MoveMagnifyWindow(wxMouseEvent& event);
  // The bird's-eye overview into the surface: the whole drawing fitted into it, outlined, in
  // layer colours, on the bird's eye's thread.
  void DrawBirdsEyeView(CVORNRasterSurface& surface);
  // The magnifying window's picture around the world centre (wx, wy), on its thread.
  void DrawMagnifyWindowView(CVORNRasterSurface& surface, double wx, double wy);
  // Stops the attached windows' drawings: the bird's eye's joined, the magnifiers' given up.
  void StopAttachedDrawings();

  // --- view transform and zoom (child_canvas_zoom.cpp). Positions are full-canvas pixels;
  // every caller passes the full canvas size and withMargin true.
  // World to full-canvas pixels: the engine's fit of the top-level list's box.
  SVORNFitTransform GetWorldToDevice(int32_t width, int32_t height, bool withMargin);
  // Its inverse; an axis of scale 0 gives scale and offset 0.
  SVORNFitTransform GetDeviceToWorld(int32_t width, int32_t height, bool withMargin);
  double GetWorldPerPixel(int32_t width, int32_t height, bool withMargin);
  // The view's fit for the full canvas of w x h with the margin, as GetWorldToDevice gives it.
  // The box over a large top list costs milliseconds: the fit over a top list is computed once
  // and kept while the document, its entity counts, the top structures, the full canvas size
  // and the rendering asked stay the same. GUI thread only.
  SVORNFitTransform KeptViewFit(int32_t w, int32_t h);
  // The world rectangle the client area shows.
  void GetVisibleWorldRect(double& xmin, double& ymin, double& xmax, double& ymax);
  // Shows the box of the full canvas as large as it fits in the client area: a new full
  // canvas size and a scroll position centring the box. With saveView the zoom history drops
  // the entries after the current one and appends this view; with redraw the running drawing
  // stops and the view renders anew. False, nothing changed, for an empty or inverted box, a
  // client area without pixels, or a new full canvas side outside 1 ... 2^30.
  bool ApplyZoom(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool saveView, bool redraw);
  // Moves the view by (dx, dy) pixels and renders; nothing is recorded.
  bool PanBy(int32_t dx, int32_t dy);
  // The pan mode's step: the point grabbed at the anchor comes under the pointer.
  bool PanByDrag(wxMouseEvent& event);
  // The whole drawing in the client area. Asked before the view has its final size (before
  // its first rendering), the fit is applied again at each size event with a new client size.
  bool ZoomFit(bool redraw);
  bool ZoomX2();
  bool ZoomHalf();
  // One step in (rotation < 0) or out about the pointer; false for a zero rotation.
  bool ZoomByWheel(wxMouseEvent& event);
  // Shows the saved view at currentView (nothing when it is the end).
  void RestoreCurrentView();
  // Always false: nothing steps through the zoom history.
  bool CanZoomPrevious() const { return false; }
  bool CanZoomNext() const { return false; }

  // --- mouse modes (child_canvas_mouse.cpp)
  // Every mouse event of the view: the pointer's world position in status field 3 on a plain
  // motion, then the handler of the main frame's mouse mode.
  void OnMouseEvent(wxMouseEvent& event);
  void OnMouseZoom(wxMouseEvent& event);
  void OnMousePan(wxMouseEvent& event);
  // Under toolLock; the world point goes to the attached tool, z 0. No capture, no snap.
  void OnMouseTool(wxMouseEvent& event);
  void OnMouseMagnifyGlass(wxMouseEvent& event);
  void OnMouseMagnifyWindow(wxMouseEvent& event);
  void OnMouseMarkup(wxMouseEvent& event);
  // The right-button menu at client (x, y).
  void ShowPopupMenu(int x, int y);
  // Gives the view the cursor of the main frame's mouse mode and does what the mode needs
  // (the tool mode without a tool says so in a message box); nothing without a main frame.
  void ApplyMouseMode();
  // The mode ApplyMouseMode last applied (-1 before), and the stock cursor the view last set
  // (wxCURSOR_ARROW for the standard arrow; wxCURSOR_NONE before).
  int GetAppliedMouseMode() const { return appliedMouseMode; }
  int GetAppliedCursorId() const { return appliedCursorId; }
  // Shows the popup menu: the registry's PopupShower, else the toolkit's PopupMenu.
  using FVORNPopupShower = ::FVORNPopupShower;

  // --- services to the document window and the opener (child_canvas_services.cpp)
  // Opens no window.
  void ShowMeasureToolVariant() {}
  void ShowMeasureToolVariant2() {}
  // Stops the view's drawing, loads the file into the view's document through the main frame,
  // shows the whole document again and renders; the load's result. False for an empty name or
  // without a main frame.
  bool AddFile(wxString const& fileName);
  // The Structures dialog of the view's top structures, modal (app/structures).
  void ShowStructuresWindow();
  // The Layers dialog "Choose the layers to display" over the view's document, modal; when
  // the user changed something the view and its bird's eye render anew (app/layers).
  void ShowLayersDialog();
  // The title of a window the view opens: prefix + the document window's title + "]" when the
  // view's parent is a document window, else the given plain title.
  wxString GetOpenedWindowTitle(wxString const& prefix, wxString const& plain) const;
  // The box of the drawing (min x, min y, max x, max y); with the margin each side moves out by
  // 2.5 % of the extent. False, box untouched, unless dimension is 4 and there is a document.
  bool GetDrawingBoundingBox(int dimension, double* box, bool withMargin);
  SVORNViewGeometry GetViewGeometry() const { return drawingEngine.GetViewGeometry(); }
  bool DrawToDeviceContext(CVORNDrawSurface& dc, SVORNViewGeometry geometry);
  bool DrawToPicture(CVORNDrawSurface& dc, SVORNViewGeometry geometry);
  bool DrawPrintBand(CVORNDrawSurface& dc, SVORNViewGeometry geometry,
                     CVORNPrintoutLink* printout, int band);
  // Draws a copy of the request.
  bool DrawWithPolarTransformation(CVORNDrawSurface& dc, SVORNPolarViewGeometry const& request);
  bool GetLayerSettings(std::vector<CVORNLayerDisplaySettings>& out);
  bool ApplyLayerSettings(std::vector<CVORNLayerDisplaySettings> const& records,
                          bool clearMapsFirst, bool applyFlag);
  bool ReservedQuery(int a, int b) const { return drawingEngine.ReservedQuery(a, b); }

  // Gives the attached bird's-eye window the cursor of the mouse mode.
  void UpdateBirdsEyeCursor();
  // The distance and conversion tool windows, from the installed tool factories (nothing
  // without one or without a main frame). An attached tool of the same kind is raised and
  // shown; one of the other kind is closed and deleted first. After the distance tool the
  // canvas takes the focus back.
  void ShowDistanceTool();
  void ShowConvertWindow();
  // Starts a print job of the view (app/print): the print options asked first with
  // askOptions; the display and colour modes come from the view and the print-force-to-black
  // setting. PrintPreview asks the options and opens the print preview. While a job lives both
  // ask before they start. True when a job or preview began.
  bool Print(bool askOptions, SVORNPrintOptions options);
  bool PrintPreview();
  // Fills the options' box with the drawing's extent and runs the print options dialog; on OK
  // the dialog's result replaces the options and the answer is true.
  bool AskPrintOptions(SVORNPrintOptions& options, wxString const& title,
                       wxString const& rangeLabel);
  // Saves the view's present image as a BMP, JPEG or PNG file the user names; true.
  bool SavePicture();

  // --- markup: each forwards to the view's markup controller, and does nothing (false, tool
  // type 0) without one. The controller comes from the installed factory.
  // Makes the controller when there is none; always true.
  bool CreateMarkup();
  // With saveFirst the controller saves first; then it is deleted. Always true.
  bool CloseMarkup(bool saveFirst);
  bool OpenMarkup(bool add);
  bool SaveMarkup();
  void DeleteLastMarkupEntity();
  void MarkupApply();
  void MarkupUndo();
  void MarkupReset();
  void MarkupFinalize();
  void MarkupMove();
  void MarkupEdit();
  void MarkupDelete();
  void SetMarkupTool(int type);
  int GetMarkupToolType() const;
  // The view's markup controller, or null before it is made.
  CVORNMarkupController* GetMarkupController() const { return markup.get(); }

  // --- printouts that render from this view
  bool RegisterPrintout(CVORNPrintoutLink* printout);
  bool UnregisterPrintout(CVORNPrintoutLink* printout);
  // Unregisters every registered printout and tells it the canvas goes (EndWithCanvas: by
  // default it is deleted, joining its band thread as it goes).
  bool DeleteAllPrintouts();

  // --- the drawing engine's view (CVORNBaseDrawingView)
  SVORNColour GetBackgroundColour() const override;
  SVORNColour GetCurrentBackgroundColour() override { return GetBackgroundColour(); }
  void GetClientSize(int32_t& w, int32_t& h) const override;
  void CalcUnscrolledPosition(int32_t x, int32_t y, int32_t& fx, int32_t& fy) const override;
  void GetSavedClientSize(int32_t& w, int32_t& h) const override;
  void GetSavedCanvasSize(int32_t& w, int32_t& h) const override;
  void GetAnchor(int32_t& x, int32_t& y) const override;
  double GetMagnifyWindowZoom() const override { return magnifyWindowZoom; }
  bool HasSavedViews() const override { return !savedViews.empty(); }
  void SetBackgroundColour(SVORNColour const& colour) override;
  void RepaintBuffer() override;
  void ReplaceBuffer(std::unique_ptr<CVORNRasterSurface> image) override;
  void UpdateToolOverlay(bool afterRendering) override;
  void DrawMarkup(bool afterRendering) override;
  void SeedSavedViews(SVORNSavedViewSeed const& seed) override;
  void NotifyBirdsEyeMoved() override;
  void BeginBusy() override;
  void EndBusy() override;

  using wxScrolledWindow::CalcUnscrolledPosition;
  using wxScrolledWindow::GetClientSize;
  // The toolkit's setter, kept in step with the copy that drawer threads read.
  bool SetBackgroundColour(wxColour const& colour) override;
  wxColour GetWindowBackgroundColour() const { return wxScrolledWindow::GetBackgroundColour(); }

 private:
  // The lock and the frame of the attached window of a target (6, 8, 9); null for any other.
  std::recursive_mutex* AttachedLockOf(int32_t target);
  CVORNAttachedFrame* AttachedFrameOf(int32_t target);
  // The drawer thread's hooks of the attached windows, under the lock of the target's kind.
  void ForwardAttachedImage(int32_t target, CVORN2DDrawerThread* caller,
                            CVORNRasterSurface* source, SVORNColour const& background,
                            int32_t function, int32_t w, int32_t h, int32_t sx, int32_t sy);
  void ReleaseAttachedThread(int32_t target, CVORN2DDrawerThread* thread);

  void OnRefreshTimer(wxTimerEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  // Ends a gesture: releases the capture the view holds, anchor (-1, -1).
  void EndGesture();
  void ReleaseCaptureIfHeld();
  void SetStockCursor(wxStockCursor id);
  // The tool and markup modes' left press ('d'), drag ('m') and release ('u'): the anchor
  // follows the pointer, the world point goes to hand, and the release ends at (-1, -1).
  // 0 for any other event.
  char FollowPointer(wxMouseEvent& event,
                     std::function<void(char step, double wx, double wy)> const& hand);
  // The world point of a full-canvas position.
  void WorldPoint(int32_t ux, int32_t uy, double& wx, double& wy);
  // The engine repaints the kept picture into the presentation image (no rendering), then the
  // band or guide goes over it inverted; present-only.
  void RepaintForBand();
  void DrawRubberBand(int32_t x, int32_t y);
  void DrawPanGuide(int32_t x, int32_t y);
  // Puts the kept picture back over a band or guide still shown.
  void RemoveBand();
  // One step of a drag that shows a band or guide: with an anchor and a pointer that moved
  // since the last step, draws at (x, y) and remembers the point.
  void DragStep(int32_t x, int32_t y, void (CVORNChildCanvas::*draw)(int32_t, int32_t));
  // A zoom or pan gesture is over: no band is shown and there is no anchor.
  void ForgetBandAndAnchor();
  SVORNPixelBox VisibleCorners() const;
  void OnReapTimer(wxTimerEvent& event);
  // The destructor's steps for the attached windows: each window's drawing stops, then it is
  // asked to close, forgotten and deleted.
  void CloseAttachedWindows();
  // The main window's active document window is another one, and maximised.
  bool IsHiddenBehindMaximizedWindow();
  // Resizes the presentation image to the client size; the new area takes the background.
  void FitPresentationToClient();
  // Asks for the whole paint path at the next paint: cancels a present-only request.
  void RequestFullPaint();
  // The canvas-core paint path into the presentation image: the engine renders anew or
  // repaints the kept picture; nothing is invalidated meanwhile.
  void RunPaintPath();
  // The state as it is now, for the decision and for SaveViewState.
  SVORNViewStateRecord CurrentViewState(bool withHostBackground, bool& hasSettings);
  SVORNSavedView CurrentSavedView();
  // The engine's top-level list, null entries left out.
  std::vector<SVORNBaseEntity*> TopStructureList();
  void PostToMainFrame(int id);
  // Posts the Pause and Stop tools' disables and the Pause tool's uncheck.
  void ClearDrawingTools();
  // Queues a menu command on the window under the lock; nothing without a window.
  static void PostTo(std::recursive_mutex& lock, wxWindow* const& receiver, int id);
  // Queues the command on the attached tool under toolLock.
  void PostToTool(int id);
  // The tool openers: the factory of the kind, the title prefix, the focus after showing.
  void ShowToolOfKind(int kind, wxString const& titlePrefix, bool focusAfter);

  int viewId = -1;
  CVORNDrawingEngine drawingEngine;
  int fileType = 0;
  std::recursive_mutex viewStateLock;
  bool renderAgain = true;
  SVORNViewStateRecord saved;
  int renderCount = 0;
  std::recursive_mutex refreshLock;
  double magnifyWindowZoom = 5.0;
  std::list<SVORNSavedView> savedViews;
  std::list<SVORNSavedView>::iterator currentView = savedViews.end();
  int32_t anchorX = -1;
  int32_t anchorY = -1;
  int32_t lastDragX = -1;
  int32_t lastDragY = -1;
  // Its lock is viewThreadLock.
  CVORNDrawerThreadRegistry viewThreads;
  bool threadedDrawing = true;
  std::recursive_mutex bufferLock;
  // Stands for the buffer's memory DC: cleared by the destructor, so a late hand-over does
  // nothing.
  bool bufferAlive = true;
  int imageState = -1;
  CVORNRasterSurface buffer;
  int refreshInterval = 10;
  wxTimer refreshTimer;
  std::recursive_mutex glassLock;
  CVORNMagnifyGlassFrame* magnifyGlass = nullptr;
  std::recursive_mutex birdsEyeLock;
  CVORNBirdsEyeFrame* birdsEye = nullptr;
  std::recursive_mutex magnifyWindowLock;
  CVORNMagnifyWindowFrame* magnifyWindow = nullptr;
  CVORNThreadReaper attachedReaper;
  wxTimer reapTimer;
  std::recursive_mutex toolLock;
  CVORNBaseTool* tool = nullptr;
  std::recursive_mutex gridLock;
  std::unique_ptr<SVORN2DBaseGrid> grid;
  std::recursive_mutex postLock;
  std::recursive_mutex printoutLock;
  std::set<CVORNPrintoutLink*> printouts;
  std::unique_ptr<CVORNMarkupController> markup;

  // What KeptViewFit last computed and for what; GUI thread only. The generation changes with
  // every new rendering asked, document and top structures (any thread may ask a rendering).
  struct SKeptViewFit {
    bool valid = false;
    SVORNFitTransform fit;
    CVORNBaseApplicationInterface* document = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int topCount = 0;
    int mainCount = 0;
    int markupCount = 0;
    uint64_t generation = 0;
  };
  SKeptViewFit keptViewFit;
  std::atomic<uint64_t> viewFitGeneration{0};

  // GUI thread only.
  int appliedMouseMode = -1;
  int appliedCursorId = wxCURSOR_NONE;
  bool toolBoxShown = false;
  bool bandShown = false;
  // ZoomFit was asked before the first rendering: each new client size applies it again.
  bool fitPending = false;
  bool fitPendingRedraw = false;
  int32_t fitClientWidth = -1;
  int32_t fitClientHeight = -1;
  // A later ZoomFit made while scroll bars were shown: they go once the canvas fits, and the
  // client area grows by their width at the next size event, which fits the view again once.
  bool refitPending = false;
  bool refitRedraw = false;
  CVORNRasterSurface presentation;
  bool painting = false;
  // The next paint only presents the image: set by drawings outside a paint, cleared by a
  // paint and by Redraw. It holds for the scroll position it was asked at.
  bool presentOnly = false;
  bool fullPaintRequested = false;
  int presentOnlyScrollX = 0;
  int presentOnlyScrollY = 0;
  // The window's background (0x00RRGGBB) as drawer threads may read it.
  std::atomic<uint32_t> backgroundPixel{0xFFFFFF};

  wxDECLARE_EVENT_TABLE();
};

// Draws the image into the canvas's presentation image at client (x, y) with the logical
// function and invalidates the canvas; nothing for a null canvas or an empty image.
void CVORNDrawBitmapOnWindow(CVORNChildCanvas* canvas, CVORNRasterSurface* image, int32_t x,
                             int32_t y, int32_t function);
// The toolkit's busy cursor.
void CVORNBeginBusy();
void CVORNEndBusy();
