#pragma once

#include <wx/wx.h>

#include <functional>
#include <vector>

#include "drawer_params.h"
#include "raster_surface.h"
#include "service_registry.h"

class CVORNChildCanvas;
class CVORNBaseApplicationInterface;
class SVORN2DBaseEntity;
struct SVORN2DBaseTransformation;

// The common base of the modeless tool windows that work on one document view (conversion,
// distance measurement). The window belongs to the main frame and registers itself with its view
// while it exists; the view hands it the points its tool mode picks, queues 1990 after each
// drawing and 1991 after each repaint of the kept picture, and asks it to update its overlay.
//
// The overlay is a raster surface: a copy of the view's buffer with the tool's vertex markers on
// it, put back over the view's presentation image when the view repaints.
//
// Threads: every operation runs on the GUI thread and starts no thread. The view's drawer
// threads reach a tool only through the queued commands 1990 and 1991.
//
// Lifetime: the close box, the button 1201 and RequestClose all end in Close, which ends in the
// toolkit's deferred Destroy; the view or the opener that replaced the tool may delete it at once
// instead (the toolkit then drops it from its pending list).
class CVORNBaseTool : public wxDialog {
 public:
  // For the toolkit's dynamic creation only: no parent, no view, no document.
  CVORNBaseTool();
  // A child of the main frame (none without one) that registers itself with the view.
  // dimension is 2 for every tool the view creates.
  CVORNBaseTool(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document, int dimension,
                wxWindowID id, wxString const& title, wxPoint const& pos = wxDefaultPosition,
                wxSize const& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE,
                wxString const& name = wxASCII_STR(wxDialogNameStr));
  // Unregisters from the view; queues 1120 (zoom mode) on the main frame when it is in tool
  // mode and not closing.
  ~CVORNBaseTool() override;
  CVORNBaseTool(CVORNBaseTool const&) = delete;
  CVORNBaseTool& operator=(CVORNBaseTool const&) = delete;

  // ---- the virtual operations, in this order (derived tools override them)
  // Forgets the view; the tool stays a harmless window until it is deleted.
  virtual void DetachCanvas();
  // Close; true.
  virtual bool RequestClose();
  // Brings the window to the front.
  virtual void RaiseTool();
  // Shows the window; the toolkit's result.
  virtual bool ShowTool();
  // The close box: Close.
  virtual void OnCloseWindow(wxCloseEvent& event);
  // Button 1201: Close.
  virtual void OnCloseButton(wxCommandEvent& event);
  // Button 1202: Clear.
  virtual void OnClearButton(wxCommandEvent& event);
  // Nothing in the base.
  virtual void Clear();
  // Command 1990: UpdateOverlay(true).
  virtual void OnViewDrawn(wxCommandEvent& event);
  // Command 1991: UpdateOverlay(false).
  virtual void OnViewRepainted(wxCommandEvent& event);
  // World points of the view (z 0) from its tool mode; false in the base.
  virtual bool OnPointDown(double x, double y, double z);
  virtual bool OnPointUp(double x, double y, double z);
  virtual bool OnPointDrag(double x, double y, double z);
  // Keeps the overlay in step with the view: viewDrawn after a new rendering, false after a
  // repaint of the kept picture. False without a view.
  virtual bool UpdateOverlay(bool viewDrawn);
  // The nearest vertex to (px, py) in the visible rectangle, among entities not smaller than the
  // snap size; false (x, y unchanged) when there is none, or without a view or document.
  virtual bool SnapToVertex(double& x, double& y, double px, double py);
  // The nearest entity, with the transformation placing it; false (outputs unchanged) when none.
  virtual bool SnapToEntity(SVORN2DBaseEntity*& entity, SVORN2DBaseTransformation& transformation,
                            double px, double py, unsigned long flags);
  // False in the base.
  virtual bool IsSnapToVertex();
  // A derived tool's input mode; the base keeps nothing and answers 0.
  virtual void SetInputMode(int mode, bool apply);
  virtual int GetInputMode();
  // Stores the settings, has the view repaint its clean picture and destroys the window
  // (deferred). Hides the toolkit's wxWindow::Close(bool).
  virtual void Close();
  // A red 6 x 6 ring on the overlay at each visible vertex, then the overlay on the view.
  virtual void DrawVertexMarkers();
  // Where a derived tool keeps its settings in the main frame before it closes; true.
  virtual bool StoreSettings();

  // ---- overlay helpers
  // The overlay becomes a copy of the view's buffer (empty when the view has none).
  void CaptureView();
  // The overlay into the view's presentation image, then the grid, present-only; nothing for
  // an empty overlay.
  void RestoreOverlay();
  // markersShown = markersWanted.
  void RememberMarkerState();
  // Not closing, the view captured, no markers wanted or shown.
  void InitOverlay();

  // ---- state, for the view and for tests
  CVORNChildCanvas* GetCanvas() const { return canvas; }
  CVORNBaseApplicationInterface* GetDocument() const { return document; }
  int GetDimension() const { return dimension; }
  bool IsClosing() const { return closing; }
  CVORNRasterSurface const& GetOverlay() const { return overlay; }
  bool AreMarkersWanted() const { return markersWanted; }
  bool AreMarkersShown() const { return markersShown; }

 protected:
  // The view's transform onto the full canvas, and its world units per pixel.
  SVORNFitTransform WorldToDevice();
  double WorldPerPixel();
  // The snap size in world units: the snap threshold in pixels times the view's world units
  // per pixel.
  double SnapSizeWorld();
  // The visible world rectangle and the top-level entities of the view; false when there are
  // none or the copy fails.
  bool GatherSearchSet(double& size, double box[4], std::vector<SVORN2DBaseEntity*>& entities);

  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  bool closing = false;
  int dimension = 2;
  CVORNRasterSurface overlay;
  // Set and cleared by a derived tool: its vertex markers are to be shown.
  bool markersWanted = false;
  // markersWanted at the last overlay update.
  bool markersShown = false;

 private:
  wxDECLARE_DYNAMIC_CLASS(CVORNBaseTool);
  wxDECLARE_EVENT_TABLE();
};

