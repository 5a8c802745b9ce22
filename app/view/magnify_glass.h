#pragma once

#include <wx/wx.h>

#include <memory>

#include "attached_canvas.h"

class CVORNChildCanvas;

// The magnifying glass's surface: what the view renders around its anchor for target 8, on a
// drawer thread the canvas owns (given up to the view's reaper when the glass is replaced).
// It first shows the opening image (the background) and then the thread's images, at the
// ticks of its refresh timer (1983).
class CVORNMagnifyGlassCanvas : public CVORNAttachedCanvas {
 public:
  CVORNMagnifyGlassCanvas(wxWindow* owner, wxPoint const& pos, wxSize const& size,
                          CVORNThreadReaper* reaper);

  bool GetDrawState();
  // The opening image becomes the glass's image (under the image lock).
  void SetImage(std::unique_ptr<CVORNRasterSurface> surface);

  // A test switch for every new glass: false makes the engine render the glass at once.
  static void SetDrawStateForTest(bool value);

 protected:
  void Compose() override;
  void ShowHandedOver() override;
};

// The glass: a square window without title bar under the pointer, a child of the view, which
// makes a new one at every new pointer pixel in glass mode and removes it at the release.
// Only the view closes it: a close that can be vetoed and that the view did not ask for is
// refused; one that cannot be vetoed tells the view, under glassLock, to forget the glass.
// OnImageReady and ReleaseDrawerThread run on the drawer thread under the view's glassLock.
class CVORNMagnifyGlassFrame : public CVORNAttachedFrame {
 public:
  // Parent the view, title "Magnifying Glass", name "frame", at the screen position.
  CVORNMagnifyGlassFrame(CVORNChildCanvas* view, wxPoint const& pos, wxSize const& size);

  bool CanDraw() override;
  void SetImage(std::unique_ptr<CVORNRasterSurface> surface);
  // Processes a pending paint at once, then invalidates the canvas.
  void Repaint();
  // The view's own close request, which the glass always accepts.
  bool CloseByView();

  CVORNMagnifyGlassCanvas* GetCanvas() const {
    return static_cast<CVORNMagnifyGlassCanvas*>(attachedCanvas);
  }

 private:
  void OnClose(wxCloseEvent& event);

  bool closedByView = false;
};
