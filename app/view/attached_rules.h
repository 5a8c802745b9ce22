#pragma once

#include <cstdint>

#include "drawer_params.h"

// The arithmetic of the windows attached to a document view (the bird's-eye window, the
// magnifying window and the magnifying glass), kept apart from the windows so that it can be
// tested without a display. Every double becomes a pixel through VORNDeviceValue: clamped to
// the raster range, then truncated toward zero.

// A rectangle of pixels by its corners.
struct SVORNPixelRect {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;
  bool operator==(SVORNPixelRect const&) const = default;
};

// A point in pixels.
struct SVORNCanvasPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(SVORNCanvasPoint const&) const = default;
};

// The view's visible world rectangle (x0, y0, x1, y1) in overview pixels through the overview's
// world-to-device transform: the two mapped corners ordered per axis.
SVORNPixelRect VORNViewRectangle(SVORNFitTransform const& worldToOverview, double x0, double y0,
                                 double x1, double y1);

// Overview pixels to the view's full-canvas pixels: the view's world-to-device transform (of
// its full canvas) after the overview's device-to-world one.
SVORNFitTransform VORNOverviewToView(SVORNFitTransform const& overviewToWorld,
                                     SVORNFitTransform const& worldToView);

// A move of (dx, dy) overview pixels as a move of full-canvas pixels: the mapped point less the
// mapped origin, each truncated.
SVORNCanvasPoint VORNPanDelta(SVORNFitTransform const& overviewToView, int32_t dx, int32_t dy);

// A box of overview pixels mapped corner by corner to full-canvas pixels.
SVORNPixelRect VORNZoomBoxToView(SVORNFitTransform const& overviewToView, int32_t x1, int32_t y1,
                                 int32_t x2, int32_t y2);

// The drag start after an applied drag step: it follows the view rectangle by as far as the
// rectangle really moved (before: the rectangle before the step, after: after it), so the part
// of a move that the view could not follow stays for later steps.
SVORNCanvasPoint VORNDragStartAfterPan(SVORNCanvasPoint start, SVORNPixelRect const& before,
                                      SVORNPixelRect const& after);

// How a view rectangle is drawn.
enum class eVORNViewRectangleCase { Dot, VerticalLine, HorizontalLine, Rectangle };
eVORNViewRectangleCase VORNViewRectangleCaseOf(SVORNPixelRect const& r);

// The zoom box of a zoom-mode drag from start to end: the smaller corner, and the larger one
// plus one pixel on each axis.
SVORNPixelRect VORNZoomBoxOfDrag(SVORNCanvasPoint start, SVORNCanvasPoint end);

// The openers' first sizes for a view client of w x h: w / 2.5 by h / 2.5 plus the frame's
// extra height (46 for the bird's eye with its toolbar, 20 for the magnifying window).
SVORNCanvasPoint VORNBirdsEyeOpenerSize(int32_t clientWidth, int32_t clientHeight);
SVORNCanvasPoint VORNMagnifyWindowOpenerSize(int32_t clientWidth, int32_t clientHeight);
// An opener's position: (0, 0), or right below the other attached window when there is one.
SVORNCanvasPoint VORNOpenerPosition(bool besideOther, int32_t otherX, int32_t otherY,
                                   int32_t otherHeight);

// The glass's top-left corner for a pointer at (px, py) and a side a: centred, the halving
// truncating toward zero.
SVORNCanvasPoint VORNGlassCorner(int32_t px, int32_t py, int32_t side);
// The glass canvas's position in its frame: shifted up and left by one border side, from the
// frame's outer size and client size.
SVORNCanvasPoint VORNGlassCanvasOffset(int32_t outerWidth, int32_t outerHeight,
                                      int32_t clientWidth, int32_t clientHeight);

// A world point as a full-canvas pixel of the view (the magnifier centre).
SVORNCanvasPoint VORNWorldToCanvasPixel(SVORNFitTransform const& worldToView, double wx,
                                       double wy);
