#pragma once

#include <wx/wx.h>

#include "attached_canvas.h"

class CVORNChildCanvas;
class CVORNMagnifyWindowFrame;

// The magnifying window's surface: the part of the view around a world centre, enlarged by the
// view's magnifying-window zoom. Without a centre it shows only its background and never asks
// for a rendering; with one it renders anew when the centre or its client size changed, and
// otherwise shows the kept image (its picture is idempotent, the paint handler composes it).
// The view's engine renders on a drawer thread that the canvas owns (target 9); a new centre
// gives up the running one to the view's reaper instead of waiting for it. Refresh timer 1982.
class CVORNMagnifyWindowCanvas : public CVORNAttachedCanvas {
 public:
  CVORNMagnifyWindowCanvas(CVORNMagnifyWindowFrame* owner, CVORNThreadReaper* reaper);

  // Always true in the program; a test may switch it off, and the engine then renders at once.
  bool GetDrawState();
  void SetDrawStateForTest(bool value);
  // Stores the centre, marks it changed and queues 1830 on the canvas, which composes the
  // picture at once when the event loop delivers it.
  void SetCenter(double x, double y);
  // (-999, -999) is no centre.
  bool HasCenter() const { return !(centerX == -999.0 && centerY == -999.0); }
  double GetCenterX() const { return centerX; }
  double GetCenterY() const { return centerY; }

 protected:
  void Compose() override;
  void ShowHandedOver() override;

 private:
  void OnRedraw(wxCommandEvent& event);

  CVORNMagnifyWindowFrame* ownerFrame;
  bool canDraw = true;  // under threadLock
  double centerX = -999.0;
  double centerY = -999.0;
  bool centerChanged = false;  // under imageLock
};

// The magnifying window of one view: a small resizable tool window of the main frame. The view
// and the engine talk only to the frame, which forwards to its canvas. It attaches itself to
// the view in its constructor (inside the opener, which holds magnifyWindowLock) and detaches
// under that lock in its destructor; closed while the mouse mode is 5, it switches the main
// frame to zoom mode (1120, queued). OnImageReady and ReleaseDrawerThread run on the drawer
// thread under the view's magnifyWindowLock; everything else on the GUI thread.
class CVORNMagnifyWindowFrame : public CVORNAttachedFrame {
 public:
  CVORNMagnifyWindowFrame(CVORNChildCanvas* view, wxString const& title, wxPoint const& pos,
                          wxSize const& size);
  ~CVORNMagnifyWindowFrame() override;

  bool CanDraw() override;
  void DetachView() { viewCanvas = nullptr; }
  // The view's picture around the world centre into the surface; nothing without a view.
  void DrawInto(CVORNRasterSurface& surface, double x, double y);
  // The new centre, and the window to the front.
  void MoveTo(double x, double y);

  CVORNMagnifyWindowCanvas* GetCanvas() const {
    return static_cast<CVORNMagnifyWindowCanvas*>(attachedCanvas);
  }
  CVORNChildCanvas* GetView() const { return viewCanvas; }

 private:
  CVORNChildCanvas* viewCanvas;
};
