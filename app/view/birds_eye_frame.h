#pragma once

#include <wx/wx.h>

#include <cstdint>

#include "attached_canvas.h"
#include "attached_rules.h"
#include "draw_surface.h"

class CVORN2DDrawerThread;
class CVORNBirdsEyeCanvas;
class CVORNChildCanvas;
class CVORNRasterSurface;

// The bird's-eye window of one document view: a small tool window of the main frame that shows
// the whole document with the view's area marked (its canvas), carries the zoom and mode tools
// (CVORNParentFrame::CreateBirdsEyeToolBar) and forwards every zoom and pan asked for here to
// the view. It answers the engine's questions for target 6 and passes the view's hooks on to
// its canvas.
//
// Threads: as for every attached frame; the drawer thread's hooks come under the view's
// bird's-eye lock. The frame attaches itself to the view in its constructor (inside the opener,
// which holds the lock) and detaches under the lock in its destructor; the canvas, a child
// window, joins its thread when it goes, and StopDrawing joins it too.
class CVORNBirdsEyeFrame : public CVORNAttachedFrame {
 public:
  // Parent the main frame, id -1, name "frame"; attaches itself to the view when one is given.
  CVORNBirdsEyeFrame(CVORNChildCanvas* view, wxString const& title, wxPoint const& pos,
                     wxSize const& size);
  ~CVORNBirdsEyeFrame() override;

  // --- for the engine and the view's hooks (each nothing without a canvas)
  void DetachView() { view = nullptr; }
  void UpdateCursor();
  // The toggles of the mode tools by the main frame's mouse mode and the enabled states of the
  // history tools; nothing without a toolbar.
  void UpdateModeTools();
  void RedrawNow(bool rerender);

  // --- for the canvas, about the view (outputs untouched, false or the identity without one)
  void DrawInto(CVORNRasterSurface& surface);
  void GetViewCanvasSize(int32_t& w, int32_t& h);
  void GetViewClientSize(int32_t& w, int32_t& h);
  void GetViewWorldRect(double& x0, double& y0, double& x1, double& y1);
  SVORNFitTransform GetWorldToDevice(int32_t w, int32_t h);
  SVORNFitTransform GetDeviceToWorld(int32_t w, int32_t h);
  bool ZoomViewTo(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool PanViewBy(int32_t dx, int32_t dy);
  bool CanZoomPrevious();
  bool CanZoomNext();
  // Makes the view's document window the active one and re-applies the mouse mode to it.
  void ActivateDocumentWindow();

  CVORNBirdsEyeCanvas* GetCanvas() const;
  CVORNChildCanvas* GetView() const { return view; }

 private:
  void OnRefresh(wxCommandEvent& event);
  void OnZoomCommand(wxCommandEvent& event);
  void OnModeCommand(wxCommandEvent& event);
  void OnRenderAgain(wxCommandEvent& event);
  void OnMoveRectangle(wxCommandEvent& event);

  CVORNChildCanvas* view;
};
