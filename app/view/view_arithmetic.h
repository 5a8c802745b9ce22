#pragma once

// The document view's navigation arithmetic, free of any window: the zoom to a rectangle, the
// rectangles that Zoom X2, Zoom 1/2, the wheel, panning and the zoom box hand to it, and the
// visible world rectangle. Positions are full-canvas pixels unless said otherwise.

#include <cstdint>
#include <vector>

#include "drawer_params.h"

// A rectangle of full-canvas pixels from (x0, y0) to (x1, y1), the far corner just outside.
struct SVORNPixelBox {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  bool operator==(SVORNPixelBox const&) const = default;
};

// What one zoom to a rectangle sets: the new full canvas size and the scroll position in
// pixels that centres the rectangle in the client area (not rounded to the scroll unit).
struct SVORNZoomStep {
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  double factor = 0.0;
};

// The largest full canvas side a zoom may make: every scroll position and full-canvas
// coordinate then stays well inside 32 bits.
constexpr double kVORNMaxCanvasSide = 1073741824.0;

// Shows the box of a canvasWidth x canvasHeight full canvas as large as it fits in the client
// area. False, out untouched, for an empty or inverted box, a client side <= 0, a factor that
// is not a finite number above 0, or a new canvas side (before truncation) outside
// 1 ... kVORNMaxCanvasSide.
bool VORNComputeZoom(SVORNPixelBox const& box, int32_t canvasWidth, int32_t canvasHeight,
                     int32_t clientWidth, int32_t clientHeight, SVORNZoomStep& out);

// The visible corners of the client area: (ax, ay) the full-canvas position of client (0, 0),
// (bx, by) that of client (cw, ch), the corner just outside.
SVORNPixelBox VORNVisibleCorners(int32_t scrollX, int32_t scrollY, int32_t clientWidth,
                                 int32_t clientHeight);

// Zoom X2: the middle half of the client area on each axis, in full-canvas pixels.
SVORNPixelBox VORNZoomInBox(SVORNPixelBox const& visible, int32_t clientWidth,
                            int32_t clientHeight);
// Zoom 1/2: the client area doubled about its centre, kept inside the full canvas.
SVORNPixelBox VORNZoomOutBox(SVORNPixelBox const& visible, int32_t clientWidth,
                             int32_t clientHeight, int32_t canvasWidth, int32_t canvasHeight);
// The wheel: the visible corners moved towards (zoom in, rotation < 0) or away from (zoom out)
// the pointer (px, py), kept inside the full canvas. inverse turns the rotation's sign. False
// for a zero rotation.
bool VORNWheelBox(int rotation, bool inverse, int32_t px, int32_t py,
                  SVORNPixelBox const& visible, int32_t canvasWidth, int32_t canvasHeight,
                  SVORNPixelBox& out);
// The visible corners moved by (dx, dy).
SVORNPixelBox VORNPanBox(SVORNPixelBox const& visible, int64_t dx, int64_t dy);
// The zoom mode's box from the press point to the release point, both corner pixels inside.
SVORNPixelBox VORNDragBox(int32_t anchorX, int32_t anchorY, int32_t ux, int32_t uy);

// The world rectangle of the visible corners under the device-to-world transform: the bottom
// edge gives ymin, the top edge ymax.
void VORNVisibleWorldRect(SVORNFitTransform const& deviceToWorld, SVORNPixelBox const& visible,
                          double& xmin, double& ymin, double& xmax, double& ymax);

// One entry of a menu: id 0 is a separator.
struct SVORNMenuEntry {
  int id = 0;
  char const* label = "";
  bool enabled = true;
};

// The view's right-button menu, in order: Refresh, Zoom Fit, Zoom X2, Zoom 1/2 and the four
// history steps, which follow the two history tests.
std::vector<SVORNMenuEntry> VORNViewPopupEntries(bool canZoomPrevious, bool canZoomNext);
