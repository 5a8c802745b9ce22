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

// The scroll position, in pixels on one axis, that the scrolled window keeps: at most the last
// one at which the client area still lies on the full canvas, and never below 0. (The toolkit
// lets a position run on to the whole scrollable extent.)
int32_t VORNScrollWithinRange(int32_t scroll, int32_t canvasSide, int32_t clientSide);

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

// ---- the tool windows and the world drawing helpers

// The snap size in pixels: 5 without a main frame; otherwise the frame's snap threshold, or its
// entity threshold (the drawing's minimum entity size) when that is above 0 and above it.
double VORNSnapSizePixels(bool hasMainFrame, int32_t snapThreshold, int32_t entityThreshold);

// What one overlay update of a tool window does.
enum eVORNOverlayAction : int32_t {
  VORN_OVERLAY_NOTHING = 0,
  // The kept overlay back over the view's picture.
  VORN_OVERLAY_RESTORE = 1,
  // A new copy of the view's picture, the vertex markers found anew and drawn on it.
  VORN_OVERLAY_MARKERS = 2,
  // A new copy of the view's picture, put back without markers.
  VORN_OVERLAY_RECAPTURE = 3,
};

// The update after a new rendering (viewDrawn) or a repaint of the kept picture, from the
// closing flag and the markers wanted now and shown at the last update.
eVORNOverlayAction VORNOverlayAction(bool closing, bool viewDrawn, bool markersWanted,
                                     bool markersShown);

// A world point on the full canvas: (trunc(sx x + ox), trunc(sy y + oy)), each value clamped to
// +-2^30 and NaN taken as 0. pixelAdded adds one pixel before the cut (the arc's centre).
void VORNWorldToFullCanvas(SVORNFitTransform const& t, double x, double y, bool pixelAdded,
                           int32_t& fx, int32_t& fy);

// A full-canvas point on the client area scrolled to full-canvas (scrollX, scrollY), clamped.
void VORNFullCanvasToClient(int32_t fx, int32_t fy, int32_t scrollX, int32_t scrollY,
                            int32_t& cx, int32_t& cy);

// The square of a marker of the given size at (x, y): from (x - size / 2, y - size / 2), side
// size + 1. A negative size gives side 0 (nothing is drawn).
struct SVORNMarkerRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  bool operator==(SVORNMarkerRect const&) const = default;
};
SVORNMarkerRect VORNMarkerSquare(int32_t x, int32_t y, int32_t size);

// The circle helper's radius in pixels: trunc(radius sx + 1), kept inside +-2^29 so that the
// diameter fits the surface's range.
int32_t VORNCircleRadiusPixels(double radius, double sx);

// Whether the arc helper hands its first end point to the surface as the start (the surface's
// arc runs counter-clockwise on the device from start to end). With the view's y scale
// negative (every view with a document) the device turns the other way, so the first point is
// the start there: on the screen the arc runs counter-clockwise from the first to the second
// end point.
bool VORNArcStartsAtFirstPoint(double sx, double sy);
